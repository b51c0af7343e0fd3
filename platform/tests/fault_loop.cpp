// The fault loop: wrappers over the call table's entries that count calls and fail one.
#include "platform/tests/fault_loop.h"

#include <sys/mman.h>

#include <cerrno>
#include <type_traits>

#include "platform/syscalls.h"

namespace platform::testing {
namespace {

struct Plan {
    int errno_value = EIO;
    int fail_at = 0;  // 0: disarmed
    bool from_then_on = false;
    int calls = 0;
    bool fired = false;
    bool done = false;  // the last run ended before its fault
};
// The wrappers are plain static functions that carry no state of their own, so they share this one
// plan and only one loop can be in use at a time.
Plan plan;
Syscalls real;  // the table as it was when the loop was armed

// Counts a call and decides its fate. With fail_at 3, calls 1 and 2 pass and 3 fails; call 4
// passes again unless from_then_on is set. While disarmed nothing is counted.
bool fault_now() {
    if (plan.fail_at == 0) return false;
    ++plan.calls;
    const bool fail =
        plan.calls == plan.fail_at || (plan.from_then_on && plan.calls > plan.fail_at);
    if (fail) plan.fired = true;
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

// Takes the return and argument types from the member pointer, so one template fits every
// signature in the table.
template <class R, class... A, R (*Syscalls::*Entry)(A...), Failure How>
struct Faulty<Entry, How> {
    static R call(A... arguments) {
        // Goes through the saved copy; calling through the live table would come straight back
        // here.
        if (!fault_now()) return (real.*Entry)(arguments...);
        if constexpr (How == Failure::kReleaseAnyway) (real.*Entry)(arguments...);
        // Set after the real release, which could itself change errno.
        errno = plan.errno_value;
        // mmap reports failure with MAP_FAILED, which is not null, so the pointer branch below
        // would look like success to its caller.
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
void wrap(Syscalls& table) {
    table.*Entry = &Faulty<Entry, How>::call;
}

void wrap_all(Syscalls& table) {
    wrap<&Syscalls::open>(table);
    wrap<&Syscalls::close, Failure::kReleaseAnyway>(table);
    wrap<&Syscalls::read>(table);
    wrap<&Syscalls::write>(table);
    wrap<&Syscalls::lseek>(table);
    wrap<&Syscalls::fstat>(table);
    wrap<&Syscalls::stat>(table);
    wrap<&Syscalls::ftruncate>(table);
    wrap<&Syscalls::fcntl_lock>(table);
    wrap<&Syscalls::unlink>(table);
    wrap<&Syscalls::rename>(table);
    wrap<&Syscalls::getcwd>(table);
    wrap<&Syscalls::readlink>(table);
    wrap<&Syscalls::opendir>(table);
    wrap<&Syscalls::readdir>(table);
    wrap<&Syscalls::closedir, Failure::kReleaseAnyway>(table);
    wrap<&Syscalls::shm_open>(table);
    wrap<&Syscalls::shm_unlink>(table);
    wrap<&Syscalls::mmap, Failure::kAnswerMapFailed>(table);
    wrap<&Syscalls::munmap, Failure::kReleaseAnyway>(table);
    wrap<&Syscalls::lstat>(table);
    wrap<&Syscalls::mkdir>(table);
    wrap<&Syscalls::poll>(table);
    wrap<&Syscalls::pidfd_open>(table);
    wrap<&Syscalls::kill>(table);
    wrap<&Syscalls::socket>(table);
    wrap<&Syscalls::bind>(table);
    wrap<&Syscalls::setsockopt>(table);
    wrap<&Syscalls::sendmsg>(table);
}

}  // namespace

FaultLoop::FaultLoop(int errno_value) {
    plan = Plan{};
    plan.errno_value = errno_value;
    // Saved once here, before any wrapping, so the copy never holds a wrapper.
    real = syscalls();
}

FaultLoop::~FaultLoop() {
    plan = Plan{};
    restore_syscalls();
}

bool FaultLoop::arm(int fail_at, Persistence persistence) {
    // Stays set until a new FaultLoop is made, which is what ends the caller's loop.
    if (plan.done) return false;
    plan.fail_at = fail_at;
    plan.from_then_on = persistence == kFromThenOn;
    plan.calls = 0;
    plan.fired = false;
    // Needed on every round, because disarm has put the saved table back.
    wrap_all(syscalls());
    return true;
}

bool FaultLoop::disarm() {
    syscalls() = real;
    plan.fail_at = 0;
    // If a scenario makes five calls, the run armed at 6 never fires; this marks the loop done and
    // the next arm returns false.
    plan.done = !plan.fired;
    return plan.fired;
}

}  // namespace platform::testing
