// The real entries of the system-call table, and the table itself.
#include "platform/syscalls.h"

#include <dlfcn.h>
#include <linux/futex.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {

// Fills a table of function pointers with the real system and C library calls and hands out one
// live copy of it by reference. A caller looks its entry up at the moment of the call, so an
// overwritten entry takes effect at the next use, and restoring assigns a freshly built table over
// the same object. Functions whose type matches the entry are stored directly; the others go
// through lambdas without captures, which convert to plain pointers.
Syscalls real_syscalls() {
    Syscalls table{};
    // The C function is variadic, so its address does not fit the entry's type; the mode is
    // ignored unless the flags create a file.
    table.open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); };
    table.close = ::close;
    table.read = ::read;
    table.write = ::write;
    table.pread = ::pread;
    table.pwrite = ::pwrite;
    table.lseek = ::lseek;
    table.fstat = ::fstat;
    table.stat = ::stat;
    table.lstat = ::lstat;
    table.ftruncate = ::ftruncate;
    table.fcntl_lock = [](int fd, int command, struct flock* range) {
        return ::fcntl(fd, command, range);
    };
    table.unlink = ::unlink;
    table.rename = [](const char* from, const char* to, unsigned flags) {
        return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
    };
    table.mkdir = ::mkdir;
    table.getcwd = ::getcwd;
    table.chdir = ::chdir;
    table.readlink = ::readlink;
    table.opendir = ::opendir;
    table.readdir = ::readdir;
    table.closedir = ::closedir;
    table.shm_open = ::shm_open;
    table.shm_unlink = ::shm_unlink;
    table.mmap = ::mmap;
    table.munmap = ::munmap;
    table.dlopen = ::dlopen;
    table.dlsym = ::dlsym;
    table.dlclose = ::dlclose;
    table.dlerror = ::dlerror;
    // RTLD_DL_LINKMAP makes dladdr1 store the library's link map through the last pointer.
    table.dladdr_linkmap = [](const void* address, Dl_info* info, void** link_map) {
        return ::dladdr1(address, info, link_map, RTLD_DL_LINKMAP);
    };
    table.pthread_create = ::pthread_create;
    table.pthread_join = ::pthread_join;
    table.pthread_detach = ::pthread_detach;
    table.nanosleep = ::nanosleep;
    table.gettid = ::gettid;
    table.clock_gettime = ::clock_gettime;
    table.tzset = ::tzset;
    table.localtime_r = ::localtime_r;
    // The second word and the last value are fixed at null and 0, so operations that need them
    // cannot go through this entry.
    table.futex = [](std::uint32_t* word, int operation, std::uint32_t value,
                     const struct timespec* timeout) {
        return ::syscall(SYS_futex, word, operation, value, timeout, nullptr, 0);
    };
    // The deadline is an absolute CLOCK_MONOTONIC time, not a duration.
    table.futex_waitv = [](struct futex_waitv* waiters, unsigned count,
                           const struct timespec* deadline) {
        return ::syscall(SYS_futex_waitv, waiters, count, 0, deadline, CLOCK_MONOTONIC);
    };
    table.poll = ::poll;
    table.posix_spawn = ::posix_spawn;
    table.pidfd_open = [](pid_t pid, unsigned flags) {
        return static_cast<int>(::syscall(SYS_pidfd_open, pid, flags));
    };
    table.waitid = ::waitid;
    table.kill = ::kill;
    table.pidfd_send_signal = [](int pidfd, int signal) {
        return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
    };
    table.getpid = ::getpid;
    table.getppid = ::getppid;
    table.socket = ::socket;
    table.bind = ::bind;
    table.setsockopt = ::setsockopt;
    table.sendmsg = ::sendmsg;
    table.recvmsg = ::recvmsg;
    table.getuid = ::getuid;
    table.getenv = ::getenv;
    table.exit = ::exit;
    return table;
}

}  // namespace

Syscalls& syscalls() {
    // Built once, on the first call, even when threads race to it.
    static Syscalls table = real_syscalls();
    return table;
}

void restore_syscalls() {
    syscalls() = real_syscalls();
}

}  // namespace platform
