/*
 * Serves memory from malloc under a byte budget, with blocks_ mapping each live block to the size
 * asked for. Requests are checked against what the budget has left, which is summed from that map
 * on demand. Resizing, releasing and measuring first look the pointer up there, and an unknown one
 * is logged in faults_ instead of reaching the C library. Blocks still held are freed with the
 * heap.
 */
#include "standins/host/extension/extension_heap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quillhost {

ExtensionHeap::~ExtensionHeap() {
    for (auto& [block, size] : blocks_) {
        std::free(block);
    }
}

std::size_t ExtensionHeap::held_bytes() const {
    std::size_t total = 0;
    for (const auto& [block, size] : blocks_) {
        total += size;
    }
    return total;
}

std::size_t ExtensionHeap::available() const {
    const std::size_t held = held_bytes();
    // Unsigned subtraction would wrap to a huge allowance if held exceeded the budget.
    return held < available_ ? available_ - held : 0;
}

void* ExtensionHeap::allocate(std::size_t size) {
    if (size > available()) {
        return nullptr;
    }
    // A zero-size request still gets a real address to serve as its key, but is recorded as 0
    // bytes.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block != nullptr) {
        blocks_[block] = size;
    }
    return block;
}

void* ExtensionHeap::allocate_zeroed(std::size_t count, std::size_t size) {
    // With 64-bit sizes, 2^60 items of 16 bytes would wrap to 0 and pass the budget check.
    if (size != 0 && count > static_cast<std::size_t>(-1) / size) {
        return nullptr;
    }
    void* block = allocate(count * size);
    if (block != nullptr) {
        std::memset(block, 0, count * size);
    }
    return block;
}

bool ExtensionHeap::owns(void* block, const char* entry) {
    if (blocks_.count(block) != 0) {
        return true;
    }
    char text[120];
    std::snprintf(text, sizeof text, "%s of a block the host did not hand out (%p)", entry, block);
    faults_.push_back(text);
    return false;
}

void* ExtensionHeap::reallocate(void* block, std::size_t size) {
    if (block == nullptr) {
        return allocate(size);
    }
    if (!owns(block, "realloc")) {
        return nullptr;
    }
    const std::size_t old_size = blocks_[block];
    // Only growth is charged: going from 60 to 90 bytes needs 30 available. On refusal the old
    // block stays valid and recorded.
    if (size > old_size && size - old_size > available()) {
        return nullptr;
    }
    void* moved = std::realloc(block, size == 0 ? 1 : size);
    if (moved == nullptr) {
        return nullptr;
    }
    // Erasing comes first because realloc may return the same address, and the new entry must
    // survive.
    blocks_.erase(block);
    blocks_[moved] = size;
    return moved;
}

void ExtensionHeap::release(void* block, const char* entry) {
    if (block == nullptr || !owns(block, entry)) {
        return;
    }
    blocks_.erase(block);
    std::free(block);
}

std::size_t ExtensionHeap::size_of(void* block) {
    return owns(block, "msize") ? blocks_[block] : 0;
}

char* ExtensionHeap::duplicate(const char* text) {
    const std::size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(allocate(size));
    if (copy != nullptr) {
        std::memcpy(copy, text, size);
    }
    return copy;
}

}  // namespace quillhost
