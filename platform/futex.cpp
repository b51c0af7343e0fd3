// Futex sleeps and wakes over the call table: FUTEX_WAIT for one word, futex_waitv for several.
#include "platform/futex.h"

#include <linux/futex.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>

#include "platform/syscalls.h"

namespace platform::detail {
namespace {

using Clock = std::chrono::steady_clock;

struct timespec to_timespec(Clock::duration duration) {
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(duration);
    return {static_cast<time_t>(nanoseconds.count() / 1000000000),
            static_cast<long>(nanoseconds.count() % 1000000000)};
}

// Set once futex_waitv has answered ENOSYS (a kernel before 5.16): several words are then
// watched by sleeping on the first in short slices.
std::atomic<bool> no_waitv{false};
constexpr auto kFallbackSlice = std::chrono::milliseconds(2);

void wait_one(const FutexWord& word, const Deadline& deadline) {
    struct timespec relative {};
    const struct timespec* timeout = nullptr;
    if (deadline) {
        const auto left = *deadline - Clock::now();
        if (left <= Clock::duration::zero()) return;
        relative = to_timespec(left);
        timeout = &relative;
    }
    const int operation = word.shared ? FUTEX_WAIT : FUTEX_WAIT_PRIVATE;
    syscalls().futex(word.word, operation, word.expected, timeout);
}

// Sleeps on several words at once.
void wait_many(std::span<const FutexWord> words, const Deadline& deadline) {
    if (no_waitv.load(std::memory_order_relaxed)) {
        const auto slice_end = Clock::now() + kFallbackSlice;
        return wait_one(words[0], deadline && *deadline < slice_end ? *deadline : slice_end);
    }
    struct futex_waitv waiters[FUTEX_WAITV_MAX] = {};
    for (std::size_t i = 0; i < words.size() && i < FUTEX_WAITV_MAX; ++i) {
        waiters[i].val = words[i].expected;
        waiters[i].uaddr = reinterpret_cast<std::uintptr_t>(words[i].word);
        waiters[i].flags = FUTEX_32 | (words[i].shared ? 0 : FUTEX_PRIVATE_FLAG);
    }
    struct timespec absolute {};
    if (deadline) absolute = to_timespec(deadline->time_since_epoch());
    const unsigned count =
        static_cast<unsigned>(std::min<std::size_t>(words.size(), FUTEX_WAITV_MAX));
    if (syscalls().futex_waitv(waiters, count, deadline ? &absolute : nullptr) == -1 &&
        errno == ENOSYS) {
        no_waitv.store(true, std::memory_order_relaxed);
    }
}

// Counts the caller among the sleepers of each counted word for one scope. The count is raised
// before the kernel compares the words: a waker that changed a word and then read a count of 0
// changed it before the comparison, which then refuses the sleep.
class CountedSleep {
  public:
    explicit CountedSleep(std::span<const FutexWord> words) : words_(words) { add(1); }
    ~CountedSleep() { add(static_cast<std::uint32_t>(-1)); }
    CountedSleep(const CountedSleep&) = delete;
    CountedSleep& operator=(const CountedSleep&) = delete;

  private:
    void add(std::uint32_t delta) {
        for (const FutexWord& word : words_) {
            if (word.sleepers != nullptr) std::atomic_ref<std::uint32_t>(*word.sleepers) += delta;
        }
    }
    std::span<const FutexWord> words_;
};

}  // namespace

Deadline deadline_after(std::uint32_t milliseconds) {
    if (milliseconds == 0xFFFFFFFFu) return std::nullopt;
    return Clock::now() + std::chrono::milliseconds(milliseconds);
}

void futex_wait_any(std::span<const FutexWord> words, const Deadline& deadline) {
    if (words.empty()) return;
    const CountedSleep counted(words);
    if (words.size() == 1) return wait_one(words[0], deadline);
    wait_many(words, deadline);
}

void futex_wake_all(std::uint32_t* word, bool shared) {
    syscalls().futex(word, shared ? FUTEX_WAKE : FUTEX_WAKE_PRIVATE, INT_MAX, nullptr);
}

void futex_wake_counted(std::uint32_t* word, std::uint32_t* sleepers) {
    if (std::atomic_ref<std::uint32_t>(*sleepers).load() != 0) futex_wake_all(word, true);
}

}  // namespace platform::detail
