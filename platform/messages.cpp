// Getting, peeking and posting messages, the quit request, timers and registered names.
#include "platform/messages.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <string>

#include "platform/case_blind.h"
#include "platform/message_endpoint.h"
#include "platform/message_queue.h"
#include "platform/os_failure.h"
#include "platform/runtime_directory.h"
#include "platform/syscalls.h"
#include "platform/window_table.h"

namespace platform {
namespace {

// Retrieval, posting and timers work on per-thread queues: get_message and peek_message first run
// the messages sent by other threads, then take what the queue holds, and only then ask the paint
// source for a kPaint. A post goes straight into a queue of this process or, for a thread of
// another process, through post_to_process. Registered names are agreed between processes through
// a locked file in which a name's line number gives its id, with a map in memory in front of it;
// lines may therefore be appended but not removed or reordered.
constexpr std::uint32_t kRegisteredCount = 0x4000;

// The registered names, one a line in registration order: line i has id 0xC000 + i.
constexpr const char* kRegisteredFile = "/registered-messages";

// Closes a descriptor (and with it the lock on the file) at the end of a scope.
struct DescriptorCloser {
    int fd;
    ~DescriptorCloser() { syscalls().close(fd); }
};

// Reads the whole file from its start.
Result<std::string> read_all(int fd, const std::string& path) {
    std::string content;
    char buffer[4096];
    if (syscalls().lseek(fd, 0, SEEK_SET) < 0)
        return detail::record_errno_failure("lseek", path, errno);
    // One read may return less than the buffer holds, so only a read of 0 bytes counts as the end
    // of the file.
    for (;;) {
        const ssize_t got =
            retry_on_eintr([&] { return syscalls().read(fd, buffer, sizeof buffer); });
        if (got < 0) return detail::record_errno_failure("read", path, errno);
        if (got == 0) return content;
        content.append(buffer, static_cast<std::size_t>(got));
    }
}

// Finds or appends `name` in the file under an exclusive lock; its line's index.
Result<std::uint32_t> registered_index(const std::string& path, std::string_view name) {
    const int fd = retry_on_eintr(
        [&] { return syscalls().open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); });
    if (fd < 0) return detail::record_errno_failure("open", path, errno);
    const DescriptorCloser closer{fd};
    // Zeroed, l_start and l_len cover the file from its first byte to its end however far it
    // grows, and l_pid is 0 as F_OFD_SETLKW demands.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    // The lock belongs to this open file description, so it also holds off another thread that
    // opened the file for itself. It is taken before the read: otherwise two callers could both
    // miss a name and both append it.
    if (retry_on_eintr([&] { return syscalls().fcntl_lock(fd, F_OFD_SETLKW, &whole); }) != 0) {
        return detail::record_errno_failure("fcntl", path, errno);
    }
    auto content = read_all(fd, path);
    if (!content) return content.error();
    std::uint32_t index = 0;
    std::size_t start = 0;
    // Counts finished lines only. When no line matches, `index` is their number and `start` lies
    // just after the last line break.
    for (std::size_t end; (end = content->find('\n', start)) != std::string::npos;
         start = end + 1, ++index) {
        if (equal_case_blind(std::string_view(*content).substr(start, end - start), name)) {
            return index;
        }
    }
    // A line cut short by a writer that died is ended here, and costs one id.
    const bool cut = start < content->size();
    // A cut line keeps the index it stands on, so the new name takes the one after. With "Foo\nBa"
    // in the file, `index` is 1 and `cut` is true: adding Baz appends "\nBaz\n" and returns 2,
    // which becomes id 0xC002. The last index given is 0x3FFF, id 0xFFFF.
    if (index + (cut ? 1 : 0) >= kRegisteredCount) {
        return detail::record_failure("register", path, Win32Error::kNoMoreItems,
                                      "every registered id is taken");
    }
    std::string line = cut ? "\n" : "";
    if (cut) ++index;
    line.append(name);
    line += '\n';
    if (syscalls().lseek(fd, 0, SEEK_END) < 0)
        return detail::record_errno_failure("lseek", path, errno);
    const ssize_t written =
        retry_on_eintr([&] { return syscalls().write(fd, line.data(), line.size()); });
    // A short write sets no errno, so it is reported as ENOSPC. What it left behind is a cut line,
    // which the next registration of a new name ends.
    if (written != static_cast<ssize_t>(line.size())) {
        return detail::record_errno_failure("write", path, written < 0 ? errno : ENOSPC);
    }
    return index;
}

}  // namespace

namespace {

std::atomic<PaintSource> paint_source{nullptr};

// A kPaint for a window of the calling thread that needs one; false when none does.
bool made_paint_message(Message& out) {
    // Loaded once, so that the pointer tested is the pointer called.
    const PaintSource source = paint_source.load();
    const WindowHandle window = source != nullptr ? source() : 0;
    if (window == 0) return false;
    // Nothing is queued or removed for a kPaint, so it is made again at each look for as long as
    // the source names a window.
    out = Message{window, message::kPaint, 0, 0};
    return true;
}

}  // namespace

void set_paint_source(PaintSource source) {
    paint_source.store(source);
}

bool get_message(Message& out) {
    detail::MessageQueue& queue = detail::current_queue();
    for (;;) {
        // Read before the queue is looked at: a message arriving after this changes the word, and
        // the wait below then returns at once. Read any later, an arrival between the look and the
        // wait could be slept through.
        const std::uint32_t seen = std::atomic_ref<std::uint32_t>(*queue.input_word()).load();
        queue.handle_sent();
        if (auto next = queue.next(PeekMode::kRemove)) {
            out = *next;
            return next->id != message::kQuit;
        }
        if (made_paint_message(out)) return true;
        const detail::FutexWord input[] = {{queue.input_word(), seen, false}};
        // Ends at an arrival or when the next timer is due. The cause doesn't matter, since the
        // loop looks at everything again.
        detail::futex_wait_any(input, queue.next_timer_due());
    }
}

bool peek_message(Message& out, PeekMode mode) {
    detail::MessageQueue& queue = detail::current_queue();
    queue.handle_sent();
    auto next = queue.next(mode);
    if (next) out = *next;
    // The quit request counts as a message here and gives true, unlike in get_message, so a
    // peeking loop has to check for kQuit itself.
    return next.has_value() || made_paint_message(out);
}

Win32Error post_thread_message(ThreadId thread, std::uint32_t id, std::uintptr_t wparam,
                               std::intptr_t lparam) {
    const Message message{0, id, wparam, lparam};
    // The shared pointer keeps the queue alive during the post even if its thread ends meanwhile;
    // a queue closed by then answers kInvalidThreadId.
    if (auto queue = detail::find_queue(thread)) return queue->post(message);
    const ProcessId process = detail::process_of_thread(thread);
    if (process == 0 || process == current_process_id()) {
        return detail::record_failure("post", std::to_string(thread), Win32Error::kInvalidThreadId,
                                      "no queue for this thread");
    }
    return detail::post_to_process(process, detail::PostTarget::kThread, thread, message);
}

void post_quit_message(int exit_code) {
    detail::current_queue().post_quit(exit_code);
}

Result<std::uint32_t> register_message(std::string_view name) {
    // A line break inside a name would make two lines of it and shift the ids of the names after
    // it.
    if (name.empty() || name.find_first_of("\r\n") != std::string_view::npos) {
        return detail::record_failure("register", std::string(name), Win32Error::kInvalidParameter,
                                      "not a message name");
    }
    auto directory = runtime_directory();
    if (!directory) return directory.error();
    const std::string path = *directory + kRegisteredFile;
    std::string key = path + '\n';
    // Lowered, so that "Foo" and "FOO" share one entry, as they share one line in the file.
    for (const char c : name) key += ascii_lower(c);

    static std::mutex mutex;
    static std::map<std::string, std::uint32_t> known;  // ids looked up before, per file
    const std::lock_guard lock(mutex);
    if (const auto found = known.find(key); found != known.end()) return found->second;
    auto index = registered_index(path, name);
    // A failure is not remembered, so the next call tries the file again.
    if (!index) return index.error();
    const std::uint32_t id = message::kFirstRegistered + *index;
    known.emplace(std::move(key), id);
    return id;
}

Win32Error set_timer(WindowHandle window, std::uint32_t id, std::uint32_t period_ms) {
    // The timer goes into the calling thread's queue, so a window of another thread is refused;
    // window 0 needs no owner.
    if (window != 0 && detail::owner_of_window(window) != current_thread_id()) {
        return detail::record_failure("set_timer", std::to_string(window),
                                      Win32Error::kInvalidWindowHandle,
                                      "not a window of this thread");
    }
    detail::current_queue().set_timer(window, id, period_ms);
    return Win32Error::kSuccess;
}

Win32Error kill_timer(WindowHandle window, std::uint32_t id) {
    // Only the calling thread's queue is searched, so another thread's timer is reported as
    // missing.
    if (!detail::current_queue().kill_timer(window, id)) {
        return detail::record_failure("kill_timer", std::to_string(id),
                                      Win32Error::kInvalidParameter, "no such timer");
    }
    return Win32Error::kSuccess;
}

}  // namespace platform
