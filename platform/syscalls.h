// The table of every POSIX call the platform layer makes, and of the C library's getenv and exit,
// and the EINTR retry helper.
//
// The layer never calls the operating system directly: it calls syscalls().<entry>. A test
// swaps one entry to inject a failure (set errno and return the failure value) and calls
// restore_syscalls() afterwards; restore_syscalls puts every entry back at once.
//
//   platform::syscalls().read = [](int, void*, std::size_t) -> ssize_t {
//       errno = EIO;
//       return -1;
//   };
//   ... expect kGenFailure ...
//   platform::restore_syscalls();
//
// The table is not synchronised: swap entries only while no other thread uses the layer.
#pragma once

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <ctime>

struct futex_waitv;

namespace platform {

struct Syscalls {
    // Files and descriptors.
    int (*open)(const char* path, int flags, mode_t mode);
    int (*close)(int fd);
    ssize_t (*read)(int fd, void* buffer, std::size_t count);
    ssize_t (*write)(int fd, const void* buffer, std::size_t count);
    ssize_t (*pread)(int fd, void* buffer, std::size_t count, off_t offset);
    ssize_t (*pwrite)(int fd, const void* buffer, std::size_t count, off_t offset);
    off_t (*lseek)(int fd, off_t offset, int whence);
    int (*fstat)(int fd, struct stat* status);
    int (*stat)(const char* path, struct stat* status);
    int (*lstat)(const char* path, struct stat* status);
    int (*ftruncate)(int fd, off_t length);
    int (*fcntl_lock)(int fd, int command, struct flock* range);  // fcntl with a lock command
    int (*unlink)(const char* path);
    int (*rename)(const char* from, const char* to, unsigned flags);  // renameat2, AT_FDCWD
    int (*mkdir)(const char* path, mode_t mode);
    char* (*getcwd)(char* buffer, std::size_t size);
    int (*chdir)(const char* path);
    ssize_t (*readlink)(const char* path, char* buffer, std::size_t size);
    // Directories.
    DIR* (*opendir)(const char* path);
    struct dirent* (*readdir)(DIR* directory);
    int (*closedir)(DIR* directory);
    // Shared memory.
    int (*shm_open)(const char* name, int flags, mode_t mode);
    int (*shm_unlink)(const char* name);
    void* (*mmap)(void* address, std::size_t length, int protection, int flags, int fd,
                  off_t offset);
    int (*munmap)(void* address, std::size_t length);
    // Shared libraries.
    void* (*dlopen)(const char* name, int flags);
    void* (*dlsym)(void* library, const char* symbol);
    int (*dlclose)(void* library);
    char* (*dlerror)();
    int (*dladdr_linkmap)(const void* address, Dl_info* info, void** link_map);  // dladdr1
    // Threads and time. The pthread entries return an error number, as pthreads do.
    int (*pthread_create)(pthread_t* thread, const pthread_attr_t* attributes,
                          void* (*start)(void*), void* argument);
    int (*pthread_join)(pthread_t thread, void** result);
    int (*pthread_detach)(pthread_t thread);
    int (*nanosleep)(const struct timespec* duration, struct timespec* remaining);
    pid_t (*gettid)();
    int (*clock_gettime)(clockid_t clock, struct timespec* time);
    // The local time zone (TZ) and the local calendar fields of a time.
    void (*tzset)();
    struct tm* (*localtime_r)(const time_t* time, struct tm* fields);
    // Sleeping on words and waking their sleepers (futex, futex_waitv with CLOCK_MONOTONIC).
    long (*futex)(std::uint32_t* word, int operation, std::uint32_t value,
                  const struct timespec* timeout);
    long (*futex_waitv)(struct futex_waitv* waiters, unsigned count,
                        const struct timespec* deadline);
    int (*poll)(struct pollfd* descriptors, nfds_t count, int timeout_ms);
    // Processes. posix_spawn returns an error number, as pthreads do.
    int (*posix_spawn)(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                       const posix_spawnattr_t* attributes, char* const arguments[],
                       char* const environment[]);
    int (*pidfd_open)(pid_t pid, unsigned flags);
    int (*kill)(pid_t pid, int signal);  // signal 0: is there such a process?
    int (*pidfd_send_signal)(int pidfd, int signal);
    pid_t (*getpid)();
    pid_t (*getppid)();
    int (*waitid)(idtype_t type, id_t id, siginfo_t* info, int options);
    // Sockets.
    int (*socket)(int domain, int type, int protocol);
    int (*bind)(int fd, const struct sockaddr* address, socklen_t length);
    int (*setsockopt)(int fd, int level, int option, const void* value, socklen_t length);
    ssize_t (*sendmsg)(int fd, const struct msghdr* message, int flags);
    ssize_t (*recvmsg)(int fd, struct msghdr* message, int flags);
    // Identity and environment. getenv answers null for a variable that is not set.
    uid_t (*getuid)();
    char* (*getenv)(const char* name);
    // Ending the program as the C library's exit does. A test that swaps it must not return
    // from its replacement (it throws, or ends the thread).
    void (*exit)(int status);
};

// The live table.
Syscalls& syscalls();

// Puts every entry of the table back to the real call.
void restore_syscalls();

// Runs `call` again for as long as it fails with EINTR; returns its last result. For calls that
// answer -1 and set errno (not close: a close that is interrupted has still released the
// descriptor, so it is never repeated).
template <class Call>
auto retry_on_eintr(Call&& call) -> decltype(call()) {
    for (;;) {
        auto result = call();
        if (!(result == -1 && errno == EINTR)) return result;
    }
}

}  // namespace platform
