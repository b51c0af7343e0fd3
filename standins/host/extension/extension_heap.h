// The host heap that a loaded extension allocates from (host table entries 162, 124-126, 170,
// 187, 189, 175): every block it hands out is recorded with its size, so freeing, resizing or
// measuring a block the host did not hand out is reported as a fault instead of corrupting the
// heap, and the blocks still held when the extension is unloaded can be listed.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace quillhost {

class ExtensionHeap {
  public:
    ExtensionHeap() = default;
    ~ExtensionHeap();  // releases what is still held
    ExtensionHeap(const ExtensionHeap&) = delete;
    ExtensionHeap& operator=(const ExtensionHeap&) = delete;

    void* allocate(std::size_t size);                            // null when the heap refuses
    void* allocate_zeroed(std::size_t count, std::size_t size);  // null also on overflow
    void* reallocate(void* block, std::size_t size);             // a foreign block: fault, null
    void release(void* block, const char* entry);                // null does nothing
    std::size_t size_of(void* block);                            // a foreign block: fault, 0
    char* duplicate(const char* text);

    // The bytes the heap still lends (the host setting behind the memory status entry); an
    // allocation beyond it is refused.
    void set_available(std::size_t bytes) { available_ = bytes; }
    std::size_t available() const;

    std::size_t held_count() const { return blocks_.size(); }
    std::size_t held_bytes() const;
    const std::vector<std::string>& faults() const { return faults_; }
    void clear_faults() { faults_.clear(); }

  private:
    bool owns(void* block, const char* entry);

    std::map<void*, std::size_t> blocks_;
    std::size_t available_ = std::size_t{256} << 20;
    std::vector<std::string> faults_;
};

}  // namespace quillhost
