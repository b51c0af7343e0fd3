// Thread timers with callbacks: the queue's own timers (window 0), with the callbacks kept per
// thread beside them.
#include "platform/timer_callbacks.h"

#include <map>

#include "platform/os_failure.h"
#include "platform/tick_count.h"

namespace platform {
namespace {

// Ids of callback timers start high so that they keep clear of the small ids code gives its
// own thread timers.
constexpr std::uint32_t kFirstTimerId = 0x8000;

struct ThreadTimers {
    std::uint32_t next_id = kFirstTimerId;
    std::map<std::uint32_t, TimerCallback> callbacks;
};

ThreadTimers& thread_timers() {
    thread_local ThreadTimers timers;
    return timers;
}

}  // namespace

Result<std::uint32_t> set_thread_timer(std::uint32_t period_ms, TimerCallback callback) {
    if (callback == nullptr) {
        return detail::record_failure("SetTimer", "", Win32Error::kInvalidParameter, "no callback");
    }
    ThreadTimers& timers = thread_timers();
    while (timers.callbacks.contains(timers.next_id) || timers.next_id == 0) ++timers.next_id;
    const std::uint32_t id = timers.next_id++;
    if (const Win32Error error = set_timer(0, id, period_ms); error != Win32Error::kSuccess) {
        return error;
    }
    timers.callbacks[id] = callback;
    return id;
}

Win32Error kill_thread_timer(std::uint32_t id) {
    ThreadTimers& timers = thread_timers();
    if (timers.callbacks.erase(id) == 0) {
        return detail::record_failure("KillTimer", "", Win32Error::kInvalidParameter,
                                      "no callback timer with id " + std::to_string(id));
    }
    return kill_timer(0, id);
}

bool run_timer_callback(const Message& message) {
    if (message.window != 0 || message.id != message::kTimer) return false;
    const ThreadTimers& timers = thread_timers();
    const auto found = timers.callbacks.find(static_cast<std::uint32_t>(message.wparam));
    if (found == timers.callbacks.end()) return false;
    found->second(0, message::kTimer, message.wparam, tick_count_ms());
    return true;
}

}  // namespace platform
