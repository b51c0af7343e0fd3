// The store's file system: SQLite's unix VFS with its system calls and its sleeps taken from the
// platform's call table, so the store reaches the operating system only through the platform, as
// the rest of the system does; a test that swaps or fails the table's entries reaches the store's
// file I/O, locks, mappings and lock waits too.
//
// SQLite's unix VFS keeps its system calls in a table of its own (xSetSystemCall); its entries
// open, close, read, pread64, write, pwrite64, stat, fstat, lstat, ftruncate, unlink, mkdir,
// getcwd, readlink, mmap and munmap become the platform's, and fcntl too for its lock commands.
// The calls the platform has no entry for (access, fchmod, fchown, geteuid, rmdir, mremap,
// getpagesize, fsync) and fcntl's other commands stay SQLite's own. A VFS of its own, a copy of
// the unix VFS, sleeps through platform::sleep_ms, so a lock wait is a series of the platform's
// sleeps.
#pragma once

namespace dblib {

// The name of that VFS, for sqlite3_open_v2; sets it up on the first call.
const char* store_vfs();

}  // namespace dblib
