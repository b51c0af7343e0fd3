// Waits on several objects at once (WaitForMultipleObjects with any-of, and
// MsgWaitForMultipleObjects): semaphores, events, the end of a process, the end of a thread,
// and input to the calling thread's message queue.
//
//   const Waitable set[] = {unit_semaphore, listener_thread};
//   auto fired = wait_any(set, kInfinite);
//   if (fired && *fired == 0) ...  // a unit was taken
//   else if (fired) ...            // the listener ended
//   else if (fired.error() == Win32Error::kWaitTimeout) ...
//
// What "fired" does to the object, as with the original:
//   semaphore            one unit is taken
//   auto-reset event     the event is reset
//   manual-reset event   nothing (it stays set)
//   process, thread      nothing (an ended one stays ended)
// When several are signalled, the lowest index fires, and only that one is consumed.
//
// A wait that may last and takes no input first watches its semaphores', events' and threads'
// words for some tens of microseconds on a machine of several processors, and sleeps only
// then: a peer's answer that soon costs no sleep and no wake-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/error.h"
#include "platform/wait_scale.h"

namespace platform {

class Event;
class NamedSemaphore;
class Process;
class Thread;
class ThreadWatch;

// An object a wait can watch: a reference to a handle, which must outlive the wait.
class Waitable {
  public:
    Waitable(const NamedSemaphore& semaphore);
    Waitable(const Event& event);
    Waitable(const Process& process);
    Waitable(const Thread& thread);       // its end; a thread of this process
    Waitable(const ThreadWatch& thread);  // the end of a thread of any process

  private:
    friend struct WaitAccess;
    enum class Kind : std::uint8_t { kUnits, kAutoReset, kLevel, kProcessEnd };
    Kind kind_;
    std::uint32_t* word_ = nullptr;      // the futex word; null for a handle that is not open
    std::uint32_t* sleepers_ = nullptr;  // the count of the word's sleepers, when it has one
    bool shared_ = false;                // the word lies in memory shared between processes
    int descriptor_ = -1;                // kProcessEnd: the pidfd of the process or thread
};

// Whether a wait also returns for input to the calling thread's message queue (messages.h):
// posted or sent messages, a quit request, or a timer that is due.
enum class WaitInput { kIgnore, kMessages };

// The largest number of objects one wait takes.
inline constexpr std::size_t kMaximumWaitObjects = 64;

// Waits up to `timeout_ms` (0: only test; kInfinite: no limit) until one of `objects` is
// signalled and returns its index; with kMessages, returns objects.size() when input is
// waiting in the calling thread's queue (the queue is made when it has none). The time-out
// gives kWaitTimeout. kInvalidParameter for no objects (and no input) or more than
// kMaximumWaitObjects; kInvalidHandle for a handle that is not open. Messages sent to the
// calling thread's windows from other threads are not handled during the wait: the wait
// returns so that the caller's message loop handles them.
Result<std::size_t> wait_any(std::span<const Waitable> objects, std::uint32_t timeout_ms,
                             WaitInput input = WaitInput::kIgnore);

// Waits on one object (WaitForSingleObject): kSuccess when it fired, kWaitTimeout, or a
// failure as for wait_any.
Win32Error wait_one(const Waitable& object, std::uint32_t timeout_ms);

}  // namespace platform
