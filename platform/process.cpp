// Processes over posix_spawn and pidfds.
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/message_endpoint.h"
#include "platform/os_failure.h"
#include "platform/path.h"
#include "platform/syscalls.h"
#include "platform/thread.h"
#include "platform/wait.h"

// Starts, follows and ends processes through a pidfd that each handle owns. A handle also
// remembers whether its process was started here, because only a child can be reaped: closing such
// a handle either reaps the child at once or passes the pidfd to a thread that waits for it.
// Failures are recorded where the call failed, and the error is returned.
extern char** environ;

namespace platform {
namespace {

// Reaps an ended child of `pidfd`; true when it had ended.
bool reap(int pidfd, int options) {
    // With WNOHANG, waitid also returns 0 when the child is still running. The zeroed structure
    // then keeps si_pid at 0, which is how the two cases are told apart.
    siginfo_t info{};
    return retry_on_eintr([&] {
               return syscalls().waitid(static_cast<idtype_t>(P_PIDFD), pidfd, &info,
                                        WEXITED | options);
           }) == 0 &&
           info.si_pid != 0;
}

// The body of a reaping thread: waits for the end of the child whose pidfd it is given.
std::uint32_t reap_later(void* argument) {
    const int pidfd = static_cast<int>(reinterpret_cast<std::intptr_t>(argument));
    // No WNOHANG here, so this blocks until the child ends. The thread owns the pidfd and closes
    // it only afterwards.
    reap(pidfd, 0);
    syscalls().close(pidfd);
    return 0;
}

// The spawn attributes and descriptor plan of a detached start, released on every path.
class SpawnPlan {
  public:
    SpawnPlan() {
        posix_spawnattr_init(&attributes_);
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSID);  // no controlling terminal
        posix_spawn_file_actions_init(&actions_);
        posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        // Closes descriptors from 3 upwards in the child; 2 is left alone so that standard error
        // stays shared.
        posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
    }
    ~SpawnPlan() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }
    // A copy would destroy the same attributes and actions twice.
    SpawnPlan(const SpawnPlan&) = delete;
    SpawnPlan& operator=(const SpawnPlan&) = delete;
    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attributes() const { return &attributes_; }

  private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

}  // namespace

ProcessId current_process_id() {
    return static_cast<ProcessId>(syscalls().getpid());
}

ProcessId parent_process_id() {
    return static_cast<ProcessId>(syscalls().getppid());
}

// The source is left with pidfd -1, so its destructor closes nothing.
Process::Process(Process&& other) noexcept
    : pidfd_(std::exchange(other.pidfd_, -1)),
      id_(std::exchange(other.id_, 0)),
      child_(std::exchange(other.child_, false)) {}

Process& Process::operator=(Process&& other) noexcept {
    // Without this test, a self-move would close the handle it is meant to keep.
    if (this != &other) {
        close();
        pidfd_ = std::exchange(other.pidfd_, -1);
        id_ = std::exchange(other.id_, 0);
        child_ = std::exchange(other.child_, false);
    }
    return *this;
}

Process::~Process() {
    close();
}

void Process::close() {
    if (pidfd_ < 0) return;
    // The member is cleared first, so whichever branch follows, this object no longer owns the
    // descriptor.
    const int pidfd = std::exchange(pidfd_, -1);
    // A process that was only opened skips the reaping and just has its pidfd closed. For a child,
    // WNOHANG keeps close from blocking on one that still runs.
    if (child_ && !reap(pidfd, WNOHANG)) {
        auto reaper = Thread::start(reap_later, reinterpret_cast<void*>(std::intptr_t{pidfd}));
        if (reaper) return;  // the reaper closes the pidfd; its Thread detaches here
    }
    syscalls().close(pidfd);
}

Result<Process> Process::start(std::string_view path, std::span<const std::string> arguments) {
    std::string program = native_path(path);
    // The array borrows its pointers from `program` and the caller's strings, so both must stay
    // unchanged until the spawn returns.
    std::vector<char*> argv{program.data()};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const SpawnPlan plan;
    pid_t pid = 0;
    const int error = syscalls().posix_spawn(&pid, program.c_str(), plan.actions(),
                                             plan.attributes(), argv.data(), environ);
    // posix_spawn returns the error number rather than setting errno, so the returned value is
    // what gets recorded.
    if (error != 0) {
        return detail::record_errno_failure("posix_spawn", program, error, FailedCall::kStart);
    }
    Process process;
    process.id_ = static_cast<ProcessId>(pid);
    process.child_ = true;
    process.pidfd_ = syscalls().pidfd_open(pid, 0);
    if (process.pidfd_ < 0) {
        // A child cannot be reaped before we wait for it, so this is a true failure.
        return detail::record_errno_failure("pidfd_open", program, errno);
    }
    return process;
}

Result<Process> Process::open(ProcessId id) {
    const std::string what = std::to_string(id);
    if (id == 0) {
        return detail::record_failure("pidfd_open", what, Win32Error::kInvalidParameter,
                                      "no process 0");
    }
    Process process;
    process.id_ = id;
    process.pidfd_ = syscalls().pidfd_open(static_cast<pid_t>(id), 0);
    if (process.pidfd_ < 0) {
        // A missing process is reported as a bad parameter, as OpenProcess does, instead of going
        // through the general errno mapping.
        if (errno == ESRCH) {
            return detail::record_failure("pidfd_open", what, Win32Error::kInvalidParameter,
                                          "no such process");
        }
        return detail::record_errno_failure("pidfd_open", what, errno);
    }
    return process;
}

bool Process::alive() const {
    // Only a timeout means that the process still runs; a failed wait therefore also reads as not
    // alive.
    return is_open() && wait(0) == Win32Error::kWaitTimeout;
}

Win32Error Process::wait(std::uint32_t timeout_ms) const {
    return wait_one(*this, timeout_ms);
}

Win32Error Process::terminate() const {
    if (!is_open()) return Win32Error::kInvalidHandle;
    if (syscalls().pidfd_send_signal(pidfd_, SIGKILL) == 0 || errno == ESRCH) {
        return Win32Error::kSuccess;  // ESRCH: it had ended already
    }
    return detail::record_errno_failure("pidfd_send_signal", std::to_string(id_), errno);
}

void exit_process(std::uint32_t exit_code) {
    detail::remove_endpoint();
    // _exit does not flush the C streams, so it has to be done before.
    std::fflush(nullptr);
    // The host hands a waiting parent only the low 8 bits: an exit code of 256 is seen as 0.
    _exit(static_cast<int>(exit_code));
}

void end_program(int status) {
    syscalls().exit(status);
    std::abort();
}

}  // namespace platform
