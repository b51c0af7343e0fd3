// File: the open dispositions, reads and writes, position and size, times, and the free
// functions on names.
#include "platform/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace platform {
namespace {

using quill::testing::TempDirTest;

// Reads through the standard library and not through File, so the tests check File's work by
// another route. A file that does not open gives an empty string, the same as an empty file; where
// the difference matters, test for existence.
std::string content_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

using FileTest = TempDirTest;

// One row of the disposition table below. The rows are filled in by position, so the order of the
// fields matters.
struct OpenCase {
    const char* label;
    bool file_exists;
    FileAccess access;
    Disposition disposition;
    Win32Error error;     // of the open, or the last error after a successful one
    const char* content;  // afterwards, when the open succeeded; nullptr: no file
};

// Runs each row against a fresh f.bin. Two errors look alike but differ: kAlreadyExists comes with
// a successful open and tells that the file was there before, while kFileExists is the failure of
// kCreateNew. Truncating needs write access, so the read-only row is refused and the old content
// stays.
TEST_F(FileTest, DispositionsFollowTheOriginal) {
    const OpenCase cases[] = {
        {"open existing, present", true, FileAccess::kRead, Disposition::kOpenExisting,
         Win32Error::kSuccess, "old"},
        {"open existing, missing", false, FileAccess::kRead, Disposition::kOpenExisting,
         Win32Error::kFileNotFound, nullptr},
        {"create always, present", true, FileAccess::kReadWrite, Disposition::kCreateAlways,
         Win32Error::kAlreadyExists, ""},
        {"create always, missing", false, FileAccess::kReadWrite, Disposition::kCreateAlways,
         Win32Error::kSuccess, ""},
        {"create new, present", true, FileAccess::kReadWrite, Disposition::kCreateNew,
         Win32Error::kFileExists, "old"},
        {"create new, missing", false, FileAccess::kReadWrite, Disposition::kCreateNew,
         Win32Error::kSuccess, ""},
        {"open always, present", true, FileAccess::kReadWrite, Disposition::kOpenAlways,
         Win32Error::kAlreadyExists, "old"},
        {"open always, missing", false, FileAccess::kReadWrite, Disposition::kOpenAlways,
         Win32Error::kSuccess, ""},
        {"truncate existing, present", true, FileAccess::kReadWrite, Disposition::kTruncateExisting,
         Win32Error::kSuccess, ""},
        {"truncate existing, missing", false, FileAccess::kReadWrite,
         Disposition::kTruncateExisting, Win32Error::kFileNotFound, nullptr},
        {"truncate existing, read only", true, FileAccess::kRead, Disposition::kTruncateExisting,
         Win32Error::kInvalidParameter, "old"},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string name = dir_.path("f.bin");
        // Clears what the row before left, so that each row starts from its own file_exists.
        std::filesystem::remove(name);
        if (c.file_exists) dir_.write("f.bin", "old");
        // No row expects kGenFailure. A successful open that left the last error untouched would
        // therefore show up as a mismatch, since success must set it too.
        set_last_error(Win32Error::kGenFailure);
        auto file = File::open(name, c.access, c.disposition);
        EXPECT_EQ(error_name(last_error()), error_name(c.error));
        // kAlreadyExists counts as an opened file: for example, kOpenAlways on a present file
        // reports it and still hands back a File.
        const bool should_open =
            c.error == Win32Error::kSuccess || c.error == Win32Error::kAlreadyExists;
        ASSERT_EQ(file.ok(), should_open);
        if (!should_open) {
            EXPECT_EQ(error_name(file.error()), error_name(c.error));
        }
        // Checked after failed opens as well, so a refused open must neither create the file nor
        // empty it. A missing file needs this separate test because content_of would read it as
        // empty.
        if (c.content == nullptr) {
            EXPECT_FALSE(std::filesystem::exists(name));
        } else {
            EXPECT_EQ(content_of(name), c.content);
        }
    }
}

// Holds the file with every pairing of two share modes and two access modes, and tries each
// disposition that can open an existing file for writing. kCreateNew is left out, as it fails on a
// present file whatever the sharing.
TEST_F(FileTest, AFileHeldDenyingWritingRefusesEveryOpenForWriting) {
    const std::string name = dir_.write("held.bmp", "old");
    for (const unsigned share : {unsigned{kShareRead}, unsigned{kShareNone}}) {
        SCOPED_TRACE(share);
        for (const FileAccess held_access : {FileAccess::kRead, FileAccess::kReadWrite}) {
            // held lives for one pass of the loop, and its destruction ends the hold before the
            // next pass opens the file with other modes.
            auto held = File::open(name, held_access, Disposition::kOpenExisting, share);
            ASSERT_TRUE(held);
            for (const Disposition disposition :
                 {Disposition::kOpenExisting, Disposition::kCreateAlways, Disposition::kOpenAlways,
                  Disposition::kTruncateExisting}) {
                // Two of these dispositions empty the file. The sharing check has to come before
                // the emptying, or a refused open would still destroy the holder's data; the
                // content check after the loop watches for that.
                auto writer = File::open(name, FileAccess::kReadWrite, disposition);
                ASSERT_FALSE(writer);
                EXPECT_EQ(error_name(writer.error()), error_name(Win32Error::kSharingViolation));
            }
            // Readers are let in even under kShareNone: of the share modes tried here, both refuse
            // writers only.
            EXPECT_TRUE(File::open(name, FileAccess::kRead, Disposition::kOpenExisting));
            EXPECT_EQ(content_of(name), "old") << "nothing emptied";
        }
    }
    // Shared writing, and a file no longer held, take writers.
    auto sharing = File::open(name, FileAccess::kRead, Disposition::kOpenExisting,
                              kShareRead | kShareWrite);
    // The File is a temporary and closes at the end of the statement, so it is not in the way of
    // the opens that follow.
    EXPECT_TRUE(File::open(name, FileAccess::kReadWrite, Disposition::kOpenExisting));
    sharing->close();
    auto again = File::open(name, FileAccess::kReadWrite, Disposition::kCreateAlways);
    ASSERT_TRUE(again);
    EXPECT_EQ(content_of(name), "");
}

TEST_F(FileTest, AnotherProcessHoldingAFileDenyingWritingRefusesWriters) {
    const std::string name = dir_.write("held.bmp", "old");
    quill::testing::ChildProcess child("FileShareChild.HoldsTheFileUntilTold",
                                       {{"HELD_FILE", name}});
    // Waiting for this word makes sure the child has the file open before the parent asks to
    // write.
    ASSERT_EQ(child.receive(), "held");
    auto refused = File::open(name, FileAccess::kReadWrite, Disposition::kCreateAlways);
    // The error is read only when the open failed. An open that wrongly succeeded appears as
    // kSuccess in the comparison.
    EXPECT_EQ(refused.ok() ? Win32Error::kSuccess : refused.error(), Win32Error::kSharingViolation);
    child.send("close");
    ASSERT_EQ(child.receive(), "closed");
    EXPECT_TRUE(File::open(name, FileAccess::kReadWrite, Disposition::kOpenExisting));
    EXPECT_TRUE(child.finish());
}

// The child of AnotherProcessHoldingAFileDenyingWritingRefusesWriters.
TEST(FileShareChild, HoldsTheFileUntilTold) {
    // HELD_FILE is set only by the parent test, so an ordinary run must skip before it is read.
    if (!quill::testing::is_child_process()) GTEST_SKIP() << "runs as a child process";
    auto file = File::open(std::getenv("HELD_FILE"), FileAccess::kRead, Disposition::kOpenExisting,
                           kShareRead);
    ASSERT_TRUE(file);
    quill::testing::child_send("held");
    ASSERT_EQ(quill::testing::child_receive(), "close");
    // Closed by hand, so that the hold has ended before the parent is told.
    file->close();
    quill::testing::child_send("closed");
}

// A missing directory is told apart from a missing file: kPathNotFound, not kFileNotFound.
// kCreateAlways creates the file but not the directories above it. The error text names the path,
// so that a log line is enough to find it.
TEST_F(FileTest, MissingDirectoryIsPathNotFound) {
    auto file =
        File::open(dir_.path("none/f.bin"), FileAccess::kReadWrite, Disposition::kCreateAlways);
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error(), Win32Error::kPathNotFound);
    EXPECT_NE(last_error_text().find("none/f.bin"), std::string::npos);
}

TEST_F(FileTest, DirectoryCannotBeOpened) {
    auto file = File::open(dir_.path(), FileAccess::kRead, Disposition::kOpenExisting);
    EXPECT_EQ(file.error(), Win32Error::kAccessDenied);
}

TEST_F(FileTest, BackslashesAndCaseBlindNames) {
    std::filesystem::create_directory(dir_.path("Data"));
    dir_.write("Data/kuv.ini", "[KUV]");
    auto file =
        File::open(dir_.path() + "\\DATA\\KUV.INI", FileAccess::kRead, Disposition::kOpenExisting);
    ASSERT_TRUE(file);
    // The File reports the name as it is spelled on disk, Data/kuv.ini, and not as the caller
    // wrote it.
    EXPECT_EQ(file->path(), dir_.path("Data/kuv.ini"));
    char text[5];
    EXPECT_EQ(*file->read(text, 5), 5u);
    // read adds no terminator, so the length is passed along with the buffer.
    EXPECT_EQ(std::string(text, 5), "[KUV]");
}

// The file has six bytes. The first read takes four, the second asks for sixteen and gets the
// remaining two, and the third gets zero. Reaching the end is a successful read with a smaller
// count, not an error.
TEST_F(FileTest, ReadIsShortAtTheEnd) {
    dir_.write("f.bin", "abcdef");
    auto file = File::open(dir_.path("f.bin"), FileAccess::kRead, Disposition::kOpenExisting);
    ASSERT_TRUE(file);
    char buffer[16];
    EXPECT_EQ(*file->read(buffer, 4), 4u);
    EXPECT_EQ(*file->read(buffer, 16), 2u);
    EXPECT_EQ(std::string(buffer, 2), "ef");
    EXPECT_EQ(*file->read(buffer, 16), 0u);
}

TEST_F(FileTest, SeekTellSizeTruncate) {
    auto file = File::open(dir_.path("f.bin"), FileAccess::kReadWrite, Disposition::kCreateNew);
    ASSERT_TRUE(file);
    EXPECT_EQ(*file->write("0123456789", 10), 10u);
    dir_.leave("f.bin");
    EXPECT_EQ(*file->size(), 10u);
    // The position goes 0 + 2 = 2, then 2 + 3 = 5, then 10 - 1 = 9. Each call returns the new
    // position counted from the start.
    EXPECT_EQ(*file->seek(2, SeekOrigin::kBegin), 2u);
    EXPECT_EQ(*file->seek(3, SeekOrigin::kCurrent), 5u);
    EXPECT_EQ(*file->seek(-1, SeekOrigin::kEnd), 9u);
    EXPECT_EQ(*file->tell(), 9u);

    // 9 - 20 would lie before the start of the file. The seek is refused and the position stays at
    // 9.
    auto before_start = file->seek(-20, SeekOrigin::kCurrent);
    EXPECT_EQ(before_start.error(), Win32Error::kInvalidParameter);
    EXPECT_EQ(*file->tell(), 9u);

    // The position moves along to the new end: it stood at 9 and is 4 afterwards.
    EXPECT_EQ(file->truncate(4), Win32Error::kSuccess);
    EXPECT_EQ(*file->size(), 4u);
    EXPECT_EQ(*file->tell(), 4u);
    EXPECT_EQ(file->truncate(6), Win32Error::kSuccess);
    EXPECT_EQ(file->close(), Win32Error::kSuccess);
    // Growing from 4 to 6 fills the new bytes with zeros. The explicit length 6 is needed because
    // a string built from the literal alone would stop at the first zero.
    EXPECT_EQ(content_of(dir_.path("f.bin")), std::string("0123\0\0", 6));
}

// A File made without an open is closed. Each operation tried on it reports kInvalidHandle, close
// included, so closing twice is an error to the caller and not a silent success.
TEST_F(FileTest, OperationsOnAClosedFileFail) {
    File file;
    EXPECT_FALSE(file.is_open());
    char byte;
    EXPECT_EQ(file.read(&byte, 1).error(), Win32Error::kInvalidHandle);
    EXPECT_EQ(file.size().error(), Win32Error::kInvalidHandle);
    EXPECT_EQ(file.close(), Win32Error::kInvalidHandle);
}

TEST_F(FileTest, MoveTransfersOwnership) {
    auto opened = File::open(dir_.path("f.bin"), FileAccess::kReadWrite, Disposition::kCreateNew);
    ASSERT_TRUE(opened);
    dir_.leave("f.bin");
    File first = std::move(*opened);
    File second = std::move(first);
    // Looks at first after the move on purpose: a File that was moved from must count as closed,
    // so that only one object closes the handle.
    EXPECT_FALSE(first.is_open());
    EXPECT_TRUE(second.is_open());
    EXPECT_EQ(*second.write("x", 1), 1u);
}

TEST_F(FileTest, LastWriteTimeIsAFileTime) {
    const std::string name = dir_.write("f.bin", "x");
    // 2001-09-09 01:46:40.5 UTC: Unix time 1000000000.5.
    const struct timespec times[2] = {{1000000000, 500000000}, {1000000000, 500000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
    auto file = File::open(name, FileAccess::kRead, Disposition::kOpenExisting);
    ASSERT_TRUE(file);
    const FileTime time = *file->last_write_time();
    // A FileTime counts steps of 100 ns from the start of 1601, which is 11644473600 seconds
    // before the Unix epoch. (1000000000 + 11644473600) * 10000000, plus 5000000 for the half
    // second, gives this number. low and high are its two 32-bit halves.
    EXPECT_EQ(time.ticks, 126444736005000000ull);
    EXPECT_EQ(time.low(), 0x454BCB40u);
    EXPECT_EQ(time.high(), 0x01C138D1u);
}

TEST_F(FileTest, AttributesOfNames) {
    dir_.write("plain.txt", "x");
    dir_.write("locked.txt", "x");
    // Without the owner's write permission the file counts as read only.
    std::filesystem::permissions(dir_.path("locked.txt"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    EXPECT_EQ(*file_attributes(dir_.path("plain.txt")), kAttributeNormal);
    EXPECT_EQ(*file_attributes(dir_.path("LOCKED.TXT")), kAttributeReadOnly);
    EXPECT_EQ(*file_attributes(dir_.path()), kAttributeDirectory);
    EXPECT_TRUE(file_exists(dir_.path("Plain.txt")));
    // A trailing separator, here a backslash, does not stop the name from being recognized as a
    // directory.
    EXPECT_TRUE(is_directory(dir_.path() + "\\"));
    EXPECT_FALSE(is_directory(dir_.path("plain.txt")));
    EXPECT_TRUE(is_read_only(dir_.path("locked.txt")));
    EXPECT_FALSE(file_exists(dir_.path("gone.txt")));
    // file_exists answers false and still leaves the reason in the last error. A missing file in a
    // present directory is kFileNotFound; a missing directory on the way, as in the next check, is
    // kPathNotFound.
    EXPECT_EQ(last_error(), Win32Error::kFileNotFound);
    EXPECT_EQ(file_attributes(dir_.path("gone/x.txt")).error(), Win32Error::kPathNotFound);
}

// Follows a.txt through its moves: refused while b.txt is in the way, then renamed to c.txt, then
// moved over b.txt. Names are matched without regard to case throughout.
TEST_F(FileTest, DeleteAndMove) {
    dir_.write("a.txt", "a");
    dir_.write("b.txt", "b");
    EXPECT_EQ(move_file(dir_.path("A.TXT"), dir_.path("b.txt")), Win32Error::kAlreadyExists);
    EXPECT_EQ(move_file(dir_.path("A.TXT"), dir_.path("c.txt")), Win32Error::kSuccess);
    EXPECT_EQ(content_of(dir_.path("c.txt")), "a");
    // The third argument allows replacing. The target B.txt stands for the existing b.txt and the
    // content is found under b.txt afterwards, so no second file differing only in case appears.
    EXPECT_EQ(move_file(dir_.path("c.txt"), dir_.path("B.txt"), true), Win32Error::kSuccess);
    EXPECT_EQ(content_of(dir_.path("b.txt")), "a");
    EXPECT_EQ(move_file(dir_.path("c.txt"), dir_.path("d.txt")), Win32Error::kFileNotFound);

    EXPECT_EQ(delete_file(dir_.path("B.TXT")), Win32Error::kSuccess);
    EXPECT_FALSE(std::filesystem::exists(dir_.path("b.txt")));
    EXPECT_EQ(delete_file(dir_.path("b.txt")), Win32Error::kFileNotFound);
    // delete_file is for files only; a directory is refused with kAccessDenied.
    EXPECT_EQ(delete_file(dir_.path()), Win32Error::kAccessDenied);
}

}  // namespace
}  // namespace platform
