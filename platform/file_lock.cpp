// Byte-range locks through F_OFD_SETLK.
#include "platform/file_lock.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdint>

#include "platform/os_failure.h"
#include "platform/syscalls.h"
#include "platform/thread.h"

namespace platform {
namespace {

// Sets (type F_WRLCK or F_RDLCK) or clears (F_UNLCK) one range with F_OFD_SETLK.
Win32Error set_range(const File& file, std::uint64_t offset, std::uint64_t length, short type) {
    if (!file.is_open()) {
        return detail::record_failure("fcntl", file.path(), Win32Error::kInvalidHandle, "not open");
    }
    // Order matters here: the offset is known to fit before it is subtracted, so the subtraction
    // cannot wrap. With an offset of INT64_MAX - 5, a length of 5 passes and 6 is refused. Zero is
    // refused because fcntl reads an l_len of 0 as "to the end of the file, however far it grows".
    if (length == 0 || offset > INT64_MAX || length > INT64_MAX - offset) {
        return detail::record_failure("fcntl", file.path(), Win32Error::kInvalidParameter,
                                      "empty range or range past the largest offset");
    }
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(offset);
    range.l_len = static_cast<off_t>(length);
    range.l_pid = 0;  // required for open-file-description locks
    const int result = retry_on_eintr(
        [&] { return syscalls().fcntl_lock(file.native_handle(), F_OFD_SETLK, &range); });
    if (result != 0) {
        // lock_range_with_retry depends on a conflict coming out of this mapping as
        // kLockViolation; a different code ends its loop at once.
        return detail::record_errno_failure("fcntl", file.path(), errno, FailedCall::kRangeLock);
    }
    return Win32Error::kSuccess;
}

}  // namespace

Win32Error try_lock_range(const File& file, std::uint64_t offset, std::uint64_t length) {
    const short type = file.access() == FileAccess::kReadWrite ? F_WRLCK : F_RDLCK;
    return set_range(file, offset, length, type);
}

Win32Error unlock_range(const File& file, std::uint64_t offset, std::uint64_t length) {
    return set_range(file, offset, length, F_UNLCK);
}

LockOutcome lock_range_with_retry(const File& file, std::uint64_t offset, std::uint64_t length,
                                  std::uint32_t budget_ms) {
    // Signed and wider than budget_ms so that it can drop below zero; an unsigned count would wrap
    // and the loop would not end.
    std::int64_t budget = budget_ms;
    for (;;) {
        const Win32Error error = try_lock_range(file, offset, length);
        if (error == Win32Error::kSuccess) return LockOutcome::kGranted;
        if (error != Win32Error::kLockViolation) return LockOutcome::kFailed;
        // Only the pauses are charged, not the time the calls take. A budget of 250 goes to 150,
        // 50 and -50: three attempts with two sleeps. A budget of 0 makes one attempt and does not
        // sleep.
        budget -= kLockRetryIntervalMs;
        if (budget < 0) return LockOutcome::kTimedOut;
        sleep_ms(kLockRetryIntervalMs);
    }
}

}  // namespace platform
