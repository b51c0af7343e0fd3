// Threads (CreateThread): start one on a function and an argument, join or detach it, thread ids;
// and sleeping (Sleep).
#pragma once

#include <pthread.h>

#include <cstdint>
#include <memory>

#include "platform/error.h"

namespace platform {

class Waitable;
namespace detail {
struct ThreadState;
}

// A thread's body: takes the start argument, returns the thread's exit code.
using ThreadFunction = std::uint32_t (*)(void* argument);

// The system's number for a thread, unique among the threads alive on the machine (the kernel
// thread id), so it can name a thread of another process too.
using ThreadId = std::uint32_t;

// A started thread, or none. Move-only. Destroying a Thread that was neither joined nor
// detached detaches it: the thread runs on, as when the original closes a thread handle.
// A Thread can be waited on for its end (wait.h), joined or detached, as long as it is held.
class Thread {
  public:
    Thread() = default;
    Thread(Thread&& other) noexcept;
    Thread& operator=(Thread&& other) noexcept;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    ~Thread();

    // Starts `function(argument)` on a new thread. Returns once the thread is running and its
    // id is known.
    static Result<Thread> start(ThreadFunction function, void* argument);

    // True until join or detach.
    bool joinable() const { return joinable_; }
    ThreadId id() const { return id_; }

    // Waits for the thread to end and returns its exit code; kInvalidHandle when not joinable.
    Result<std::uint32_t> join();

    // Lets the thread run on its own; kInvalidHandle when not joinable.
    Win32Error detach();

  private:
    friend class Waitable;

    pthread_t handle_{};
    ThreadId id_ = 0;
    bool joinable_ = false;
    std::shared_ptr<detail::ThreadState> state_;  // shared with the running thread
};

// The calling thread's id.
ThreadId current_thread_id();

// Suspends the calling thread for `milliseconds` (the whole time, even when signals arrive).
void sleep_ms(std::uint32_t milliseconds);

}  // namespace platform
