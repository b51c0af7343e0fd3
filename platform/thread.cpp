// Threads over pthreads, and sleeping.
#include "platform/thread.h"

#include <atomic>
#include <ctime>
#include <memory>
#include <utility>

#include "platform/os_failure.h"
#include "platform/syscalls.h"

namespace platform {
namespace {

// What the starter hands to the new thread. Shared, because the starter waits on `id` and the
// new thread may still be notifying when the starter wakes.
struct StartBlock {
    ThreadFunction function;
    void* argument;
    std::atomic<ThreadId> id{0};
};

void* run_thread(void* raw) {
    std::shared_ptr<StartBlock> block(std::move(*static_cast<std::shared_ptr<StartBlock>*>(raw)));
    delete static_cast<std::shared_ptr<StartBlock>*>(raw);
    const ThreadFunction function = block->function;
    void* const argument = block->argument;
    block->id.store(current_thread_id());
    block->id.notify_one();
    block.reset();
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(function(argument)));
}

}  // namespace

Thread::Thread(Thread&& other) noexcept
    : handle_(other.handle_), id_(other.id_), joinable_(std::exchange(other.joinable_, false)) {}

Thread& Thread::operator=(Thread&& other) noexcept {
    if (this != &other) {
        if (joinable_) detach();
        handle_ = other.handle_;
        id_ = other.id_;
        joinable_ = std::exchange(other.joinable_, false);
    }
    return *this;
}

Thread::~Thread() {
    if (joinable_) detach();
}

Result<Thread> Thread::start(ThreadFunction function, void* argument) {
    auto block = std::make_shared<StartBlock>();
    block->function = function;
    block->argument = argument;
    auto* handed_over = new std::shared_ptr<StartBlock>(block);
    Thread thread;
    const int error = syscalls().pthread_create(&thread.handle_, nullptr, run_thread, handed_over);
    if (error != 0) {
        delete handed_over;
        return detail::record_errno_failure("pthread_create", "", error);
    }
    block->id.wait(0);
    thread.id_ = block->id.load();
    thread.joinable_ = true;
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
    joinable_ = false;
    const int error = syscalls().pthread_detach(handle_);
    if (error != 0) return detail::record_errno_failure("pthread_detach", "", error);
    return Win32Error::kSuccess;
}

ThreadId current_thread_id() {
    return static_cast<ThreadId>(syscalls().gettid());
}

void sleep_ms(std::uint32_t milliseconds) {
    struct timespec remaining {
        static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000
    };
    // An interrupted nanosleep leaves the time still to sleep in `remaining`; the retry sleeps
    // that.
    retry_on_eintr([&] { return syscalls().nanosleep(&remaining, &remaining); });
}

}  // namespace platform
