// Byte-range locks on an open File (LockFile / UnlockFile), and locking with bounded retries.
//
// The locks are open-file-description locks (F_OFD_SETLK): they belong to one File, so two
// Files open on the same file exclude each other whether they are in two processes or in two
// threads of one process, and closing the File releases its locks. Ranges may lie beyond the
// end of the file; the callers lock at offset 1000000 as a mutex that no data shares.
//
// Differences from the original, both harmless for callers that lock to exclude each other:
// - A File opened for reading only takes a shared lock (POSIX allows an exclusive lock only
//   on a descriptor open for writing): read-only holders do not exclude each other, but a
//   read-only holder and a read-write holder of overlapping ranges do.
// - Locking a range the same File already holds succeeds, and unlocking a range it does not
//   hold succeeds (the original refuses both).
#pragma once

#include <cstdint>

#include "platform/error.h"
#include "platform/file.h"

namespace platform {

// Locks `length` bytes at `offset` without waiting. kLockViolation when another File holds an
// overlapping range; kInvalidParameter for a zero length or a range past 2^63 - 1;
// kInvalidHandle when the file is not open.
Win32Error try_lock_range(const File& file, std::uint64_t offset, std::uint64_t length);

// Releases the range; errors as try_lock_range.
Win32Error unlock_range(const File& file, std::uint64_t offset, std::uint64_t length);

enum class LockOutcome {
    kGranted,   // the range is locked
    kTimedOut,  // another File kept it locked throughout the budget; last error kLockViolation
    kFailed,    // refused for another reason; the last error says why
};

// The pause between two attempts of lock_range_with_retry.
inline constexpr std::uint32_t kLockRetryIntervalMs = 100;

// Tries the lock; while another File holds the range, takes kLockRetryIntervalMs off the budget
// and, while the budget has not fallen below zero, waits that long and tries again. A budget
// of 1000 ms thus makes 11 attempts over 1 s.
LockOutcome lock_range_with_retry(const File& file, std::uint64_t offset, std::uint64_t length,
                                  std::uint32_t budget_ms);

}  // namespace platform
