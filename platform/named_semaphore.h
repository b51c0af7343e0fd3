// Named counting semaphores with a maximum (CreateSemaphore, ReleaseSemaphore and the waits on
// one semaphore), shared between the threads and processes of one user and QUILL_NAMESPACE.
//
// Existence follows the original: a semaphore exists while a handle to it is open in a live
// process, its creator's or any opener's; when the last handle closes, or every process that
// held one has died, the name is free and the next create_or_open makes a new semaphore and
// reports it as new. So "existed" means "some live process holds it": a client that finds a
// server's semaphore new knows that no server (and no other client) holds it, and one that
// finds it existing but gets no unit in time closes it and asks again. (How this is decided:
// sync_object.h.) Semaphores and events share one namespace, apart from shared memory's.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/error.h"
#include "platform/sync_object.h"

namespace platform {

class Waitable;

// One handle to a named semaphore. Move-only; the destructor closes the handle.
class NamedSemaphore {
  public:
    NamedSemaphore() = default;

    // Creates the semaphore `name` with `initial` units and at most `maximum`, or opens it when
    // a live handle holds it (then `initial` and `maximum` are ignored). On success the last
    // error is kAlreadyExists when it existed, else kSuccess. kInvalidParameter when maximum is
    // 0 or initial exceeds it; kInvalidName for an empty name; kInvalidHandle when the name
    // belongs to an event.
    static Result<NamedSemaphore> create_or_open(std::string_view name, std::uint32_t initial,
                                                 std::uint32_t maximum);

    bool is_open() const { return object_.is_open(); }
    bool existed() const { return object_.existed(); }  // was held before create_or_open
    std::uint32_t maximum() const { return object_.limit(); }

    // Takes one unit, waiting up to `timeout_ms` (0: only try; kInfinite: no limit) for one.
    // kSuccess, kWaitTimeout, or a failure.
    Win32Error take(std::uint32_t timeout_ms);

    // Gives back `count` units and wakes waiters; returns the count before. A release that
    // would pass the maximum changes nothing and gives kTooManyPosts; a count of 0 gives
    // kInvalidParameter.
    Result<std::uint32_t> release(std::uint32_t count);

  private:
    friend class Waitable;
    detail::SyncObject object_;
};

}  // namespace platform
