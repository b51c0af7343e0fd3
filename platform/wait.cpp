// Waits on several objects: watch their words for a moment, test each in order, then sleep on
// their futex words (and poll the pidfds of processes) until one may have fired or the time is up.
#include "platform/wait.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <thread>
#include <vector>

#include "platform/event.h"
#include "platform/futex.h"
#include "platform/message_queue.h"
#include "platform/named_semaphore.h"
#include "platform/os_failure.h"
#include "platform/process.h"
#include "platform/syscalls.h"
#include "platform/thread.h"
#include "platform/thread_state.h"
#include "platform/thread_watch.h"

namespace platform {

Waitable::Waitable(const NamedSemaphore& semaphore)
    : kind_(Kind::kUnits),
      word_(semaphore.is_open() ? semaphore.object_.value_word() : nullptr),
      sleepers_(semaphore.is_open() ? semaphore.object_.sleepers_word() : nullptr),
      shared_(true) {}

Waitable::Waitable(const Event& event)
    : kind_(event.manual_reset() ? Kind::kLevel : Kind::kAutoReset),
      word_(event.is_open() ? event.object_.value_word() : nullptr),
      sleepers_(event.is_open() ? event.object_.sleepers_word() : nullptr),
      shared_(true) {}

Waitable::Waitable(const Process& process)
    : kind_(Kind::kProcessEnd), descriptor_(process.pidfd_) {}

Waitable::Waitable(const ThreadWatch& thread)
    : kind_(Kind::kProcessEnd), descriptor_(thread.pidfd_) {}

Waitable::Waitable(const Thread& thread)
    : kind_(Kind::kLevel), word_(thread.state_ ? &thread.state_->ended : nullptr) {}

// What the wait needs of a Waitable's insides.
struct WaitAccess {
    using Clock = std::chrono::steady_clock;
    // How often a wait that also sleeps on words looks at the processes it watches.
    static constexpr auto kProcessSlice = std::chrono::milliseconds(20);
    // How long a wait that may last and takes no input watches its words before it sleeps: a
    // peer that answers within it (a request's reply, the next request) costs neither side a
    // sleep and a wake-up, which cost tens of microseconds.
    static constexpr auto kSpin = std::chrono::microseconds(50);
    static constexpr int kPausesBetweenClockReads = 32;

    static bool is_open(const Waitable& object) {
        return object.kind_ == Waitable::Kind::kProcessEnd ? object.descriptor_ >= 0
                                                           : object.word_ != nullptr;
    }

    // Consumes the object's signal when it has one: 1 fired, 0 not, -1 failed.
    static int try_fire(const Waitable& object) {
        switch (object.kind_) {
            case Waitable::Kind::kUnits: {
                std::atomic_ref<std::uint32_t> count(*object.word_);
                std::uint32_t units = count.load();
                while (units > 0) {
                    if (count.compare_exchange_weak(units, units - 1)) return 1;
                }
                return 0;
            }
            case Waitable::Kind::kAutoReset: {
                std::uint32_t set = 1;
                return std::atomic_ref<std::uint32_t>(*object.word_).compare_exchange_strong(set, 0)
                           ? 1
                           : 0;
            }
            case Waitable::Kind::kLevel:
                return std::atomic_ref<std::uint32_t>(*object.word_).load() != 0 ? 1 : 0;
            case Waitable::Kind::kProcessEnd: {
                pollfd ended{object.descriptor_, POLLIN, 0};
                const int ready = retry_on_eintr([&] { return syscalls().poll(&ended, 1, 0); });
                if (ready < 0) return -1;
                return ready > 0 ? 1 : 0;
            }
        }
        return -1;
    }

    // Watches the words among `objects` until one fires, the spin is over or the deadline
    // passes: the index that fired, or none. Processes are not looked at (each look is a system
    // call, and the peer a wait watches is alive nearly always); the test after the spin and
    // those after each sleep see them.
    static std::optional<std::size_t> spin(std::span<const Waitable> objects,
                                           const detail::Deadline& deadline) {
        static const bool several_processors = std::thread::hardware_concurrency() > 1;
        if (!several_processors) return std::nullopt;
        auto until = Clock::now() + kSpin;
        if (deadline && *deadline < until) until = *deadline;
        for (;;) {
            for (int pause = 0; pause < kPausesBetweenClockReads; ++pause) {
                for (std::size_t i = 0; i < objects.size(); ++i) {
                    if (objects[i].kind_ != Waitable::Kind::kProcessEnd &&
                        try_fire(objects[i]) > 0) {
                        return i;
                    }
                }
                pause_processor();
            }
            if (Clock::now() >= until) return std::nullopt;
        }
    }

    static void pause_processor() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__)
        asm volatile("yield");
#endif
    }

    // Sleeps until one of the objects or the queue may have fired, the deadline passes, or (when
    // processes are watched beside words) a slice is over. kSuccess, or a failed poll.
    static Win32Error sleep(std::span<const Waitable> objects, detail::MessageQueue* queue,
                            std::uint32_t queue_seen, const detail::Deadline& deadline) {
        std::vector<detail::FutexWord> words;
        std::vector<pollfd> processes;
        for (const Waitable& object : objects) {
            if (object.kind_ == Waitable::Kind::kProcessEnd) {
                processes.push_back({object.descriptor_, POLLIN, 0});
            } else {
                words.push_back({object.word_, 0, object.shared_, object.sleepers_});
            }
        }
        detail::Deadline until = deadline;
        if (queue != nullptr) {
            words.push_back({queue->input_word(), queue_seen, false});
            const detail::Deadline timer = queue->next_timer_due();
            if (timer && (!until || *timer < *until)) until = timer;
        }
        const auto now = Clock::now();
        if (words.empty()) {
            // Only processes: the kernel wakes the poll at their end.
            const int ms =
                until ? static_cast<int>(
                            std::chrono::ceil<std::chrono::milliseconds>(*until - now).count())
                      : -1;
            if (syscalls().poll(processes.data(), processes.size(), ms) < 0 && errno != EINTR) {
                return detail::record_errno_failure("poll", "", errno);
            }
            return Win32Error::kSuccess;
        }
        if (!processes.empty() && (!until || now + kProcessSlice < *until)) {
            until = now + kProcessSlice;
        }
        detail::futex_wait_any(words, until);
        return Win32Error::kSuccess;
    }

    static Result<std::size_t> wait(std::span<const Waitable> objects, std::uint32_t timeout_ms,
                                    WaitInput input) {
        if ((objects.empty() && input == WaitInput::kIgnore) ||
            objects.size() > kMaximumWaitObjects) {
            return detail::record_failure("wait", "", Win32Error::kInvalidParameter,
                                          "no objects or too many");
        }
        if (!std::all_of(objects.begin(), objects.end(), is_open)) {
            return detail::record_failure("wait", "", Win32Error::kInvalidHandle,
                                          "a handle is not open");
        }
        detail::MessageQueue* queue =
            input == WaitInput::kMessages ? &detail::current_queue() : nullptr;
        const detail::Deadline deadline = detail::deadline_after(timeout_ms);
        const bool watches_words = std::any_of(
            objects.begin(), objects.end(),
            [](const Waitable& object) { return object.kind_ != Waitable::Kind::kProcessEnd; });
        if (queue == nullptr && timeout_ms != 0 && watches_words) {
            if (const auto fired = spin(objects, deadline)) return *fired;
        }
        for (;;) {
            // Read before the queue is looked at, so input arriving after the look ends the
            // sleep.
            const std::uint32_t queue_seen =
                queue != nullptr ? std::atomic_ref<std::uint32_t>(*queue->input_word()).load() : 0;
            for (std::size_t i = 0; i < objects.size(); ++i) {
                const int fired = try_fire(objects[i]);
                if (fired > 0) return i;
                if (fired < 0) return detail::record_errno_failure("poll", "", errno);
            }
            if (queue != nullptr && queue->has_input()) return objects.size();
            if (deadline && Clock::now() >= *deadline) {
                return detail::record_failure("wait", "", Win32Error::kWaitTimeout, "timed out");
            }
            if (auto error = sleep(objects, queue, queue_seen, deadline);
                error != Win32Error::kSuccess) {
                return error;
            }
        }
    }
};

Result<std::size_t> wait_any(std::span<const Waitable> objects, std::uint32_t timeout_ms,
                             WaitInput input) {
    return WaitAccess::wait(objects, timeout_ms, input);
}

Win32Error wait_one(const Waitable& object, std::uint32_t timeout_ms) {
    auto fired = wait_any(std::span(&object, 1), timeout_ms);
    return fired ? Win32Error::kSuccess : fired.error();
}

}  // namespace platform
