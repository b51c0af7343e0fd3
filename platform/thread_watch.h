// The end of a thread of any process (the original's thread handle, duplicated into another
// process to be waited on): a watch on one thread, named by its process and ThreadId.
#pragma once

#include "platform/error.h"
#include "platform/process.h"
#include "platform/thread.h"

namespace platform {

class Waitable;

// A watch on a thread. Move-only; the destructor closes it (the thread runs on).
class ThreadWatch {
  public:
    ThreadWatch() = default;
    ThreadWatch(ThreadWatch&& other) noexcept;
    ThreadWatch& operator=(ThreadWatch&& other) noexcept;
    ThreadWatch(const ThreadWatch&) = delete;
    ThreadWatch& operator=(const ThreadWatch&) = delete;
    ~ThreadWatch();

    // Watches thread `thread` of process `process`. kInvalidParameter when there is no such
    // thread in that process; kNotSupported on kernels without thread pidfds (before 6.9).
    static Result<ThreadWatch> open(ProcessId process, ThreadId thread);

    bool is_open() const { return pidfd_ >= 0; }

    // True while the thread runs.
    bool alive() const;

    // Waits up to `timeout_ms` for the thread's end: kSuccess once it has ended, kWaitTimeout,
    // or a failure.
    Win32Error wait(std::uint32_t timeout_ms) const;

  private:
    friend class Waitable;
    int pidfd_ = -1;
};

}  // namespace platform
