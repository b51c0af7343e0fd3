// The little-endian file routines: bytes against hand-written hex, short reads, and failed
// reads, writes and seeks of the platform's call table.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "platform/syscalls.h"
#include "render/modelx/xch.h"
#include "testing/temp_dir.h"

namespace {

// The code `body` raised under a frame of its own; 0 when it returned.
int raised(const std::function<void()>& body) {
    // Wipes the record of the previous case; xch_record_error would otherwise keep the older code.
    xch_set_error(0, nullptr);
    int code = 0;
    xch_protect(body, [&](ErrorFrame& frame) {
        code = xch_last_code();
        // Ends the error at this frame, so the caller gets a code to compare instead of an
        // exception.
        frame.pass_on = 0;
    });
    return code;
}

std::string hex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const char c : bytes) {
        // A plain char may be signed; without the cast a byte such as 0xff could give a negative
        // index into the digits.
        const auto byte = static_cast<unsigned char>(c);
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

class BinaryFileTest : public ::testing::Test {
  protected:
    // Some tests swap entries of the platform's call table. Restoring it here also covers a test
    // that stops early on a failed ASSERT.
    void TearDown() override { platform::restore_syscalls(); }

    XchFile open_read(const std::string& name, const std::string& bytes) {
        XchFile file = xch_open_file(dir.write(name, bytes).c_str(), false);
        // EXPECT instead of ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_NE(file, nullptr);
        return file;
    }

    quill::testing::TempDir dir;
};

TEST_F(BinaryFileTest, WritesLittleEndianAndReadsItBack) {
    const std::string path = dir.path("out.bin");
    {
        // The inner scope destroys the file object before the bytes are read back from disk.
        XchFile file = xch_open_file(path.c_str(), true);
        ASSERT_NE(file, nullptr);
        const float point[3] = {1.0f, -2.0f, 0.5f};
        // Values too wide for their field check that the low bytes are kept: 0x1FF is written as
        // ff and 0x12345 as 45 23.
        EXPECT_EQ(bin_write_byte(*file, 0x1FF), 1);
        EXPECT_EQ(bin_write_short(*file, 0x12345), 2);
        EXPECT_EQ(bin_write_short(*file, 0xFFFE), 2);
        EXPECT_EQ(bin_write_long(*file, 0x89ABCDEF), 4);
        EXPECT_EQ(bin_write_float(*file, 1.5), 4);
        EXPECT_EQ(bin_write_point3(*file, point), 12);
    }
    dir.leave("out.bin");
    // The float bytes are IEEE single precision, lowest byte first: 1.5 is 0x3FC00000, hence
    // 0000c03f, and -2 is 0xC0000000, hence 000000c0.
    EXPECT_EQ(hex(dir.read("out.bin")),
              "ff"
              "4523"
              "feff"
              "efcdab89"
              "0000c03f"
              "0000803f"
              "000000c0"
              "0000003f");

    XchFile file = xch_open_file(path.c_str(), false);
    ASSERT_NE(file, nullptr);
    // 1 + 2 + 2 + 4 + 4 + 12 bytes were written.
    EXPECT_EQ(bin_file_size(*file), 25u);
    EXPECT_EQ(bin_read_byte(*file), 0xFF);
    EXPECT_EQ(bin_read_ushort(*file), 0x2345);
    EXPECT_EQ(bin_file_size(*file), 25u);  // the position kept
    // The bytes fe ff, written as 0xFFFE, come back sign-extended; bin_read_ushort above takes its
    // field as unsigned.
    EXPECT_EQ(bin_read_short(*file), -2);
    EXPECT_EQ(bin_read_long(*file), static_cast<std::int32_t>(0x89ABCDEF));
    EXPECT_EQ(bin_read_float(*file), 1.5f);
    float point[3];
    bin_read_point3(*file, point);
    EXPECT_EQ(point[0], 1.0f);
    EXPECT_EQ(point[1], -2.0f);
    EXPECT_EQ(point[2], 0.5f);
    // All 25 bytes are used up, so one more read meets the end of the file.
    EXPECT_EQ(raised([&] { bin_read_byte(*file); }), kXchReadWrite);
}

TEST_F(BinaryFileTest, EveryShortReadRaises22) {
    struct ShortRead {
        const char* bytes;
        std::function<void(platform::File&)> read;
    };
    // Each entry holds fewer bytes than its read needs, mostly by one: 3 of 4 for a long, 11 of 12
    // for a point. The float has 2 of 4.
    const ShortRead cases[] = {
        {"", [](platform::File& f) { bin_read_byte(f); }},
        {"\x01", [](platform::File& f) { bin_read_short(f); }},
        {"\x01", [](platform::File& f) { bin_read_ushort(f); }},
        {"\x01\x02\x03", [](platform::File& f) { bin_read_long(f); }},
        {"\x01\x02\x03", [](platform::File& f) { bin_read_ulong(f); }},
        {"\x01\x02", [](platform::File& f) { bin_read_float(f); }},
        {"12345678901",
         [](platform::File& f) {
             float point[3];
             bin_read_point3(f, point);
         }},
    };
    for (const ShortRead& c : cases) {
        SCOPED_TRACE(c.bytes);
        XchFile file = open_read("short.bin", c.bytes);
        EXPECT_EQ(raised([&] { c.read(*file); }), kXchReadWrite);
    }
    // 255 read as the last byte is a byte; the read after it raises.
    XchFile file = open_read("last.bin", "\xff");
    // Starts at a value no byte can have, so the 255 below must come from the read. A byte 0xff
    // taken as a signed char would be -1, easily confused with an end-of-file mark.
    int byte = -1;
    EXPECT_EQ(raised([&] { byte = bin_read_byte(*file); }), 0);
    EXPECT_EQ(byte, 255);
    EXPECT_EQ(raised([&] { byte = bin_read_byte(*file); }), kXchReadWrite);
}

TEST_F(BinaryFileTest, FailedCallsOfThePlatformRaiseTheFileCodes) {
    XchFile file = open_read("data.bin", "abcdefgh");
    ASSERT_EQ(bin_read_byte(*file), 'a');

    // Seven bytes are still unread, enough for a long, so the raise must come from the failing
    // call and not from a short file.
    platform::syscalls().read = [](int, void*, std::size_t) -> ssize_t {
        errno = EIO;
        return -1;
    };
    EXPECT_EQ(raised([&] { bin_read_long(*file); }), kXchReadWrite);
    platform::restore_syscalls();

    platform::syscalls().lseek = [](int fd, off_t offset, int whence) -> off_t {
        // Fails the seek to the end alone. Other seeks go to the real ::lseek, called directly
        // because the table entry now points to this function.
        if (whence == SEEK_END) {
            errno = EIO;
            return -1;
        }
        return ::lseek(fd, offset, whence);
    };
    EXPECT_EQ(raised([&] { bin_file_size(*file); }), kXchSeek);
    // Now every seek fails, including the one that asks for the current position, and the code
    // changes from kXchSeek to kXchReadWrite.
    platform::syscalls().lseek = [](int, off_t, int) -> off_t {
        errno = EIO;
        return -1;
    };
    EXPECT_EQ(raised([&] { bin_file_size(*file); }), kXchReadWrite);  // no position to keep
    platform::restore_syscalls();

    // Opened after the table is restored, so the open runs on the real calls and the failing write
    // is met by the routines under test.
    XchFile out = xch_open_file(dir.path("out.bin").c_str(), true);
    dir.leave("out.bin");
    platform::syscalls().write = [](int, const void*, std::size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    // The error has to surface from the write routine itself, not later when the file is closed.
    EXPECT_EQ(raised([&] { bin_write_short(*out, 1); }), kXchReadWrite);
    EXPECT_EQ(raised([&] { bin_write_float(*out, 1.0); }), kXchReadWrite);
}

TEST_F(BinaryFileTest, AFileThatDidNotOpenRaisesWithItsName) {
    const std::string missing = dir.path("missing.3ds");
    // The folders in this path are not created here, so opening the file for writing fails.
    const std::string unwritable = dir.path("no/such/folder/out.3ds");
    for (const bool for_writing : {false, true}) {
        const std::string& name = for_writing ? unwritable : missing;
        XchFile file = xch_open_file(name.c_str(), for_writing);
        // Opening reports failure with a null file and raises nothing; xch_check_file turns that
        // into an error carrying the name.
        EXPECT_EQ(file, nullptr);
        EXPECT_EQ(raised([&] { xch_check_file(file, name.c_str(), for_writing); }),
                  for_writing ? kXchNotOpenedWrite : kXchNotOpenedRead);
        // The text outlives the handled raise, since `raised` clears the record at its start and
        // not at its end.
        EXPECT_STREQ(xch_last_text(), name.c_str());
    }
    XchFile file = open_read("present.bin", "x");
    EXPECT_EQ(raised([&] { xch_check_file(file, "present.bin", false); }), 0);
    // Closing through the pointer also sets the caller's handle to null.
    xch_close_file(&file);
    EXPECT_EQ(file, nullptr);
}

}  // namespace
