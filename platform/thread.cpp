// Threads over pthreads, and sleeping.
#include "platform/thread.h"

#include <atomic>
#include <ctime>
#include <memory>
#include <utility>

#include "platform/futex.h"
#include "platform/os_failure.h"
#include "platform/syscalls.h"
#include "platform/thread_state.h"

namespace platform {
namespace {

// Starts, joins and detaches threads over pthreads, and sleeps. Thread::start and the new thread
// share a ThreadState: start fills in the function and argument, and run_thread publishes the id
// that start waits for, runs the function, then marks the state as ended and wakes the waiters.
// Both sides hold a shared_ptr, so the state survives whichever lets go first. The exit code
// travels separately, through the pthread return value that join reads.
void* run_thread(void* raw) {
    std::shared_ptr<detail::ThreadState> state(
        std::move(*static_cast<std::shared_ptr<detail::ThreadState>*>(raw)));
    delete static_cast<std::shared_ptr<detail::ThreadState>*>(raw);
    state->id.store(current_thread_id());
    state->id.notify_one();
    const std::uint32_t exit_code = state->function(state->argument);
    // The store must come before the wake: a waiter woken earlier could still read 0 and go back
    // to sleep.
    std::atomic_ref<std::uint32_t>(state->ended).store(1);
    detail::futex_wake_all(&state->ended, false);
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(exit_code));
}

}  // namespace

Thread::Thread(Thread&& other) noexcept
    : handle_(other.handle_),
      id_(other.id_),
      joinable_(std::exchange(other.joinable_, false)),
      state_(std::move(other.state_)) {}

Thread& Thread::operator=(Thread&& other) noexcept {
    if (this != &other) {
        // Without this the thread held so far would be neither joined nor detached once its handle
        // is overwritten.
        if (joinable_) detach();
        handle_ = other.handle_;
        id_ = other.id_;
        joinable_ = std::exchange(other.joinable_, false);
        state_ = std::move(other.state_);
    }
    return *this;
}

Thread::~Thread() {
    if (joinable_) detach();
}

Result<Thread> Thread::start(ThreadFunction function, void* argument) {
    auto state = std::make_shared<detail::ThreadState>();
    state->function = function;
    state->argument = argument;
    // pthread_create passes a single raw pointer, so the new thread's share travels in a
    // heap-allocated shared_ptr. run_thread deletes it; if the creation fails, no thread runs and
    // start deletes it.
    auto* handed_over = new std::shared_ptr<detail::ThreadState>(state);
    Thread thread;
    const int error = syscalls().pthread_create(&thread.handle_, nullptr, run_thread, handed_over);
    if (error != 0) {
        delete handed_over;
        return detail::record_errno_failure("pthread_create", "", error);
    }
    // Blocks while the id is 0, that is, until run_thread has stored the kernel's thread id.
    state->id.wait(0);
    thread.id_ = state->id.load();
    thread.joinable_ = true;
    thread.state_ = std::move(state);
    return thread;
}

Result<std::uint32_t> Thread::join() {
    if (!joinable_) {
        return detail::record_failure("pthread_join", "", Win32Error::kInvalidHandle,
                                      "not joinable");
    }
    void* exit_code = nullptr;
    const int error = syscalls().pthread_join(handle_, &exit_code);
    if (error != 0) return detail::record_errno_failure("pthread_join", "", error);
    joinable_ = false;
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(exit_code));
}

Win32Error Thread::detach() {
    if (!joinable_) {
        return detail::record_failure("pthread_detach", "", Win32Error::kInvalidHandle,
                                      "not joinable");
    }
    // Cleared before the call, so a failed detach is not tried again by the destructor; join, in
    // contrast, stays joinable on failure.
    joinable_ = false;
    const int error = syscalls().pthread_detach(handle_);
    if (error != 0) return detail::record_errno_failure("pthread_detach", "", error);
    return Win32Error::kSuccess;
}

ThreadId current_thread_id() {
    return static_cast<ThreadId>(syscalls().gettid());
}

void sleep_ms(std::uint32_t milliseconds) {
    // Split so that the nanoseconds stay below one second: 2500 ms becomes 2 s and 500000000 ns.
    struct timespec remaining {
        static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000
    };
    // An interrupted nanosleep leaves the time still to sleep in `remaining`; the retry sleeps
    // that.
    retry_on_eintr([&] { return syscalls().nanosleep(&remaining, &remaining); });
}

}  // namespace platform
