// xmf_open: finding the block from the trailer, the header checks, the character table and the
// alphabetic mode, the check value, and what a failed open leaves behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "msgfile/tests/xmf_fixture.h"
#include "msgfile/xmx_format.h"
#include "platform/endian.h"

namespace xmf_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr char kOpenSource[] = R"(
description "Open tests"
charset "latin-1"
language "es"
char 0xE9 flags=0x02 partner=0xC9 class=0x65
module 0
1 "first"
2 "second"
)";

class OpenTest : public XmfTest {};
XMF_ON_BOTH_FILE_SETS(OpenTest);

TEST_P(OpenTest, ReturnsTheCheckValueAndKeepsTheHeaderNames) {
    const Bytes file = compile(kOpenSource);
    std::uint32_t expected = 0;
    // The check value is the exclusive or of the first 512 bytes, taken as 128 little-endian words
    // of 32 bits. xmf_open returns it as a signed number.
    for (std::size_t i = 0; i < 512; i += 4) expected ^= platform::load_le32(file.data() + i);
    EXPECT_EQ(open(file), static_cast<std::int32_t>(expected));
    EXPECT_TRUE(recorded_texts().empty());
    const XmfFileInfo* info = xmf_file_info();
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->charset, "latin-1");
    EXPECT_STREQ(info->language, "es");
    // Two letters make the number, the first weighted by 128: 101 * 128 + 115 = 13043 for "es".
    EXPECT_EQ(info->language_number, 'e' * 128 + 's');
    EXPECT_EQ(xmf_char_type(0xE9), xmx::kCharLower);
    EXPECT_EQ(xmf_char_class(0xE9), 0x65);
    EXPECT_STREQ(xmf_get_message(0, 2, nullptr), "second");
}

TEST_P(OpenTest, FindsTheBlockBehindOtherBytesAndUnderAnyCaseOrSeparator) {
    // The trailer at the end of the file leads back to the start of the block. Offsets in the
    // header count from that start, so the 1000 bytes in front must not shift any table or record.
    Bytes file(1000, 0x5A);  // as if a program came first
    const Bytes block = compile(kOpenSource);
    file.insert(file.end(), block.begin(), block.end());
    const std::string written = dir_.write("Program.EXE", file);
    // "Program.EXE" has 11 characters. Only the file name changes case, while the next line turns
    // every slash of the path into a backslash.
    std::string spelled = written.substr(0, written.size() - 11) + "program.exe";
    std::replace(spelled.begin(), spelled.end(), '/', '\\');
    // The text after the assertion is evaluated only when it fails. On success no error is
    // recorded and front() would have nothing to read.
    ASSERT_NE(xmf_open(spelled.c_str(), record_error), -1) << recorded_texts().front();
    EXPECT_STREQ(xmf_get_message(0, 1, nullptr), "first");
}

// Each case damages a good file; every one is refused with its error and leaves the library
// closed (a later fetch reports error 16).
struct HeaderDamage {
    const char* name;
    void (*apply)(Bytes& file);
    int code;
};

// The length is the first field of the trailer and comes before the tag. It tells the open how far
// back the block begins.
void set_trailer_length(Bytes& file, std::uint32_t length) {
    platform::store_le32(file.data() + file.size() - xmx::kTrailerSize, length);
}

// The code shows which step refused the file: 4 the trailer, 11 a header cut short, 15 header
// contents that do not hold, 2 the character table and 3 the alphabetic mode. Each damage must
// leave the earlier steps intact, or a different code comes up.
const HeaderDamage kHeaderDamages[] = {
    {"TrailerLengthZero", [](Bytes& f) { set_trailer_length(f, 0); }, 4},
    {"TrailerLengthBeyondFile",
     [](Bytes& f) { set_trailer_length(f, static_cast<std::uint32_t>(f.size() - 6)); }, 4},
    {"TagFirstByte", [](Bytes& f) { f[f.size() - 3] = 'X'; }, 4},
    {"TagLastByte", [](Bytes& f) { f[f.size() - 1] ^= 0x01; }, 4},
    {"ShorterThanTrailer", [](Bytes& f) { f.erase(f.begin(), f.end() - 5); }, 4},
    {"HeaderShort",
     [](Bytes& f) {
         // The 107 bytes kept are 100 of block and 7 of trailer. With the length set to match, the
         // trailer passes and the header is the first thing to run short.
         f.erase(f.begin(), f.end() - 107);
         set_trailer_length(f, 100);
     },
     11},
    {"Version2", [](Bytes& f) { platform::store_le16(f.data() + xmx::kVersionOffset, 2); }, 15},
    {"CharsetWithoutNul",
     [](Bytes& f) { std::fill_n(f.begin() + xmx::kCharSetNameOffset, xmx::kCharSetNameSize, 'x'); },
     15},
    {"LanguageWithoutNul",
     [](Bytes& f) { std::fill_n(f.begin() + xmx::kLanguageOffset, xmx::kLanguageSize, 'x'); }, 15},
    {"NoMessagesPerEntry", [](Bytes& f) { set_header_number(f, xmx::kN8MessagesPerEntry, 0); }, 15},
    {"TablesBeyondBlock", [](Bytes& f) { set_header_number(f, xmx::kN9EntryCount, 0x40000000); },
     15},
    {"CharTableShort",
     [](Bytes& f) {
         // From this offset only 107 bytes remain to the end of the file, too few for 256 entries.
         set_header_number(f, xmx::kN1CharTableOffset,
                           static_cast<std::uint32_t>(f.size() - xmx::kTrailerSize - 100));
     },
     2},
    {"AlphaModeShort",
     [](Bytes& f) {
         // The 256 entries now end one byte before the end of the file. The table reads in full,
         // and the 16-bit mode behind it finds one byte of its two.
         set_header_number(f, xmx::kN1CharTableOffset,
                           static_cast<std::uint32_t>(f.size() - 256 * xmx::kCharEntrySize - 1));
     },
     3},
};

class OpenDamageTest : public OpenTest {};

TEST_P(OpenDamageTest, RefusesEveryDamagedFileWithItsError) {
    for (const HeaderDamage& damage : kHeaderDamages) {
        SCOPED_TRACE(damage.name);
        recorded_texts().clear();
        Bytes file = compile(kOpenSource);
        damage.apply(file);
        EXPECT_EQ(open(file), -1);
        xmf_get_message(0, 1, nullptr);
        EXPECT_THAT(recorded_codes(), ElementsAre(damage.code, 16));
        EXPECT_EQ(xmf_file_info(), nullptr);
    }
}
XMF_ON_BOTH_FILE_SETS(OpenDamageTest);

TEST_P(OpenTest, MissingFileNamesThePath) {
    const std::string missing = dir_.path("absent.xmx");
    EXPECT_EQ(xmf_open(missing.c_str(), record_error), -1);
    // This must be an ASSERT, because the next check reads the first text and there has to be one.
    ASSERT_THAT(recorded_codes(), ElementsAre(1));
    EXPECT_THAT(recorded_texts()[0],
                HasSubstr("Can't open compiled message file '" + missing + "'\n"));
}

TEST_P(OpenTest, FailedOpenClosesTheFileOpenBefore) {
    ASSERT_NE(open(compile(kOpenSource)), -1);
    EXPECT_EQ(xmf_open(dir_.path("absent.xmx").c_str(), record_error), -1);
    xmf_get_message(0, 1, nullptr);
    // The 16 shows that the fetch does not fall back on the file opened first, although that file
    // was good.
    EXPECT_THAT(recorded_codes(), ElementsAre(1, 16));
}

TEST_P(OpenTest, TakesTheAlphabeticModeOnlyFrom1To3) {
    // The alphabetic mode is a 16-bit number directly behind the 256 character entries. The block
    // starts at byte 0 here, so the header's offset serves as a file position.
    Bytes file = compile(kOpenSource);
    const std::size_t mode_at =
        header_number(file, xmx::kN1CharTableOffset) + 256 * xmx::kCharEntrySize;
    platform::store_le16(file.data() + mode_at, 2);
    ASSERT_NE(open(file), -1);
    EXPECT_EQ(xmf_alpha_mode(), 2);

    // Mode 1 differs both from the 2 of the first file and from the 4 of the next. Finding 1 after
    // the open proves that the value out of range was ignored without an error and the mode in
    // force was kept.
    xmf_set_alpha_mode(1);
    platform::store_le16(file.data() + mode_at, 4);
    ASSERT_NE(open(file), -1);
    EXPECT_TRUE(recorded_texts().empty());
    EXPECT_EQ(xmf_alpha_mode(), 1);
    // The counter is an int because a 16-bit one would wrap after 0xFFFF and never end the loop.
    // ASSERT stops at the first wrong code instead of reporting thousands.
    for (int code = 0; code <= 0xFFFF; ++code) ASSERT_EQ(xmf_char_kind(code), 0) << code;
}

TEST(FileSetSelection, FollowsTheVersionWordsTopBit) {
    platform::set_os_flavour(platform::OsFlavour::kWindowsNT);
    ASSERT_EQ(xmf_init_io(), 0);
    // The set is chosen when xmf_init_io runs, so it is called again after each change of flavour.
    // The read pointer is copied out to compare it with those of later choices.
    const auto streams_read = xmf_file_access().read;
    platform::set_os_flavour(platform::OsFlavour::kWin32s);
    ASSERT_EQ(xmf_init_io(), 0);
    const auto windows_read = xmf_file_access().read;
    platform::set_os_flavour(platform::OsFlavour::kWindows95);
    ASSERT_EQ(xmf_init_io(), 0);
    EXPECT_EQ(xmf_file_access().read, windows_read);
    EXPECT_NE(windows_read, streams_read);
    // This test has no XmfTest fixture to put the flavour back, so it does so itself for the tests
    // that follow.
    platform::set_os_flavour(platform::OsFlavour::kWindowsNT);
}

TEST_P(OpenTest, ReadsLittleEndianNumbersInHostOrder) {
    const std::string path = dir_.write(
        "numbers.bin", {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x01, 0x00, 0x02, 0x00, 0xFF});
    // No xmf_open comes before the direct use of the file access, so the set for this flavour has
    // to be chosen here.
    ASSERT_EQ(xmf_init_io(), 0);
    const XmfFileAccess& io = xmf_file_access();
    XmfFile* file = io.open(path.c_str());
    ASSERT_NE(file, nullptr);
    std::uint16_t u16 = 0;
    std::uint32_t u32 = 0;
    std::uint16_t units[3] = {};
    EXPECT_EQ(xmf_read_u16(file, &u16), 1u);
    EXPECT_EQ(xmf_read_u32(file, &u32), 1u);
    // Five bytes are left for three units of two bytes. Only the two complete units are counted,
    // yet the odd byte is consumed, so the position ends at 2 + 4 + 5 = 11.
    EXPECT_EQ(xmf_read_array(file, units, 3, 2), 2u);  // the last unit is cut short
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(u32, 0x12345678u);
    EXPECT_EQ(units[0], 1);
    EXPECT_EQ(units[1], 2);
    EXPECT_EQ(io.tell(file), 11);
    EXPECT_EQ(io.close(file), 0);
}

}  // namespace
}  // namespace xmf_test
