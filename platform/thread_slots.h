// Per-thread slots (TlsAlloc / TlsGetValue / TlsSetValue / TlsFree): a fixed number of
// process-wide slot indexes, each holding one pointer per thread.
//
// A newly allocated slot reads null on every thread, also on threads that used the same index
// before it was freed and allocated again. Slot values are not cleaned up when a thread ends;
// whoever stores a pointer frees what it points to.
#pragma once

#include <cstdint>

#include "platform/error.h"

namespace platform {

inline constexpr std::uint32_t kThreadSlotCount = 64;

// Allocates a free slot index (0..kThreadSlotCount-1); kNoMoreItems when all are in use.
Result<std::uint32_t> allocate_thread_slot();

// Frees the slot; kInvalidParameter when it is not allocated.
Win32Error free_thread_slot(std::uint32_t slot);

// The calling thread's value in the slot, null until set. Sets the last error: kSuccess, or
// kInvalidParameter (and null) when the slot is not allocated, so a null value can be told
// from a failure.
void* thread_slot_value(std::uint32_t slot);

// Stores the calling thread's value; kInvalidParameter when the slot is not allocated.
Win32Error set_thread_slot_value(std::uint32_t slot, void* value);

}  // namespace platform
