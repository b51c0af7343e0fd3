// The errno mapping, the per-thread last error, and failures injected through the call table.
#include "platform/error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include "platform/file.h"
#include "platform/syscalls.h"
#include "platform/thread.h"
#include "testing/temp_dir.h"

namespace platform {
namespace {

TEST(ErrorMapping, ErrnoValuesMapToWin32Errors) {
    const struct {
        int errno_value;
        Win32Error error;
    } cases[] = {
        {0, Win32Error::kSuccess},
        {ENOENT, Win32Error::kFileNotFound},
        {ENOTDIR, Win32Error::kPathNotFound},
        {EMFILE, Win32Error::kTooManyOpenFiles},
        {ENFILE, Win32Error::kTooManyOpenFiles},
        {EACCES, Win32Error::kAccessDenied},
        {EPERM, Win32Error::kAccessDenied},
        {EROFS, Win32Error::kAccessDenied},
        {EISDIR, Win32Error::kAccessDenied},
        {EBADF, Win32Error::kInvalidHandle},
        {ENOMEM, Win32Error::kNotEnoughMemory},
        {ENOEXEC, Win32Error::kBadFormat},
        {EBUSY, Win32Error::kSharingViolation},
        {EAGAIN, Win32Error::kNotEnoughMemory},
        {EEXIST, Win32Error::kFileExists},
        {EINVAL, Win32Error::kInvalidParameter},
        {ENOSPC, Win32Error::kDiskFull},
        {EDQUOT, Win32Error::kDiskFull},
        {ENAMETOOLONG, Win32Error::kFilenameExcedRange},
        {ENOTEMPTY, Win32Error::kDirNotEmpty},
        {EIO, Win32Error::kGenFailure},
    };
    // Names are compared rather than values so that a failure prints a readable error, with the
    // errno beside it.
    for (const auto& c : cases) {
        EXPECT_EQ(error_name(error_from_errno(c.errno_value)), error_name(c.error))
            << "errno " << c.errno_value;
    }
}

TEST(ErrorMapping, RangeLocksTellAHolderElsewhere) {
    // With no call named, the table above gives kNotEnoughMemory for EAGAIN and kAccessDenied for
    // EACCES. POSIX lets fcntl report a conflicting lock with either, so for a range lock both
    // become kLockViolation; EBADF keeps its usual meaning.
    EXPECT_EQ(error_from_errno(EAGAIN, {}, FailedCall::kRangeLock), Win32Error::kLockViolation);
    EXPECT_EQ(error_from_errno(EACCES, {}, FailedCall::kRangeLock), Win32Error::kLockViolation);
    EXPECT_EQ(error_from_errno(EBADF, {}, FailedCall::kRangeLock), Win32Error::kInvalidHandle);
}

TEST(ErrorMapping, MissingDirectoryTurnsFileNotFoundIntoPathNotFound) {
    // The directory part of the path decides: /tmp exists, so only the file is missing;
    // /no-such-dir does not, so the path is; a bare name has no directory to miss.
    EXPECT_EQ(error_from_errno(ENOENT, "/tmp/no-such-file"), Win32Error::kFileNotFound);
    EXPECT_EQ(error_from_errno(ENOENT, "/no-such-dir/file"), Win32Error::kPathNotFound);
    EXPECT_EQ(error_from_errno(ENOENT, "bare-name"), Win32Error::kFileNotFound);
}

TEST(ErrorMapping, NamesCarryTheOriginalNumbers) {
    EXPECT_EQ(static_cast<std::uint32_t>(Win32Error::kSharingViolation), 32u);
    EXPECT_EQ(static_cast<std::uint32_t>(Win32Error::kHandleEof), 38u);
    EXPECT_EQ(static_cast<std::uint32_t>(Win32Error::kAlreadyExists), 183u);
    EXPECT_EQ(error_name(Win32Error::kLockViolation), "ERROR_LOCK_VIOLATION");
    // A number without a name falls back to "ERROR_" and its decimal digits.
    EXPECT_EQ(error_name(static_cast<Win32Error>(9999)), "ERROR_9999");
}

TEST(LastError, IsKeptPerThread) {
    set_last_error(Win32Error::kDiskFull);
    std::thread([] {
        // A new thread starts at kSuccess instead of inheriting the kDiskFull set outside, and the
        // join makes sure its own error is set before the outer value is checked again.
        EXPECT_EQ(last_error(), Win32Error::kSuccess);
        set_last_error(Win32Error::kAccessDenied);
    }).join();
    EXPECT_EQ(last_error(), Win32Error::kDiskFull);
}

// Faults injected through the table reach the caller as mapped errors, with the call named.
class FaultInjection : public quill::testing::TempDirTest {
  protected:
    // The call table outlives the test, so a replaced entry left in it would fail the calls of
    // later tests. Teardown also runs when an ASSERT has ended the test early.
    void TearDown() override { restore_syscalls(); }
};

TEST_F(FaultInjection, FailingReadGivesTheMappedError) {
    dir_.write("f.bin", "abc");
    auto file = File::open(dir_.path("f.bin"), FileAccess::kRead, Disposition::kOpenExisting);
    ASSERT_TRUE(file);
    // The entry is replaced only after the open has succeeded, so the read is the call that fails.
    syscalls().read = [](int, void*, std::size_t) -> ssize_t {
        errno = EIO;
        return -1;
    };
    char buffer[3];
    EXPECT_EQ(file->read(buffer, 3).error(), Win32Error::kGenFailure);
    EXPECT_EQ(last_error(), Win32Error::kGenFailure);
    EXPECT_NE(last_error_text().find("read(\"" + dir_.path("f.bin") + "\")"), std::string::npos);
    // EIO is 5 on Linux.
    EXPECT_NE(last_error_text().find("errno 5"), std::string::npos);

    restore_syscalls();
    // The failed read consumed nothing and left the file usable, so the same object now delivers
    // all three bytes.
    EXPECT_EQ(*file->read(buffer, 3), 3u);
}

TEST_F(FaultInjection, InterruptedCallsAreRetried) {
    dir_.write("f.bin", "abc");
    auto file = File::open(dir_.path("f.bin"), FileAccess::kRead, Disposition::kOpenExisting);
    ASSERT_TRUE(file);
    // A lambda stored as a plain function pointer cannot capture, so the counter is static; it is
    // assigned separately because a static initialiser would run only once if the test were
    // repeated.
    static int interruptions;
    interruptions = 2;
    syscalls().read = [](int fd, void* buffer, std::size_t count) -> ssize_t {
        if (interruptions-- > 0) {
            errno = EINTR;
            return -1;
        }
        return ::read(fd, buffer, count);
    };
    char buffer[3];
    EXPECT_EQ(*file->read(buffer, 3), 3u);
    // Two interrupted calls take the counter from 2 to 0 and the successful third takes it to -1,
    // so this shows exactly three calls.
    EXPECT_EQ(interruptions, -1);
}

TEST_F(FaultInjection, FullDiskOnWrite) {
    auto file = File::open(dir_.path("f.bin"), FileAccess::kReadWrite, Disposition::kCreateNew);
    ASSERT_TRUE(file);
    dir_.leave("f.bin");
    syscalls().write = [](int, const void*, std::size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    EXPECT_EQ(file->write("x", 1).error(), Win32Error::kDiskFull);
}

TEST_F(FaultInjection, OpenRefusedByTheSystem) {
    syscalls().open = [](const char*, int, mode_t) -> int {
        errno = EMFILE;
        return -1;
    };
    EXPECT_EQ(
        File::open(dir_.path("f.bin"), FileAccess::kReadWrite, Disposition::kCreateAlways).error(),
        Win32Error::kTooManyOpenFiles);
}

TEST_F(FaultInjection, ThreadThatCannotStart) {
    // pthread_create returns its error number and does not set errno, so the mapping has to start
    // from the return value.
    syscalls().pthread_create = [](pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) {
        return EAGAIN;
    };
    EXPECT_EQ(Thread::start([](void*) -> std::uint32_t { return 0; }, nullptr).error(),
              Win32Error::kNotEnoughMemory);
    EXPECT_NE(last_error_text().find("pthread_create"), std::string::npos);
}

}  // namespace
}  // namespace platform
