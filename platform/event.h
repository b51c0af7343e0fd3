// Named events, auto- or manual-reset (CreateEvent, OpenEvent, SetEvent, ResetEvent and the
// waits on one event), shared between the threads and processes of one user and
// QUILL_NAMESPACE.
//
// An auto-reset event lets exactly one waiter through per set and is reset by that waiter; a
// manual-reset event lets every waiter through until it is reset. Existence follows the same
// rule as a semaphore's (named_semaphore.h): an event exists while a live process holds a
// handle to it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/error.h"
#include "platform/sync_object.h"

namespace platform {

class Waitable;

enum class EventReset { kAuto, kManual };

// One handle to a named event. Move-only; the destructor closes the handle.
class Event {
  public:
    Event() = default;

    // Creates the event `name`, set when `initially_set`, or opens it when a live handle holds
    // it (then the arguments are ignored). On success the last error is kAlreadyExists when it
    // existed, else kSuccess. kInvalidName for an empty name; kInvalidHandle when the name
    // belongs to a semaphore.
    static Result<Event> create_or_open(std::string_view name, EventReset reset,
                                        bool initially_set);

    // Opens the event `name` only when a live handle holds it; kFileNotFound otherwise.
    static Result<Event> open(std::string_view name);

    bool is_open() const { return object_.is_open(); }
    bool existed() const { return object_.existed(); }
    bool manual_reset() const { return object_.limit() == 1; }

    // Sets the event and wakes its waiters.
    Win32Error set();
    // Resets the event.
    Win32Error reset();

    // Waits up to `timeout_ms` (0: only try; kInfinite: no limit) for the event to be set; an
    // auto-reset event is reset by the wait that sees it set. kSuccess, kWaitTimeout, or a
    // failure.
    Win32Error wait(std::uint32_t timeout_ms);

  private:
    friend class Waitable;
    static Result<Event> open_object(std::string_view name, detail::SyncObject::Missing missing,
                                     EventReset reset, bool initially_set);
    detail::SyncObject object_;
};

}  // namespace platform
