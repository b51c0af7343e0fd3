// Byte-range locks: exclusion between Files of one process and between processes, ranges,
// and locking with retries.
#include "platform/file_lock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "testing/child_process.h"
#include "testing/recorded_sleeps.h"
#include "testing/temp_dir.h"

namespace platform {
namespace {

// The tests write nothing into the file, so each range locked at this offset lies past its end. A
// lock needs no bytes under it.
constexpr std::uint64_t kMutexOffset = 1000000;  // where the callers lock

class FileLockTest : public quill::testing::TempDirTest {
  protected:
    FileLockTest() { dir_.leave("kuv.ini"); }  // the file every test opens and locks

    // Each call makes a separate open of the same file, and locks belong to that File, which is
    // why two results can exclude each other inside one process. When the open fails, the
    // expectation is recorded and a closed File comes back, so later lock calls on it give
    // kInvalidHandle.
    File open_shared(FileAccess access = FileAccess::kReadWrite) {
        auto file = File::open(dir_.path("kuv.ini"), access, Disposition::kOpenAlways);
        EXPECT_TRUE(file) << last_error_text();
        return file ? std::move(*file) : File();
    }
};

TEST_F(FileLockTest, TwoFilesOfOneProcessExcludeEachOther) {
    File first = open_shared();
    File second = open_shared();
    ASSERT_EQ(try_lock_range(first, kMutexOffset, 1), Win32Error::kSuccess);
    // The request covers bytes 1000000 and 1000001, and first holds 1000000. One shared byte is
    // enough to refuse the whole range.
    EXPECT_EQ(try_lock_range(second, kMutexOffset, 2), Win32Error::kLockViolation);
    EXPECT_EQ(last_error(), Win32Error::kLockViolation);
    EXPECT_EQ(try_lock_range(second, kMutexOffset + 1, 1), Win32Error::kSuccess);  // no overlap
    EXPECT_EQ(unlock_range(first, kMutexOffset, 1), Win32Error::kSuccess);
    // second already holds byte 1000001 from the call above. Its own lock does not stand in its
    // way, so once first has let go of 1000000 the two-byte range is granted.
    EXPECT_EQ(try_lock_range(second, kMutexOffset, 2), Win32Error::kSuccess);
}

TEST_F(FileLockTest, ThreadsExcludeEachOther) {
    File mine = open_shared();
    ASSERT_EQ(try_lock_range(mine, kMutexOffset, 1), Win32Error::kSuccess);
    Win32Error seen = Win32Error::kSuccess;
    // The thread is joined in the same statement, so seen is written before the test reads it and
    // needs no lock of its own.
    std::thread([&] {
        File theirs = open_shared();
        seen = try_lock_range(theirs, kMutexOffset, 1);
    }).join();
    EXPECT_EQ(seen, Win32Error::kLockViolation);
}

TEST_F(FileLockTest, ClosingReleasesTheLocks) {
    File first = open_shared();
    File second = open_shared();
    ASSERT_EQ(try_lock_range(first, kMutexOffset, 1), Win32Error::kSuccess);
    // No unlock_range comes before the close: closing the File alone has to give the range back.
    ASSERT_EQ(first.close(), Win32Error::kSuccess);
    EXPECT_EQ(try_lock_range(second, kMutexOffset, 1), Win32Error::kSuccess);
}

// The access a File was opened with decides the kind of lock it gets: a kRead File takes a shared
// lock, which other kRead Files can hold too, and a kReadWrite File an exclusive one.
TEST_F(FileLockTest, ReadOnlyHoldersShareButExcludeWriters) {
    File reader = open_shared(FileAccess::kRead);
    File other_reader = open_shared(FileAccess::kRead);
    File writer = open_shared();
    ASSERT_EQ(try_lock_range(reader, kMutexOffset, 1), Win32Error::kSuccess);
    EXPECT_EQ(try_lock_range(other_reader, kMutexOffset, 1), Win32Error::kSuccess);
    EXPECT_EQ(try_lock_range(writer, kMutexOffset, 2), Win32Error::kLockViolation);
}

TEST_F(FileLockTest, BadRangesAreRefused) {
    File file = open_shared();
    // 2^63 is one more than the largest signed 64-bit offset. A range may neither start there nor
    // reach across it: beyond - 2 with length 4 would end at 2^63 + 2. An offset of 2^40 is far
    // below the limit and is accepted.
    const std::uint64_t beyond = std::uint64_t{1} << 63;
    EXPECT_EQ(try_lock_range(file, kMutexOffset, 0), Win32Error::kInvalidParameter);
    EXPECT_EQ(try_lock_range(file, beyond, 1), Win32Error::kInvalidParameter);
    EXPECT_EQ(try_lock_range(file, beyond - 2, 4), Win32Error::kInvalidParameter);
    EXPECT_EQ(try_lock_range(file, (std::uint64_t{1} << 40), 1), Win32Error::kSuccess);
    EXPECT_EQ(try_lock_range(File(), kMutexOffset, 1), Win32Error::kInvalidHandle);
}

TEST_F(FileLockTest, RetryTimesOutWhileHeld) {
    File holder = open_shared();
    File waiter = open_shared();
    ASSERT_EQ(try_lock_range(holder, kMutexOffset, 1), Win32Error::kSuccess);
    // Records the pauses of the retry loop and has to stay in scope for the whole call below.
    const quill::testing::RecordedSleeps retry_pauses;
    EXPECT_EQ(lock_range_with_retry(waiter, kMutexOffset, 1, 300), LockOutcome::kTimedOut);
    // Four attempts with a pause after each of the first three: the budget, spent.
    EXPECT_EQ(retry_pauses.ms(), (std::vector<std::uint32_t>{100, 100, 100}));
    // Running out of time keeps the error of the last attempt, so a caller can still read why the
    // lock was not granted.
    EXPECT_EQ(last_error(), Win32Error::kLockViolation);
}

TEST_F(FileLockTest, RetryIsGrantedOnceReleased) {
    File holder = open_shared();
    File waiter = open_shared();
    ASSERT_EQ(try_lock_range(holder, kMutexOffset, 1), Win32Error::kSuccess);
    // The holder lets go during the waiter's second pause.
    const quill::testing::RecordedSleeps retry_pauses(
        [&](const std::vector<std::uint32_t>& so_far) {
            // The list already counts the pause in progress: size 2 means two attempts have failed
            // and the third is next. That third attempt finds the range free, well inside the
            // budget of 5000.
            if (so_far.size() == 2) unlock_range(holder, kMutexOffset, 1);
        });
    EXPECT_EQ(lock_range_with_retry(waiter, kMutexOffset, 1, 5000), LockOutcome::kGranted);
    EXPECT_EQ(retry_pauses.count(), 2u) << "granted at the attempt after the release";
    // The old holder is refused now, which shows that the waiter really owns the range.
    EXPECT_EQ(try_lock_range(holder, kMutexOffset, 1), Win32Error::kLockViolation);
}

TEST_F(FileLockTest, RetryFailsAtOnceForOtherErrors) {
    // A closed File gives kInvalidHandle, not a lock violation. Waiting cannot cure that, so the
    // outcome is kFailed and not kTimedOut.
    EXPECT_EQ(lock_range_with_retry(File(), kMutexOffset, 1, 5000), LockOutcome::kFailed);
    EXPECT_EQ(last_error(), Win32Error::kInvalidHandle);
}

TEST_F(FileLockTest, ProcessesExcludeEachOther) {
    File mine = open_shared();
    // Parent and child take turns by messages: locked, release, released, try, refused. Each side
    // acts only after the other's word has arrived, so no step depends on timing.
    quill::testing::ChildProcess child("FileLockChild.HoldsRangeUntilTold",
                                       {{"LOCK_FILE", dir_.path("kuv.ini")}});
    ASSERT_EQ(child.receive(), "locked");
    EXPECT_EQ(try_lock_range(mine, kMutexOffset, 2), Win32Error::kLockViolation);
    EXPECT_EQ(lock_range_with_retry(mine, kMutexOffset, 1, 200), LockOutcome::kTimedOut);
    child.send("release");
    ASSERT_EQ(child.receive(), "released");
    // The parent keeps this lock while the child tries again, so exclusion is checked in both
    // directions.
    EXPECT_EQ(try_lock_range(mine, kMutexOffset, 2), Win32Error::kSuccess);
    child.send("try");
    EXPECT_EQ(child.receive(), "refused");
    EXPECT_TRUE(child.finish());
}

// The child of ProcessesExcludeEachOther.
TEST(FileLockChild, HoldsRangeUntilTold) {
    // The test is part of the same program as the others, so an ordinary run meets it too. It must
    // skip before getenv, because only the parent sets LOCK_FILE.
    if (!quill::testing::is_child_process()) GTEST_SKIP() << "runs as a child process";
    auto file =
        File::open(std::getenv("LOCK_FILE"), FileAccess::kReadWrite, Disposition::kOpenExisting);
    ASSERT_TRUE(file);
    ASSERT_EQ(try_lock_range(*file, kMutexOffset, 1), Win32Error::kSuccess);
    quill::testing::child_send("locked");
    ASSERT_EQ(quill::testing::child_receive(), "release");
    ASSERT_EQ(unlock_range(*file, kMutexOffset, 1), Win32Error::kSuccess);
    quill::testing::child_send("released");
    ASSERT_EQ(quill::testing::child_receive(), "try");
    quill::testing::child_send(try_lock_range(*file, kMutexOffset, 1) == Win32Error::kLockViolation
                                   ? "refused"
                                   : "granted");
}

}  // namespace
}  // namespace platform
