// Watches on threads of any process, through thread pidfds.
#include "platform/thread_watch.h"

#include <fcntl.h>

#include <cerrno>
#include <string>
#include <utility>

#include "platform/message_endpoint.h"
#include "platform/os_failure.h"
#include "platform/syscalls.h"
#include "platform/wait.h"

namespace platform {
namespace {

// Opens a pidfd on a single thread, checks that the thread belongs to the expected process, and
// leaves the waiting to wait_one, which polls that descriptor. The watch owns the descriptor, with
// -1 meaning none: a move hands it over and the destructor closes it. Asking whether the thread is
// alive is a wait of zero milliseconds.
constexpr unsigned kThreadPidfd = O_EXCL;  // PIDFD_THREAD: the pidfd of a thread, not a process

}  // namespace

ThreadWatch::ThreadWatch(ThreadWatch&& other) noexcept : pidfd_(std::exchange(other.pidfd_, -1)) {}

ThreadWatch& ThreadWatch::operator=(ThreadWatch&& other) noexcept {
    if (this != &other) {
        if (pidfd_ >= 0) syscalls().close(pidfd_);
        pidfd_ = std::exchange(other.pidfd_, -1);
    }
    return *this;
}

ThreadWatch::~ThreadWatch() {
    if (pidfd_ >= 0) syscalls().close(pidfd_);
}

Result<ThreadWatch> ThreadWatch::open(ProcessId process, ThreadId thread) {
    const std::string what = std::to_string(process) + "/" + std::to_string(thread);
    ThreadWatch watch;
    // Thread 0 is not passed to the kernel: pidfd_ stays -1, and the branch below tests for 0
    // before it looks at errno, which no call has set in that case.
    if (thread != 0) watch.pidfd_ = syscalls().pidfd_open(static_cast<pid_t>(thread), kThreadPidfd);
    if (watch.pidfd_ < 0) {
        if (thread == 0 || errno == ESRCH) {
            return detail::record_failure("pidfd_open", what, Win32Error::kInvalidParameter,
                                          "no such thread");
        }
        if (errno == EINVAL) {
            return detail::record_failure("pidfd_open", what, Win32Error::kNotSupported,
                                          "no thread pidfds in this kernel");
        }
        return detail::record_errno_failure("pidfd_open", what, errno);
    }
    // The pidfd holds the thread, so its id now names it for as long as it runs.
    if (detail::process_of_thread(thread) != process) {
        // Returning here destroys watch, which closes the pidfd just opened.
        return detail::record_failure("pidfd_open", what, Win32Error::kInvalidParameter,
                                      "the thread is not of that process");
    }
    return watch;
}

bool ThreadWatch::alive() const {
    // A closed watch counts as not alive and is not waited on, so it records no invalid-handle
    // failure.
    return is_open() && wait(0) == Win32Error::kWaitTimeout;
}

Win32Error ThreadWatch::wait(std::uint32_t timeout_ms) const {
    return wait_one(*this, timeout_ms);
}

}  // namespace platform
