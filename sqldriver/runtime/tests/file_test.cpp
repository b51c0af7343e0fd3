// CKuvFile: the open-flag matrix, seek origins, reads at the end, lines, and byte-range locks
// held by a second process.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "sqldriver/runtime/file.h"
#include "sqldriver/runtime/tests/file_fixture.h"
#include "sqldriver/runtime/ucstr.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace {

using kuv_test::RaisedBy;
using quill::testing::ChildProcess;

using KuvFileTest = quill::testing::TempDirTest;

TEST_F(KuvFileTest, OpenFlagsChooseAccessAndCreation) {
    struct Case {
        int flags;
        bool exists;
        EKuvErrorCode open;   // what Open raises
        EKuvErrorCode write;  // what a write then raises
        const char* after;    // the file's bytes after the write
    };
    // Without the create flag a missing file cannot be opened; with it an existing file is
    // emptied, which is why "old" becomes "" even when the write is refused. Writing needs the
    // read-write flag, and create alone does not grant it. "old" and "new" have the same length,
    // so writing over the file from its start leaves just "new".
    const Case cases[] = {
        {0, false, 45090, 0, nullptr},
        {0, true, 0, 45090, "old"},
        {kKuvFileReadWrite, false, 45090, 0, nullptr},
        {kKuvFileReadWrite, true, 0, 0, "new"},
        {kKuvFileCreate, true, 0, 45090, ""},
        {kKuvFileCreate | kKuvFileReadWrite, false, 0, 0, "new"},
        {kKuvFileCreate | kKuvFileReadWrite | kKuvFileExclusive, true, 0, 0, "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << (c.exists ? " existing" : ""));
        // Each row starts without the file, so nothing written by the row before can decide
        // whether it exists.
        std::filesystem::remove(dir_.path("f.txt"));
        const std::string path = c.exists ? dir_.write("f.txt", "old") : dir_.path("f.txt");
        CKuvFile file;
        EXPECT_EQ(RaisedBy([&] { file.OpenA(path.c_str(), c.flags); }), c.open);
        EXPECT_EQ(file.IsOpen(), c.open == 0);
        // When the open fails there is nothing to write or compare; the write and after values of
        // such rows are not used.
        if (c.open != 0) continue;
        dir_.leave("f.txt");
        EXPECT_EQ(RaisedBy([&] { file.Write("new", 3); }), c.write);
        file.Close();
        EXPECT_EQ(dir_.read("f.txt"), c.after);
    }
    CKuvFile file;
    EXPECT_EQ(RaisedBy([&] { file.OpenA(nullptr, 0); }), 40971);
    EXPECT_EQ(RaisedBy([&] { file.Write("x", 1); }), 40972) << "not open";
    // Opens the file that the last row of the table left behind, so that row has to be one that
    // ends with f.txt in place.
    file.OpenA(dir_.path("f.txt").c_str(), 0);
    EXPECT_EQ(RaisedBy([&] { file.OpenA(dir_.path("f.txt").c_str(), 0); }), 40972) << "open";
}

TEST_F(KuvFileTest, SeekOriginsAndReadsAtTheEnd) {
    CKuvFile file;
    file.OpenA(dir_.write("digits", "0123456789").c_str(), 0);
    const struct {
        std::int32_t distance;
        int origin;
        std::uint32_t position;
    } moves[] = {{2, kKuvSeekStart, 2},
                 {-3, kKuvSeekEnd, 7},
                 {1, kKuvSeekCurrent, 8},
                 {-8, kKuvSeekCurrent, 0}};
    // The moves run on one open file and the relative ones depend on the move before: 2, then 10 -
    // 3 = 7, then 7 + 1 = 8, then 8 - 8 = 0.
    for (const auto& move : moves) {
        ASSERT_EQ(file.Seek(move.distance, move.origin), 1);
        std::uint32_t at = 99;
        file.Tell(&at);
        EXPECT_EQ(at, move.position) << move.distance << " from " << move.origin;
    }
    EXPECT_EQ(RaisedBy([&] { file.Seek(0, 3); }), 40971);
    EXPECT_EQ(file.Size(), 10);

    char buffer[8];
    file.SeekTo(6);
    // From position 6 only 4 of the 8 bytes are there. The short read raises, yet it uses up those
    // bytes, which is why the next read finds nothing left and raises the end-of-file code 40980
    // instead.
    EXPECT_EQ(RaisedBy([&] { file.Read(buffer, 8); }), 45090) << "half the bytes";
    EXPECT_EQ(RaisedBy([&] { file.Read(buffer, 1); }), 40980) << "nothing left";
    std::uint32_t count = 99;
    // Unlike Read, ReadSome treats the end as success and reports it through a count of 0.
    EXPECT_EQ(file.ReadSome(buffer, 8, &count), 1);
    EXPECT_EQ(count, 0u);
}

TEST_F(KuvFileTest, LinesSkipEmptyLinesAndClonesShareTheBody) {
    CKuvFile file;
    file.OpenA(dir_.write("lines", "a\r\n\r\nb c\n\x1a").c_str(), 0);
    CKuvUcStr line;
    EXPECT_EQ(file.ReadLine(&line), 1);
    EXPECT_EQ(line, "a");
    // The caller owns the clone and deletes it below. Closing the original must not end the
    // clone's access to the file.
    CKuvFile* clone = file.Clone();
    file.Close();
    EXPECT_EQ(clone->ReadLine(&line), 1) << "the clone goes on where the lines stood";
    EXPECT_EQ(line, "b c");
    // The byte 0x1A after the last line break is not returned as a line; reading there raises the
    // same code as the end of the file.
    EXPECT_EQ(RaisedBy([&] { clone->ReadLine(&line); }), 40980);
    delete clone;

    CKuvFile empty;
    empty.OpenA(dir_.write("empty", "").c_str(), 0);
    EXPECT_EQ(RaisedBy([&] { empty.ReadLine(&line); }), 40980);

    CKuvFile out;
    out.OpenA(dir_.path("written").c_str(), kKuvFileCreate | kKuvFileReadWrite);
    dir_.leave("written");
    out.WriteLine(CKuvUcStr("x = 1"));
    out.Close();
    // WriteLine ends the line with CR LF.
    EXPECT_EQ(dir_.read("written"), "x = 1\r\n");
}

TEST_F(KuvFileTest, LocksHeldByAnotherProcessTimeOut) {
    const std::string path = dir_.write("shared", "data");
    CKuvFile file;
    file.OpenA(path.c_str(), kKuvFileReadWrite);
    file.SetTimeout(0);  // clamped to 1 s
    {
        ChildProcess child("KuvFileChild.HoldsALock", {{"KUV_LOCK_FILE", path}});
        // Waits until the child has its lock; without this the attempts below could come first and
        // succeed.
        ASSERT_EQ(child.receive(), "locked");
        // The child holds the two bytes 1000000 and 1000001, so this range meets only the second
        // of them and is still refused.
        EXPECT_EQ(RaisedBy([&] { file.Lock(1000001, 1); }), 40981);
        // The first range is free and the second is held, so LockRanges fails halfway and has to
        // give the first one back.
        const KuvFileRange ranges[] = {{10, 1}, {1000000, 1}};
        EXPECT_EQ(RaisedBy([&] { file.LockRanges(ranges, 2); }), 40981);
        EXPECT_EQ(file.Lock(10, 1), 1) << "the ranges taken before the refusal were released";
        file.Unlock(10, 1);
        child.send("release");
        // The child answers only after unlocking, so the next attempt on the same ranges must
        // succeed.
        ASSERT_EQ(child.receive(), "released");
        EXPECT_EQ(file.LockRanges(ranges, 2), 1);
        EXPECT_EQ(file.UnlockRanges(ranges, 2), 1);
        EXPECT_TRUE(child.finish());
    }
    // Offset 0xFFFFFFFF plus 1 goes beyond 32 bits, and a length of 0 covers nothing. Length
    // 0xFFFFFFFF is refused even from offset 0.
    const std::pair<std::uint32_t, std::uint32_t> bad[] = {
        {0xFFFFFFFF, 1}, {0, 0}, {0, 0xFFFFFFFF}};
    for (const auto& [offset, length] : bad) {
        EXPECT_EQ(RaisedBy([&] { file.Lock(offset, length); }), 40971);
    }
    EXPECT_EQ(RaisedBy([&] { file.LockRanges(nullptr, 1); }), 40971);
}

// The other half of the lock test, which starts it by this suite and test name; renaming it means
// changing the name there too. In an ordinary run it skips itself.
TEST(KuvFileChild, HoldsALock) {
    if (!quill::testing::is_child_process()) GTEST_SKIP() << "runs as a child process";
    CKuvFile file;
    ASSERT_EQ(file.OpenA(std::getenv("KUV_LOCK_FILE"), kKuvFileReadWrite), 1);
    ASSERT_EQ(file.Lock(1000000, 2), 1);
    quill::testing::child_send("locked");
    // Blocks with the lock held until the parent sends its message.
    quill::testing::child_receive();
    file.Unlock(1000000, 2);
    quill::testing::child_send("released");
}

}  // namespace
