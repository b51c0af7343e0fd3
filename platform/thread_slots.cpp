// Per-thread slots: a generation number per index, and per thread a value with the generation
// it was stored under.
//
// An index's generation is odd while the index is allocated and even while it is free; each
// allocation and each free adds one. A thread's stored value counts only while its generation
// equals the index's, so freeing an index clears it for every thread at once, without visiting
// the threads.
#include "platform/thread_slots.h"

#include <array>
#include <atomic>
#include <mutex>

#include "platform/os_failure.h"

namespace platform {
namespace {

std::array<std::atomic<std::uint64_t>, kThreadSlotCount> generations{};
std::mutex allocation;  // orders allocate and free; reading a generation needs no lock

struct SlotValue {
    std::uint64_t generation = 0;
    void* value = nullptr;
};
thread_local std::array<SlotValue, kThreadSlotCount> this_thread_values{};

bool is_allocated(std::uint64_t generation) {
    return generation % 2 == 1;
}

// The generation of an allocated slot, or 0 (never allocated) after recording the failure.
std::uint64_t allocated_generation(std::uint32_t slot, const char* call) {
    const std::uint64_t generation =
        slot < kThreadSlotCount ? generations[slot].load(std::memory_order_acquire) : 0;
    if (!is_allocated(generation)) {
        detail::record_failure(call, "", Win32Error::kInvalidParameter,
                               "slot " + std::to_string(slot) + " is not allocated");
        return 0;
    }
    return generation;
}

}  // namespace

Result<std::uint32_t> allocate_thread_slot() {
    const std::lock_guard<std::mutex> hold(allocation);
    for (std::uint32_t slot = 0; slot < kThreadSlotCount; ++slot) {
        if (!is_allocated(generations[slot].load())) {
            generations[slot].fetch_add(1, std::memory_order_release);
            return slot;
        }
    }
    return detail::record_failure("allocate_thread_slot", "", Win32Error::kNoMoreItems,
                                  "all slots in use");
}

Win32Error free_thread_slot(std::uint32_t slot) {
    const std::lock_guard<std::mutex> hold(allocation);
    if (allocated_generation(slot, "free_thread_slot") == 0) return last_error();
    generations[slot].fetch_add(1, std::memory_order_release);
    return Win32Error::kSuccess;
}

void* thread_slot_value(std::uint32_t slot) {
    const std::uint64_t generation = allocated_generation(slot, "thread_slot_value");
    if (generation == 0) return nullptr;
    set_last_error(Win32Error::kSuccess);
    const SlotValue& stored = this_thread_values[slot];
    return stored.generation == generation ? stored.value : nullptr;
}

Win32Error set_thread_slot_value(std::uint32_t slot, void* value) {
    const std::uint64_t generation = allocated_generation(slot, "set_thread_slot_value");
    if (generation == 0) return last_error();
    this_thread_values[slot] = SlotValue{generation, value};
    return Win32Error::kSuccess;
}

}  // namespace platform
