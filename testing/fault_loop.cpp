// The fault loop: wrappers over the call table's entries that count the armed thread's calls
// and fail one.
#include "testing/fault_loop.h"

#include <sys/mman.h>

#include <cerrno>
#include <type_traits>

#include "platform/syscalls.h"

namespace quill::testing {
namespace {

using platform::Syscalls;

// Replaces entries of the platform's call table with wrappers that count calls and make a chosen
// one fail. FaultLoop saves the table in `real`, installs the wrappers and puts the saved table
// back at the end. Each wrapper asks fault_now, which consults this plan, and then either forwards
// to `real` or sets errno and answers with a failure. arm starts a run and disarm ends it, noting
// in the plan whether the fault was met. The plan and the saved table are global, so one loop can
// exist at a time.
struct Plan {
    int errno_value = EIO;
    int fail_at = 0;
    bool from_then_on = false;
    int calls = 0;
    bool fired = false;
    bool done = false;  // the last run ended before its fault
    std::set<std::string> spared;
    std::set<std::string> failed;
};
Plan plan;
Syscalls real;  // the table as it was when the loop began

// Set on the thread that armed the loop while it is armed: only that thread reads or changes
// the plan while the entries are wrapped.
thread_local bool counting = false;

bool fault_now(const char* entry) {
    if (!counting) return false;
    ++plan.calls;
    // With fail_at 3, calls 1 and 2 pass and call 3 fails; with from_then_on, calls 4, 5 and later
    // fail too.
    const bool fail =
        plan.calls == plan.fail_at || (plan.from_then_on && plan.calls > plan.fail_at);
    if (fail) {
        plan.fired = true;
        plan.failed.insert(entry);
    }
    return fail;
}

// How a wrapped entry fails.
enum class Failure {
    kAnswer,           // answers -1 or null
    kReleaseAnyway,    // makes the call (it releases a resource), then answers -1
    kAnswerMapFailed,  // answers MAP_FAILED
};

template <auto Entry, Failure How>
struct Faulty;

// Takes the result and argument types from the entry's own pointer type, so `call` has exactly the
// signature the table stores. A plain function pointer carries no state; each entry therefore gets
// its own instance with its own static name.
template <class R, class... A, R (*Syscalls::*Entry)(A...), Failure How>
struct Faulty<Entry, How> {
    inline static const char* name = nullptr;

    static R call(A... arguments) {
        // Goes through the saved table: the live entry points to this very function and would
        // recurse.
        if (!fault_now(name)) return (real.*Entry)(arguments...);
        if constexpr (How == Failure::kReleaseAnyway) (real.*Entry)(arguments...);
        // Set after the real release above, which may change errno itself.
        errno = plan.errno_value;
        if constexpr (How == Failure::kAnswerMapFailed) {
            return MAP_FAILED;
        } else if constexpr (std::is_pointer_v<R>) {
            return nullptr;
        } else {
            return R(-1);
        }
    }
};

template <auto Entry, Failure How = Failure::kAnswer>
void wrap(Syscalls& table, const char* name) {
    // A spared entry keeps its real pointer, so its calls are not counted either and do not shift
    // the numbers of the others.
    if (plan.spared.count(name) != 0) return;
    Faulty<Entry, How>::name = name;
    table.*Entry = &Faulty<Entry, How>::call;
}

void wrap_all(Syscalls& table) {
    wrap<&Syscalls::open>(table, "open");
    wrap<&Syscalls::close, Failure::kReleaseAnyway>(table, "close");
    wrap<&Syscalls::read>(table, "read");
    wrap<&Syscalls::write>(table, "write");
    wrap<&Syscalls::pread>(table, "pread");
    wrap<&Syscalls::pwrite>(table, "pwrite");
    wrap<&Syscalls::lseek>(table, "lseek");
    wrap<&Syscalls::fstat>(table, "fstat");
    wrap<&Syscalls::stat>(table, "stat");
    wrap<&Syscalls::lstat>(table, "lstat");
    wrap<&Syscalls::ftruncate>(table, "ftruncate");
    wrap<&Syscalls::fcntl_lock>(table, "fcntl_lock");
    wrap<&Syscalls::unlink>(table, "unlink");
    wrap<&Syscalls::rename>(table, "rename");
    wrap<&Syscalls::mkdir>(table, "mkdir");
    wrap<&Syscalls::getcwd>(table, "getcwd");
    wrap<&Syscalls::readlink>(table, "readlink");
    wrap<&Syscalls::opendir>(table, "opendir");
    wrap<&Syscalls::readdir>(table, "readdir");
    wrap<&Syscalls::closedir, Failure::kReleaseAnyway>(table, "closedir");
    wrap<&Syscalls::shm_open>(table, "shm_open");
    wrap<&Syscalls::shm_unlink>(table, "shm_unlink");
    wrap<&Syscalls::mmap, Failure::kAnswerMapFailed>(table, "mmap");
    wrap<&Syscalls::munmap, Failure::kReleaseAnyway>(table, "munmap");
    wrap<&Syscalls::poll>(table, "poll");
    wrap<&Syscalls::pidfd_open>(table, "pidfd_open");
    wrap<&Syscalls::kill>(table, "kill");
    wrap<&Syscalls::socket>(table, "socket");
    wrap<&Syscalls::bind>(table, "bind");
    wrap<&Syscalls::setsockopt>(table, "setsockopt");
    wrap<&Syscalls::sendmsg>(table, "sendmsg");
}

}  // namespace

FaultLoop::FaultLoop(int errno_value, const std::set<std::string>& spared) {
    plan = Plan{};
    plan.errno_value = errno_value;
    plan.spared = spared;
    // The copy must come before the wrapping, or the wrappers would forward to themselves.
    real = platform::syscalls();
    wrap_all(platform::syscalls());
}

FaultLoop::~FaultLoop() {
    counting = false;
    plan = Plan{};
    platform::syscalls() = real;
}

bool FaultLoop::arm(int fail_at, Persistence persistence) {
    // For a scenario of 4 calls, runs 1 to 4 meet their fault, run 5 does not and disarm sets
    // `done`, so arm(6) ends the loop.
    if (plan.done) return false;
    plan.fail_at = fail_at;
    plan.from_then_on = persistence == kFromThenOn;
    // Each run counts from zero, while `failed` is kept and gathers names over the whole loop.
    plan.calls = 0;
    plan.fired = false;
    counting = true;
    return true;
}

bool FaultLoop::disarm() {
    counting = false;
    plan.done = !plan.fired;
    return plan.fired;
}

const std::set<std::string>& FaultLoop::failed_calls() const {
    return plan.failed;
}

}  // namespace quill::testing
