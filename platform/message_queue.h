// Internal to the platform layer: the per-thread message queue behind messages.h and window.h,
// and the table of the process's queues.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/futex.h"
#include "platform/messages.h"

namespace platform::detail {

// A message sent from another thread, living on the sender's stack until it is answered.
struct SentMessage {
    Message message;
    std::intptr_t result = 0;
    std::uint32_t state = 0;  // futex word: kWaiting, then kHandled or kRefused
    static constexpr std::uint32_t kWaiting = 0, kHandled = 1, kRefused = 2;
};

class MessageQueue {
  public:
    static constexpr std::size_t kPostLimit = 10000;

    // From any thread. post: kInvalidThreadId once the queue is closed, kNotEnoughQuota when
    // full. send: false once closed (the message is then not taken).
    Win32Error post(const Message& message);
    bool send(SentMessage& sent);

    // From the owning thread only.
    void post_quit(int exit_code);
    void handle_sent();  // runs the procedures of every waiting sent message
    std::optional<Message> next(PeekMode mode);  // after handle_sent
    bool has_input();
    Deadline next_timer_due();
    void set_timer(WindowHandle window, std::uint32_t id, std::uint32_t period_ms);
    bool kill_timer(WindowHandle window, std::uint32_t id);
    void kill_timers_of(WindowHandle window);

    // Bumped at every arrival; a waiter for input sleeps on it (futex word, this process).
    std::uint32_t* input_word() { return &input_; }

    // Refuses every waiting and later message; at the owning thread's end.
    void close();

  private:
    struct Timer {
        WindowHandle window;
        std::uint32_t id;
        std::chrono::milliseconds period;
        std::chrono::steady_clock::time_point due;
    };
    void announce();  // bumps input_ and wakes its sleepers; mutex_ not held

    std::mutex mutex_;
    std::deque<Message> posted_;
    std::deque<SentMessage*> sent_;
    std::vector<Timer> timers_;
    bool quit_ = false;
    int quit_code_ = 0;
    bool closed_ = false;
    std::uint32_t input_ = 0;
};

// The calling thread's queue, made on first use (the process's endpoint is started with the
// first queue, so other processes can post to it).
MessageQueue& current_queue();

// The calling thread's queue when it has one, else null.
MessageQueue* current_queue_if_any();

// The queue of thread `thread` of this process; null when it has none.
std::shared_ptr<MessageQueue> find_queue(ThreadId thread);

}  // namespace platform::detail
