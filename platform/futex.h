// Internal to the platform layer: sleeping on 32-bit words until another thread or process
// changes them (futexes), and waking their sleepers. The waits of wait.h are built on these.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

namespace platform::detail {

// A point of the monotonic clock by which a wait gives up; none: no limit.
using Deadline = std::optional<std::chrono::steady_clock::time_point>;

// The deadline `milliseconds` from now; none for kInfinite.
Deadline deadline_after(std::uint32_t milliseconds);

// A word to sleep on while it holds `expected`. `shared`: the word lies in memory shared
// between processes (a futex without the private flag). `sleepers`, when not null, counts the
// sleepers of the word for its wakers (futex_wake_counted): raised for the sleep.
struct FutexWord {
    std::uint32_t* word;
    std::uint32_t expected;
    bool shared;
    std::uint32_t* sleepers = nullptr;
};

// Sleeps while every word holds its expected value, until a waker wakes one of them or the
// deadline passes. May return early (a signal, a value that changed before sleeping): callers
// check their condition again and loop. At most 128 words.
void futex_wait_any(std::span<const FutexWord> words, const Deadline& deadline);

// Wakes every sleeper on `word`.
void futex_wake_all(std::uint32_t* word, bool shared);

// Wakes every sleeper on the shared `word` whose sleepers `sleepers` counts, after the caller
// changed the word; no system call when none sleeps.
void futex_wake_counted(std::uint32_t* word, std::uint32_t* sleepers);

}  // namespace platform::detail
