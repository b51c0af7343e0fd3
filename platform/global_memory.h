// Global memory blocks (GlobalAlloc, GlobalLock, GlobalUnlock, GlobalSize, GlobalFree), the
// blocks the clipboard takes.
//
// A block is named by a GlobalHandle, a token of the process's block table (never an address),
// and stays where it is while it lives, so GlobalLock always gives the same address; the lock
// count is kept because callers rely on GlobalUnlock's answer. Every call checks its handle and
// refuses one that names no block with kInvalidHandle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/error.h"

namespace platform {

enum class GlobalHandle : std::uint32_t {};  // GlobalHandle{} is none

namespace global_flag {
inline constexpr std::uint32_t kFixed = 0x0000;     // GMEM_FIXED
inline constexpr std::uint32_t kMoveable = 0x0002;  // GMEM_MOVEABLE (blocks never move here)
inline constexpr std::uint32_t kZeroInit = 0x0040;  // GMEM_ZEROINIT
inline constexpr std::uint32_t kDdeShare = 0x2000;  // GMEM_DDESHARE (no effect here)
}  // namespace global_flag

// The largest block given; larger requests fail with kNotEnoughMemory, as a failed allocation.
inline constexpr std::size_t kGlobalBlockLimit = std::size_t{1} << 30;

// GlobalAlloc: a block of `size` bytes (0 gives a block of no bytes), zeroed with kZeroInit.
Result<GlobalHandle> global_alloc(std::uint32_t flags, std::size_t size);
// GlobalLock: the block's bytes; the lock count goes up.
Result<void*> global_lock(GlobalHandle block);
// GlobalUnlock: true while the block is still locked after this unlock.
Result<bool> global_unlock(GlobalHandle block);
// GlobalSize: the size asked for.
Result<std::size_t> global_size(GlobalHandle block);
// GlobalFree: frees the block; its handle is then invalid.
Win32Error global_free(GlobalHandle block);
// True when `block` names a block.
bool is_global_block(GlobalHandle block);

}  // namespace platform
