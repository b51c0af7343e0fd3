// The process's endpoint for posts from other processes: its socket, its receiving thread, and
// sending posts to other processes' endpoints.
#include "platform/message_endpoint.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/endian.h"
#include "platform/message_queue.h"
#include "platform/os_failure.h"
#include "platform/runtime_directory.h"
#include "platform/syscalls.h"
#include "platform/thread.h"
#include "platform/window_directory.h"
#include "platform/window_table.h"

namespace platform::detail {
namespace {

// Receives posts from other processes on a bound datagram socket and sends posts to theirs.
// start_endpoint runs bind_endpoint once, which sweeps out dead processes' entries, binds the
// socket and starts the receiving thread; that thread checks each datagram and hands it to the
// queue of the target's thread through deliver. post_to_process packs the same 20 bytes and sends
// them from a separate, unbound socket, so sending does not depend on the process's own endpoint.
// The process-wide Endpoint holds the socket and the outcome of the start, and remove_endpoint
// takes the socket's name away again.
constexpr std::size_t kPostSize = 20;

// `fd` and `path` are filled in before the receiving thread starts, so that thread can read `fd`
// without a lock.
struct Endpoint {
    std::once_flag started;
    Win32Error outcome = Win32Error::kSuccess;
    int fd = -1;
    std::string path;  // the bound socket; empty when there is none
};

Endpoint& endpoint() {
    static auto* the_endpoint = new Endpoint;  // the receiving thread uses it to the end
    return *the_endpoint;
}

Result<sockaddr_un> socket_address(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its terminating NUL as well, so a length equal to the array's size
    // is already too long.
    if (path.size() >= sizeof address.sun_path) {
        return record_failure("bind", path, Win32Error::kFilenameExcedRange,
                              "socket path too long");
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

// Removes the sockets and window entries of processes that no longer exist.
void remove_stale_entries(const std::string& directory) {
    DIR* entries = syscalls().opendir(directory.c_str());
    if (entries == nullptr) return;
    while (const struct dirent* entry = syscalls().readdir(entries)) {
        const ProcessId process = process_of_entry(entry->d_name);
        // Signal 0 sends nothing and only tests whether the process exists. Only ESRCH proves it
        // gone; EPERM means it lives under another user, and its entry stays. The test for 0
        // matters because kill(0, ...) addresses the caller's own process group.
        if (process != 0 && syscalls().kill(static_cast<pid_t>(process), 0) != 0 &&
            errno == ESRCH) {
            syscalls().unlink((directory + "/" + entry->d_name).c_str());
        }
    }
    syscalls().closedir(entries);
}

// Hands one received post of process `sender` to its thread's queue.
void deliver(const std::uint8_t* post, ProcessId sender) {
    const auto kind = static_cast<PostTarget>(load_le32(post));
    const std::uint32_t target = load_le32(post + 4);
    // The cast to int32_t restores the sign: an lparam of -1 travels as 0xFFFFFFFF and must not
    // become 4294967295.
    const Message message{kind == PostTarget::kWindow ? target : 0, load_le32(post + 8),
                          load_le32(post + 12), static_cast<std::int32_t>(load_le32(post + 16)),
                          sender};
    ThreadId thread = 0;
    if (kind == PostTarget::kThread) thread = target;
    if (kind == PostTarget::kWindow) thread = owner_of_window(target);
    if (auto queue = thread != 0 ? find_queue(thread) : nullptr) queue->post(message);
}

// The receiving thread: reads posts for as long as the process lives, and accepts those whose
// sender the kernel reports as a process of this user.
std::uint32_t receive_posts(void*) {
    const uid_t user = syscalls().getuid();
    for (;;) {
        // One byte more than a post, so a longer datagram reads as 21 bytes and fails the size
        // check; a buffer of exactly 20 would cut it to a valid-looking post.
        std::uint8_t post[kPostSize + 1];
        iovec part{post, sizeof post};
        alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(ucred))];
        // Built afresh in every round, because recvmsg overwrites the control length with what it
        // received.
        msghdr header{};
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof control;
        const ssize_t got =
            retry_on_eintr([&] { return syscalls().recvmsg(endpoint().fd, &header, 0); });
        // Any error other than an interrupted call ends the thread.
        if (got < 0) return 1;
        const cmsghdr* credentials = CMSG_FIRSTHDR(&header);
        if (got != static_cast<ssize_t>(kPostSize) || credentials == nullptr ||
            credentials->cmsg_level != SOL_SOCKET || credentials->cmsg_type != SCM_CREDENTIALS) {
            continue;
        }
        ucred sender{};
        // Copied out because the control data need not be aligned for a ucred.
        std::memcpy(&sender, CMSG_DATA(credentials), sizeof sender);
        if (sender.uid == user) deliver(post, static_cast<ProcessId>(sender.pid));
    }
}

Win32Error bind_endpoint() {
    auto directory = runtime_directory();
    if (!directory) return directory.error();
    remove_stale_entries(*directory);
    auto bound = endpoint_path(current_process_id());
    if (!bound) return bound.error();
    const std::string& path = *bound;
    auto address = socket_address(path);
    if (!address) return address.error();
    const int fd = syscalls().socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return record_errno_failure("socket", path, errno);
    const int on = 1;
    // bind fails on a name that exists, even if nobody listens there. The sweep above cannot have
    // removed this one, as its process id is now that of a living process, this one.
    syscalls().unlink(path.c_str());  // left by an ended process that had our id
    // Credentials are switched on before the name exists, so no datagram can arrive without them.
    if (syscalls().setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 ||
        syscalls().bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        // Recorded before the close, which may change errno.
        const Win32Error error = record_errno_failure("bind", path, errno);
        syscalls().close(fd);
        return error;
    }
    // Must be set before the thread starts, since receive_posts reads the descriptor from here.
    endpoint().fd = fd;
    endpoint().path = path;
    auto receiver = Thread::start(receive_posts, nullptr);
    if (!receiver) {
        // Takes the name away, so that senders find no endpoint instead of filling a socket that
        // nobody reads.
        remove_endpoint();
        return receiver.error();
    }
    return receiver->detach();
}

// The socket every post of this process leaves from (unbound).
int sending_socket() {
    // Opened at the first post and kept for the life of the process; the initialization is safe
    // with several threads posting at once.
    static const int fd = syscalls().socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    return fd;
}

}  // namespace

Result<std::string> endpoint_path(ProcessId process) {
    auto directory = runtime_directory();
    if (!directory) return directory.error();
    return *directory + "/msg-" + std::to_string(process) + ".sock";
}

Win32Error start_endpoint() {
    // Threads that call during the first start wait for it to finish. A failed start is kept too
    // and is not tried again.
    std::call_once(endpoint().started, [] {
        endpoint().outcome = bind_endpoint();
        // Removes the socket when the process ends normally (exit_process removes it itself).
        static const struct Remover {
            ~Remover() { remove_endpoint(); }
        } remover;
    });
    return endpoint().outcome;
}

void remove_endpoint() {
    // The path is empty until the socket is bound, so a failed start unlinks nothing; the windows'
    // entries are withdrawn either way.
    if (!endpoint().path.empty()) syscalls().unlink(endpoint().path.c_str());
    unpublish_windows();
}

Win32Error post_to_process(ProcessId process, PostTarget kind, std::uint32_t target,
                           const Message& message) {
    const Win32Error missing = kind == PostTarget::kThread ? Win32Error::kInvalidThreadId
                                                           : Win32Error::kInvalidWindowHandle;
    const std::string what = std::to_string(target);
    // Checked before packing, as the casts below would silently drop the upper bits. An lparam of
    // -1 passes; 0x80000000 does not.
    if (message.wparam > 0xFFFFFFFFu || message.lparam < INT32_MIN || message.lparam > INT32_MAX) {
        return record_failure("post", what, Win32Error::kInvalidParameter,
                              "wparam or lparam wider than 32 bits for another process");
    }
    auto path = endpoint_path(process);
    if (!path) return path.error();
    auto address = socket_address(*path);
    if (!address) return address.error();
    std::uint8_t post[kPostSize];
    store_le32(post, static_cast<std::uint32_t>(kind));
    store_le32(post + 4, target);
    store_le32(post + 8, message.id);
    store_le32(post + 12, static_cast<std::uint32_t>(message.wparam));
    store_le32(post + 16, static_cast<std::uint32_t>(static_cast<std::int32_t>(message.lparam)));
    iovec part{post, sizeof post};
    msghdr header{};
    header.msg_name = &*address;
    header.msg_namelen = sizeof *address;
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    const int fd = sending_socket();
    if (fd < 0) return record_errno_failure("socket", *path, errno);
    // A post never waits for a receiver that has stopped reading: its full socket is a full
    // queue.
    if (retry_on_eintr(
            [&] { return syscalls().sendmsg(fd, &header, MSG_NOSIGNAL | MSG_DONTWAIT); }) < 0) {
        // ENOENT means there is no such name, ECONNREFUSED that the name is left but its socket is
        // closed. Both mean the target cannot be reached, so the caller gets the error for a
        // missing thread or window.
        if (errno == ENOENT || errno == ECONNREFUSED) {
            return record_failure("sendmsg", *path, missing, "the process has no endpoint");
        }
        if (errno == EAGAIN) {
            return record_failure("sendmsg", *path, Win32Error::kNotEnoughQuota,
                                  "the process's endpoint is full");
        }
        return record_errno_failure("sendmsg", *path, errno);
    }
    return Win32Error::kSuccess;
}

// Linux answers /proc/<id>/status for any thread's id, not just a process's first thread, and its
// Tgid line names the process that the thread belongs to.
ProcessId process_of_thread(ThreadId thread) {
    const std::string path = "/proc/" + std::to_string(thread) + "/status";
    const int fd =
        retry_on_eintr([&] { return syscalls().open(path.c_str(), O_RDONLY | O_CLOEXEC, 0); });
    if (fd < 0) return 0;
    char buffer[1024];
    const ssize_t got =
        retry_on_eintr([&] { return syscalls().read(fd, buffer, sizeof buffer - 1); });
    syscalls().close(fd);
    if (got <= 0) return 0;
    buffer[got] = '\0';
    // The leading newline ties the match to the start of a line. The pattern is 6 characters long,
    // so line + 6 is just past the colon, and strtoul skips the blank before the number.
    const char* line = std::strstr(buffer, "\nTgid:");
    return line != nullptr ? static_cast<ProcessId>(std::strtoul(line + 6, nullptr, 10)) : 0;
}

}  // namespace platform::detail
