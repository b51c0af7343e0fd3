// Named shared memory (CreateFileMapping on the paging file + MapViewOfFile): an object of a
// given size created or opened by name, mapped whole, read-write.
//
// Names go through object_name (object_name.h), so they are per user and per QUILL_NAMESPACE.
// Objects are created with mode 0600. A POSIX object outlives the processes that used it:
// remove() deletes the name; the mappings that are open stay valid until unmapped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace platform {

// One mapping of a named object. Move-only; the destructor unmaps it.
class SharedMemory {
  public:
    SharedMemory() = default;
    SharedMemory(SharedMemory&& other) noexcept;
    SharedMemory& operator=(SharedMemory&& other) noexcept;
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;
    ~SharedMemory();

    // Creates the object `name` with `size` bytes (zero-filled), or opens it when it exists, and
    // maps all of it. An existing object keeps its size, but one smaller than `size` is first
    // grown to it (so an opener that comes between a creator's creating and sizing the object
    // still maps `size` bytes). On success the last error is kAlreadyExists when the object
    // existed, else kSuccess. A size of 0 gives kInvalidParameter.
    static Result<SharedMemory> create_or_open(std::string_view name, std::size_t size);

    // Opens the existing object `name` (OpenFileMapping) and maps all of it; kFileNotFound when
    // there is none.
    static Result<SharedMemory> open(std::string_view name);

    // Deletes the name: later create_or_open calls make a new object.
    // kFileNotFound when there is no such object.
    static Win32Error remove(std::string_view name);

    bool is_mapped() const { return data_ != nullptr; }
    bool existed() const { return existed_; }  // the object was there before create_or_open
    void* data() const { return data_; }
    std::size_t size() const { return size_; }  // the mapped size: the object's whole size

    // Unmaps; then not mapped. kInvalidHandle when not mapped.
    Win32Error unmap();

  private:
    // Maps the whole object of `fd`, first grown to `minimum_size` when smaller; closes `fd`.
    Win32Error map(int fd, std::size_t minimum_size);

    void* data_ = nullptr;
    std::size_t size_ = 0;
    bool existed_ = false;
    std::string name_;  // the system name, for failure texts
};

}  // namespace platform
