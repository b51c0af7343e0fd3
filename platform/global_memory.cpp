// The process's table of global memory blocks.
#include "platform/global_memory.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "platform/os_failure.h"

namespace platform {
namespace {

// Keeps memory blocks in one process-wide table and hands out numbers for them instead of
// addresses. global_alloc builds a block and files it under the next number; the other calls look
// that number up, and global_free erases the entry together with its bytes. The table is read and
// changed under one mutex, but the pointer global_lock returns is used after the mutex is
// released. It stays good until global_free, whatever the lock count says.
struct GlobalBlock {
    std::unique_ptr<std::byte[]> bytes;
    std::size_t size = 0;
    std::uint32_t locks = 0;
};

struct GlobalTable {
    std::mutex lock;
    std::map<std::uint32_t, GlobalBlock> blocks;
    // Counts up from 0x10, clear of the 0 that means no block. Freeing does not give a number
    // back, so a stale handle does not soon name a newer block.
    std::uint32_t next = 0x10;
};

GlobalTable& global_table() {
    static auto* table = new GlobalTable;  // never destroyed: blocks may be freed late at exit
    return *table;
}

Win32Error bad_block(std::string_view call, GlobalHandle block) {
    return detail::record_failure(call, std::to_string(static_cast<std::uint32_t>(block)),
                                  Win32Error::kInvalidHandle, "no such global block");
}

// The block named by `block`; null when there is none. global_table().lock held.
GlobalBlock* find_block(GlobalHandle block) {
    auto found = global_table().blocks.find(static_cast<std::uint32_t>(block));
    return found != global_table().blocks.end() ? &found->second : nullptr;
}

}  // namespace

Result<GlobalHandle> global_alloc(std::uint32_t flags, std::size_t size) {
    if (size > kGlobalBlockLimit) {
        return detail::record_failure("GlobalAlloc", std::to_string(size),
                                      Win32Error::kNotEnoughMemory, "block too large");
    }
    GlobalBlock made;
    // A block of size 0 still gets one byte, so its pointer is not null and the test below means
    // only that memory ran out. The recorded size stays 0.
    made.bytes.reset(new (std::nothrow) std::byte[size == 0 ? 1 : size]);
    if (made.bytes == nullptr) {
        return detail::record_failure("GlobalAlloc", std::to_string(size),
                                      Win32Error::kNotEnoughMemory, "allocation failed");
    }
    if ((flags & global_flag::kZeroInit) != 0) std::fill_n(made.bytes.get(), size, std::byte{0});
    made.size = size;
    // Taken only now, so that allocating and clearing a large block does not hold up other
    // threads.
    const std::lock_guard guard(global_table().lock);
    const std::uint32_t handle = global_table().next++;
    global_table().blocks.emplace(handle, std::move(made));
    return GlobalHandle{handle};
}

Result<void*> global_lock(GlobalHandle block) {
    const std::lock_guard guard(global_table().lock);
    // The pointer into the table may be used only while the guard lives; another thread could
    // erase the entry afterwards.
    GlobalBlock* found = find_block(block);
    if (found == nullptr) return bad_block("GlobalLock", block);
    ++found->locks;
    return static_cast<void*>(found->bytes.get());
}

Result<bool> global_unlock(GlobalHandle block) {
    const std::lock_guard guard(global_table().lock);
    GlobalBlock* found = find_block(block);
    if (found == nullptr) return bad_block("GlobalUnlock", block);
    // The count stops at 0 instead of wrapping. After two locks, the unlocks answer true, then
    // false, and a further one is false again.
    if (found->locks > 0) --found->locks;
    return found->locks > 0;
}

Result<std::size_t> global_size(GlobalHandle block) {
    const std::lock_guard guard(global_table().lock);
    const GlobalBlock* found = find_block(block);
    if (found == nullptr) return bad_block("GlobalSize", block);
    return found->size;
}

Win32Error global_free(GlobalHandle block) {
    const std::lock_guard guard(global_table().lock);
    if (global_table().blocks.erase(static_cast<std::uint32_t>(block)) == 0) {
        return bad_block("GlobalFree", block);
    }
    return Win32Error::kSuccess;
}

bool is_global_block(GlobalHandle block) {
    const std::lock_guard guard(global_table().lock);
    return find_block(block) != nullptr;
}

}  // namespace platform
