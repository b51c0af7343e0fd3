// Atomic operations on 32-bit counters (InterlockedIncrement and its kin), usable on any
// naturally aligned std::int32_t: a member, a global, or a field in shared memory. Every access
// to such a counter while other threads may change it goes through these.
#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

// Adds one; returns the new value.
inline std::int32_t atomic_increment(std::int32_t& counter) {
    return std::atomic_ref<std::int32_t>(counter).fetch_add(1) + 1;
}

// Subtracts one; returns the new value.
inline std::int32_t atomic_decrement(std::int32_t& counter) {
    return std::atomic_ref<std::int32_t>(counter).fetch_sub(1) - 1;
}

// Stores `replacement`; returns the value before.
inline std::int32_t atomic_exchange(std::int32_t& counter, std::int32_t replacement) {
    return std::atomic_ref<std::int32_t>(counter).exchange(replacement);
}

// Stores `replacement` when the counter holds `expected`; returns the value before either way
// (so the exchange happened when that equals `expected`). Argument order as the original's.
inline std::int32_t atomic_compare_exchange(std::int32_t& counter, std::int32_t replacement,
                                            std::int32_t expected) {
    std::atomic_ref<std::int32_t>(counter).compare_exchange_strong(expected, replacement);
    return expected;
}

// Reads the counter.
inline std::int32_t atomic_load(std::int32_t& counter) {
    return std::atomic_ref<std::int32_t>(counter).load();
}

}  // namespace platform
