// Thread timers with a callback (SetTimer with no window and a TIMERPROC, KillTimer), run by
// dispatch_message as DispatchMessage runs them.
//
// Such a timer belongs to the calling thread and is delivered through its queue as a kTimer
// thread message (messages.h) whose wparam is the timer's id; dispatching that message on the
// thread calls the callback. So the callback runs between the messages the thread takes, never
// inside another call.
#pragma once

#include <cstdint>

#include "platform/error.h"
#include "platform/messages.h"

namespace platform {

// TIMERPROC: (no window, kTimer, the timer's id, the tick count in milliseconds).
using TimerCallback = void (*)(WindowHandle window, std::uint32_t message, std::uintptr_t id,
                               std::uint32_t time);

// SetTimer(NULL, 0, period_ms, callback): a new thread timer; returns its id (not 0).
// kInvalidParameter for a null callback.
Result<std::uint32_t> set_thread_timer(std::uint32_t period_ms, TimerCallback callback);

// KillTimer(NULL, id) of a timer made by set_thread_timer on this thread; kInvalidParameter
// when there is none.
Win32Error kill_thread_timer(std::uint32_t id);

// Calls the callback of the thread timer that a kTimer thread message names; false (nothing
// called) for any other message.
bool run_timer_callback(const Message& message);

}  // namespace platform
