// SQLite's unix VFS over the platform's call table.
#include "standins/dblib/store_vfs.h"

#include <fcntl.h>
#include <sqlite3.h>

#include <cstdarg>
#include <mutex>

#include "platform/syscalls.h"
#include "platform/thread.h"

namespace dblib {
namespace {

using platform::syscalls;

// Sends the file operations of SQLite's unix VFS through the platform's call table and registers a
// VFS under this name. The first request for the name runs the setup once: it saves SQLite's own
// fcntl, replaces entries of the unix VFS's system call table with the forwarding functions below,
// and registers a copy of that VFS with its own sleep. Later file work passes from SQLite through
// a forwarder to whatever table the platform returns at that moment, since each forwarder asks for
// it per call. A connection has to name this VFS when it opens.
constexpr const char* kStoreVfs = "quill-store";

using Fcntl = int (*)(int fd, int command, ...);
// Null until the setup stores it, which happens before store_fcntl can be reached through SQLite.
Fcntl sqlite_fcntl = nullptr;  // SQLite's own, for the commands that are not locks

// The entries, with the types SQLite calls them by (os_unix.c's aSyscall).
int store_open(const char* path, int flags, int mode) {
    // SQLite calls this entry with an int mode, so the signature takes one and narrows it here.
    return syscalls().open(path, flags, static_cast<mode_t>(mode));
}
int store_close(int fd) {
    return syscalls().close(fd);
}
ssize_t store_read(int fd, void* buffer, size_t count) {
    return syscalls().read(fd, buffer, count);
}
ssize_t store_pread(int fd, void* buffer, size_t count, off_t offset) {
    return syscalls().pread(fd, buffer, count, offset);
}
ssize_t store_write(int fd, const void* buffer, size_t count) {
    return syscalls().write(fd, buffer, count);
}
ssize_t store_pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    return syscalls().pwrite(fd, buffer, count, offset);
}
int store_stat(const char* path, struct stat* status) {
    return syscalls().stat(path, status);
}
int store_fstat(int fd, struct stat* status) {
    return syscalls().fstat(fd, status);
}
int store_lstat(const char* path, struct stat* status) {
    return syscalls().lstat(path, status);
}
int store_ftruncate(int fd, off_t length) {
    return syscalls().ftruncate(fd, length);
}
int store_unlink(const char* path) {
    return syscalls().unlink(path);
}
int store_mkdir(const char* path, mode_t mode) {
    return syscalls().mkdir(path, mode);
}
char* store_getcwd(char* buffer, size_t size) {
    return syscalls().getcwd(buffer, size);
}
ssize_t store_readlink(const char* path, char* buffer, size_t size) {
    return syscalls().readlink(path, buffer, size);
}
void* store_mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
    return syscalls().mmap(address, length, protection, flags, fd, offset);
}
int store_munmap(void* address, size_t length) {
    return syscalls().munmap(address, length);
}

// fcntl carries one argument after the command: a struct flock* for the lock commands, which
// go to the platform, an integer for the others (FD_CLOEXEC and the like), which stay SQLite's.
int store_fcntl(int fd, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    switch (command) {
        case F_GETLK:
        case F_SETLK:
        case F_SETLKW:
        case F_OFD_GETLK:
        case F_OFD_SETLK:
        case F_OFD_SETLKW:
            // The three classic commands and the three open file description commands all take a
            // struct flock*, which makes this cast valid.
            return syscalls().fcntl_lock(fd, command, static_cast<struct flock*>(argument));
        default:
            return sqlite_fcntl(fd, command, argument);
    }
}

// The VFS's sleep (microseconds asked, microseconds slept), in whole milliseconds.
int store_sleep(sqlite3_vfs*, int microseconds) {
    // Rounding up keeps a short wait from becoming none: 1 microsecond sleeps 1 ms, 1000 also 1
    // ms, and 1001 sleeps 2 ms. The value returned is the time asked for, not the rounded one.
    platform::sleep_ms(static_cast<std::uint32_t>((microseconds + 999) / 1000));
    return microseconds;
}

template <class Function>
void route_to_platform(sqlite3_vfs* unix_vfs, const char* name, Function function) {
    // The cast removes the function's type and SQLite calls it back through the type it expects
    // for that entry, so the compiler cannot catch a wrong signature; each forwarder must match
    // its entry.
    unix_vfs->xSetSystemCall(unix_vfs, name, reinterpret_cast<sqlite3_syscall_ptr>(function));
}

void set_up_store_vfs() {
    sqlite3_vfs* unix_vfs = sqlite3_vfs_find("unix");
    // This has to come before fcntl is replaced below. Read afterwards, the entry would be
    // store_fcntl itself, and its default branch would call itself without end.
    sqlite_fcntl = reinterpret_cast<Fcntl>(unix_vfs->xGetSystemCall(unix_vfs, "fcntl"));
    // SQLite's unix VFSes share one call table, so these replacements also reach connections
    // opened through plain "unix".
    route_to_platform(unix_vfs, "open", store_open);
    route_to_platform(unix_vfs, "close", store_close);
    route_to_platform(unix_vfs, "read", store_read);
    route_to_platform(unix_vfs, "pread64", store_pread);
    route_to_platform(unix_vfs, "write", store_write);
    route_to_platform(unix_vfs, "pwrite64", store_pwrite);
    route_to_platform(unix_vfs, "stat", store_stat);
    route_to_platform(unix_vfs, "fstat", store_fstat);
    route_to_platform(unix_vfs, "lstat", store_lstat);
    route_to_platform(unix_vfs, "ftruncate", store_ftruncate);
    route_to_platform(unix_vfs, "fcntl", store_fcntl);
    route_to_platform(unix_vfs, "unlink", store_unlink);
    route_to_platform(unix_vfs, "mkdir", store_mkdir);
    route_to_platform(unix_vfs, "getcwd", store_getcwd);
    route_to_platform(unix_vfs, "readlink", store_readlink);
    route_to_platform(unix_vfs, "mmap", store_mmap);
    route_to_platform(unix_vfs, "munmap", store_munmap);
    // SQLite keeps the pointer it is given at registration, so the copy must be static. Working on
    // a copy leaves the name and sleep of "unix" as they were.
    static sqlite3_vfs vfs = *unix_vfs;
    vfs.zName = kStoreVfs;
    vfs.xSleep = store_sleep;
    // The 0 keeps the process's default VFS unchanged.
    sqlite3_vfs_register(&vfs, 0);
}

}  // namespace

const char* store_vfs() {
    static std::once_flag once;
    // Threads that arrive during the first call wait here, so none gets the name before the VFS is
    // registered.
    std::call_once(once, set_up_store_vfs);
    return kStoreVfs;
}

}  // namespace dblib
