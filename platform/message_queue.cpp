// The per-thread message queues and the table of the process's queues.
#include "platform/message_queue.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>

#include "platform/message_endpoint.h"
#include "platform/os_failure.h"
#include "platform/window.h"
#include "platform/window_table.h"

namespace platform::detail {
namespace {

using Clock = std::chrono::steady_clock;

// Finds a queue by its thread's id. current_queue adds the entry at a thread's first use and
// QueueHolder removes it at the thread's end; find_queue serves the other threads and the
// receiving thread of the endpoint. `mutex` guards only the map, while each queue has a lock of
// its own.
struct QueueTable {
    std::mutex mutex;
    std::unordered_map<ThreadId, std::shared_ptr<MessageQueue>> queues;
};

// Never destroyed: threads may still end (and leave the table) while statics are destroyed.
QueueTable& queue_table() {
    static auto* table = new QueueTable;
    return *table;
}

// The calling thread's queue; at the thread's end it leaves the table, refuses what waits and
// takes the thread's windows with it.
struct QueueHolder {
    std::shared_ptr<MessageQueue> queue;
    // The queue leaves the table first, so no new lookup finds it. A thread that already holds the
    // pointer may still call it, and close() makes those calls fail and releases the senders that
    // wait.
    ~QueueHolder() {
        if (!queue) return;
        const ThreadId thread = current_thread_id();
        {
            const std::lock_guard lock(queue_table().mutex);
            queue_table().queues.erase(thread);
        }
        queue->close();
        forget_windows_of(thread);
    }
};
thread_local QueueHolder this_thread_queue;

// Answers a sent message and wakes its sender, whose record may vanish right after the store.
void answer(SentMessage& sent, std::uint32_t state) {
    std::atomic_ref<std::uint32_t>(sent.state).store(state);
    futex_wake_all(&sent.state, false);
}

}  // namespace

// The count changes before the wake, so a thread about to sleep on the old value notices the
// difference and does not miss the input.
void MessageQueue::announce() {
    std::atomic_ref<std::uint32_t>(input_).fetch_add(1);
    futex_wake_all(&input_, false);
}

// closed_ is tested under the lock that close() sets it under, so nothing enters a closed queue.
// The wake comes after the unlock, so the woken thread does not run straight into a held lock.
Win32Error MessageQueue::post(const Message& message) {
    {
        const std::lock_guard lock(mutex_);
        if (closed_) {
            return record_failure("post", "", Win32Error::kInvalidThreadId, "thread has ended");
        }
        if (posted_.size() >= kPostLimit) {
            return record_failure("post", "", Win32Error::kNotEnoughQuota, "queue is full");
        }
        posted_.push_back(message);
    }
    announce();
    return Win32Error::kSuccess;
}

// Queues the pointer, not a copy: the record must stay alive until its state is answered. After
// false it was not queued, and no answer will come.
bool MessageQueue::send(SentMessage& sent) {
    {
        const std::lock_guard lock(mutex_);
        if (closed_) return false;
        sent_.push_back(&sent);
    }
    announce();
    return true;
}

// Quitting is a flag, not a queued message: it takes no room under kPostLimit, and a second call
// before it is read just replaces the code.
void MessageQueue::post_quit(int exit_code) {
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
        quit_code_ = exit_code;
    }
    announce();
}

void MessageQueue::handle_sent() {
    for (;;) {
        SentMessage* sent = nullptr;
        {
            const std::lock_guard lock(mutex_);
            if (sent_.empty()) return;
            sent = sent_.front();
            // Taken off before the dispatch, so a nested call from the window procedure does not
            // handle it again. The lock is free meanwhile, and the procedure can use this queue.
            sent_.pop_front();
        }
        // The result must be stored before answer() sets the state, because the sender may read
        // it, and drop the record, as soon as the state changes.
        sent->result = dispatch_message(sent->message);
        answer(*sent, SentMessage::kHandled);
    }
}

// Posted messages come first, then the quit, then timers, so a quit is seen only after everything
// posted has been removed. Sent messages are not returned here; handle_sent runs them.
std::optional<Message> MessageQueue::next(PeekMode mode) {
    const std::lock_guard lock(mutex_);
    if (!posted_.empty()) {
        const Message message = posted_.front();
        if (mode == PeekMode::kRemove) posted_.pop_front();
        return message;
    }
    if (quit_) {
        if (mode == PeekMode::kRemove) quit_ = false;
        return Message{0, message::kQuit, static_cast<std::uintptr_t>(quit_code_), 0};
    }
    const auto now = Clock::now();
    for (Timer& timer : timers_) {
        if (timer.due > now) continue;
        // Counted from now, not from the missed time, so late ticks merge: a 100 ms timer due at
        // 1000 and read at 1350 gives one message and is next due at 1450.
        if (mode == PeekMode::kRemove) timer.due = now + timer.period;
        return Message{timer.window, message::kTimer, timer.id, 0};
    }
    return std::nullopt;
}

bool MessageQueue::has_input() {
    const std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    return !posted_.empty() || !sent_.empty() || quit_ ||
           std::any_of(timers_.begin(), timers_.end(),
                       [&](const Timer& timer) { return timer.due <= now; });
}

// Empty when there are no timers; the time lies in the past when a timer is overdue.
Deadline MessageQueue::next_timer_due() {
    const std::lock_guard lock(mutex_);
    Deadline due;
    for (const Timer& timer : timers_) {
        if (!due || timer.due < *due) due = timer.due;
    }
    return due;
}

void MessageQueue::set_timer(WindowHandle window, std::uint32_t id, std::uint32_t period_ms) {
    // A period of 0 becomes 1 ms; otherwise the timer would be due again the moment it was read.
    const std::chrono::milliseconds period(std::max<std::uint32_t>(period_ms, 1));
    {
        const std::lock_guard lock(mutex_);
        const Timer timer{window, id, period, Clock::now() + period};
        auto same = std::find_if(timers_.begin(), timers_.end(),
                                 [&](const Timer& t) { return t.window == window && t.id == id; });
        // Window and id together name a timer, so setting it again replaces the period and
        // restarts the countdown.
        if (same != timers_.end()) {
            *same = timer;
        } else {
            timers_.push_back(timer);
        }
    }
    announce();  // a waiter recomputes how long it may sleep
}

bool MessageQueue::kill_timer(WindowHandle window, std::uint32_t id) {
    const std::lock_guard lock(mutex_);
    return std::erase_if(timers_,
                         [&](const Timer& t) { return t.window == window && t.id == id; }) != 0;
}

void MessageQueue::kill_timers_of(WindowHandle window) {
    const std::lock_guard lock(mutex_);
    std::erase_if(timers_, [&](const Timer& t) { return t.window == window; });
}

void MessageQueue::close() {
    std::deque<SentMessage*> refused;
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        // Closing and taking the waiting sends happen under one lock, so each send is either in
        // `refused` or turned away by send(). The senders are answered after the unlock.
        refused.swap(sent_);
        posted_.clear();
    }
    for (SentMessage* sent : refused) answer(*sent, SentMessage::kRefused);
}

// The queue enters the table before the endpoint starts, so posts arriving at once find it. The
// table's lock is released first, because the receiving thread needs it for its lookups.
MessageQueue& current_queue() {
    if (!this_thread_queue.queue) {
        this_thread_queue.queue = std::make_shared<MessageQueue>();
        {
            const std::lock_guard lock(queue_table().mutex);
            queue_table().queues[current_thread_id()] = this_thread_queue.queue;
        }
        // Without an endpoint the queue still serves this process; posts from others then
        // fail on their side.
        start_endpoint();
    }
    return *this_thread_queue.queue;
}

// Null for a thread that has not used a queue yet; unlike current_queue it creates nothing.
MessageQueue* current_queue_if_any() {
    return this_thread_queue.queue.get();
}

// The shared pointer keeps the queue alive for the caller even if its thread ends meanwhile; a
// post then fails with kInvalidThreadId.
std::shared_ptr<MessageQueue> find_queue(ThreadId thread) {
    const std::lock_guard lock(queue_table().mutex);
    const auto found = queue_table().queues.find(thread);
    return found == queue_table().queues.end() ? nullptr : found->second;
}

}  // namespace platform::detail
