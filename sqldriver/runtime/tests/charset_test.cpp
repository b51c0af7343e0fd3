// Character sets: the definition files of the build tree loaded through kuv.ini and every byte
// and pair converted both ways as glibc's iconv converts them; escapes and room; composition
// of marks; malformed files refused with their conditions; loads from several threads.
#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "sqldriver/runtime/charset.h"
#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/profile.h"
#include "sqldriver/runtime/tests/file_fixture.h"
#include "sqldriver/runtime/tests/text_fixture.h"
#include "sqldriver/runtime/unicode_tables.h"
#include "testing/temp_dir.h"

namespace {

using kuv_test::RaisedBy;
using kuv_text_test::CurrentContext;
using kuv_text_test::DataFile;

// Checks the conversions between native text and UTF-16, with iconv as the reference for the sets
// that come from files. The parameterised fixture loads one set through kuv.ini and sends every
// native character through Check, which decodes it, compares, and encodes the result back. The
// other tests use the built-in ascii set, a set filled in memory, or definition sources that are
// compiled into a temporary file and loaded through a temporary profile. Loaded sets stay in a
// registry shared by the whole process, so the tests that load sets empty it when they finish.
// RaisedBy turns a raised condition into its code, with 0 for none.
constexpr char16_t kUnmapped = 0xFFFD;

// One conversion direction of iconv, between a set and UTF-16LE.
class Iconv {
  public:
    // iconv_open reports failure as the value -1, not as null; ok() tests for that and the
    // destructor closes only a descriptor that was opened.
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok()) iconv_close(cd_);
    }
    // A copy would close the same descriptor a second time.
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // The converted bytes, or nothing when iconv refuses them.
    std::string convert(const std::string& in) {
        // Puts the descriptor back into its initial state, so an earlier refused input has no
        // effect on this conversion.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string input = in;
        // Four bytes for each input byte and 8 to spare: a single byte gets room for 12, where one
        // UTF-16 unit needs 2.
        std::string out(4 * in.size() + 8, '\0');
        char* in_at = input.data();
        char* out_at = out.data();
        std::size_t in_left = input.size(), out_left = out.size();
        // Invalid and incomplete input both end here; the empty result is what Check takes as "not
        // mapped".
        if (iconv(cd_, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1)) {
            return "";
        }
        // out_left is the room that was not used, so the difference is the number of bytes
        // written.
        out.resize(out.size() - out_left);
        return out;
    }

  private:
    iconv_t cd_;
};

// The code as UTF-16LE bytes, low byte first: U+3042 becomes 0x42 0x30.
std::string utf16(char16_t code) {
    return std::string{static_cast<char>(code & 0xFF), static_cast<char>(code >> 8)};
}

struct SetCase {
    const char* name;
    const char* iconv_name;
    std::set<unsigned> beyond_glibc;  // single bytes only the set maps (as Windows does)
};

class CharSetFileTest : public ::testing::TestWithParam<SetCase> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(decoder_.ok() && encoder_.ok()) << "iconv has no " << GetParam().iconv_name;
        CKuvProfile profile(DataFile("kuv.ini").c_str());
        // The profile lives only for this call; set_ stays valid after it because the registry
        // keeps the set until KuvFreeCharSets.
        ASSERT_EQ(RaisedBy([&] { set_ = KuvLoadCharSet(GetParam().name, &profile); }), 0);
        ASSERT_NE(set_, nullptr);
    }
    void TearDown() override { KuvFreeCharSets(); }

    // Checks one native character both ways against iconv.
    void Check(const std::string& native, std::uint32_t packed) {
        const std::string decoded = decoder_.convert(native);
        const char16_t ours = KuvNativeCharToUcs(packed, set_);
        // Two bytes are exactly one UTF-16 unit. Without them the set must give U+FFFD, except for
        // the single bytes listed in beyond_glibc, which are not compared.
        if (decoded.size() != 2) {
            if (native.size() == 1 && GetParam().beyond_glibc.count(packed)) return;
            EXPECT_EQ(ours, kUnmapped) << std::hex << packed;
            return;
        }
        // The casts keep bytes from 0x80 up from being sign-extended; 0x42 0x30 gives 0x3042.
        const auto code = static_cast<char16_t>(static_cast<unsigned char>(decoded[0]) |
                                                static_cast<unsigned char>(decoded[1]) << 8);
        ASSERT_EQ(ours, code) << std::hex << packed;
        // Back: the native code iconv gives for it. A code with several native codes (cp932's
        // NEC and IBM rows) goes back to the first of them in the file, which iconv need not
        // choose; it reads as the same code.
        const std::string encoded = encoder_.convert(utf16(code));
        std::uint32_t expected = 0;
        // Walks from the last byte to the first, so the first byte ends up lowest, as in `packed`:
        // 0x82 0xA0 gives 0xA082.
        for (std::size_t i = encoded.size(); i-- > 0;) {
            expected = expected << 8 | static_cast<unsigned char>(encoded[i]);
        }
        const std::int32_t back = KuvUcsCharToNative(code, set_);
        // Agreement with iconv ends the check; any other answer counts as a code with several
        // native codes and must pass the two tests below.
        if (back == static_cast<std::int32_t>(expected)) return;
        ++several_;
        EXPECT_EQ(KuvNativeCharToUcs(static_cast<std::uint32_t>(back), set_), code);
        EXPECT_LT(big_endian(static_cast<std::uint32_t>(back)), big_endian(expected))
            << std::hex << "U+" << unsigned{code};
    }
    // Swaps a packed pair so that the lead byte counts most: 0xA082 becomes 0x82A0. Packed numbers
    // compare by the second byte first, which is not the order of the codes in the file; single
    // bytes stay as they are.
    static std::uint32_t big_endian(std::uint32_t packed) {
        return packed < 256 ? packed : (packed & 0xFF) << 8 | packed >> 8;
    }

    // How many codes went back to another native code than the one iconv gives.
    int several_ = 0;
    Iconv decoder_{"UTF-16LE", GetParam().iconv_name};
    Iconv encoder_{GetParam().iconv_name, "UTF-16LE"};
    const KuvCharSet* set_ = nullptr;
};

TEST_P(CharSetFileTest, EveryByteAndPairConvertsAsIconvDoes) {
    for (unsigned b = 1; b < 256; ++b) {
        if (!KuvIsLeadByte(set_, static_cast<unsigned char>(b))) {
            Check(std::string(1, static_cast<char>(b)), b);
            continue;
        }
        // Starts at 1, because a pair with second byte 0 would pack to the same number as the lead
        // byte alone.
        for (unsigned second = 1; second < 256; ++second) {
            Check(std::string{static_cast<char>(b), static_cast<char>(second)}, b | second << 8);
        }
    }
    // Only cp932 may differ from iconv on the way back; in the other sets a single difference
    // fails the test.
    EXPECT_EQ(several_ > 0, GetParam().name == std::string("cp932"));
}

TEST_P(CharSetFileTest, TextRoundTripsThroughTheSet) {
    const std::string native = GetParam().name == std::string("cp932")
                                   ? "abc \x82\xa0\x88\x9f\x83\x41 \xb1"  // kana, kanji, half-width
                                   : "caf\xe9 na\xefve \xc0";
    char16_t units[64];
    const int count = KuvNativeToUcs(units, 64, native.c_str(), -1, set_);
    // Compares the memory of the units with UTF-16LE bytes, two for each unit, so it relies on a
    // little-endian machine.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(units), 2 * count), decoder_.convert(native));
    char back[64];
    // The returned length leaves out the terminator, so it equals the size of the original text.
    EXPECT_EQ(KuvUcsToNative(back, sizeof back, units, count, set_),
              static_cast<int>(native.size()));
    EXPECT_EQ(back, native);
    EXPECT_EQ(KuvCharSetName(set_), std::string(GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(
    Sets, CharSetFileTest,
    ::testing::Values(SetCase{"cp1252", "CP1252", {}}, SetCase{"iso8859-1", "ISO-8859-1", {}},
                      SetCase{"cp932", "CP932", {0x80, 0xA0, 0xFD, 0xFE, 0xFF}}),
    [](const auto& info) {
        std::string name = info.param.name;
        // GoogleTest accepts only letters, digits and underscores in these names, so "iso8859-1"
        // becomes "iso88591".
        std::erase(name, '-');
        return name;
    });

// ---- The built-in set, escapes and room ------------------------------------------------------

TEST(CharSetTest, AsciiEscapesWhatItCannotRepresent) {
    // Names are found without regard to case; the set reports its own spelling.
    const KuvCharSet* ascii = KuvFindCharSet("ASCII");
    ASSERT_NE(ascii, nullptr);
    EXPECT_STREQ(KuvCharSetName(ascii), "ascii");
    char out[16];
    // One byte for "a" and seven for the escape make 8.
    EXPECT_EQ(KuvUcsToNative(out, sizeof out, u"a\u00e9", -1, ascii), 8);
    EXPECT_STREQ(out, "a\\U+00E9");
    // The whole text needs 1 + 7 + 1 = 9 bytes with its terminator; with 7 the escape is left out
    // entirely.
    EXPECT_EQ(KuvUcsToNative(out, 7, u"a\u00e9", -1, ascii), 1);  // no partial escape
    EXPECT_STREQ(out, "a");
    char16_t back[8];
    // The escape of U+E800 yields no unit, so two escapes and "x" give only 2.
    EXPECT_EQ(KuvNativeToUcs(back, 8, "\\U+00E9\\U+E800x", -1, ascii), 2);
    EXPECT_EQ(std::u16string(back), u"\u00e9x");
    // Plain ASCII text converts unit for unit, within the room given.
    std::fill(std::begin(back), std::end(back), u'#');
    EXPECT_EQ(KuvNativeToUcs(back, 3, "abcdef", -1, ascii), 3);
    EXPECT_EQ(std::u16string(back, 4), u"abc#") << "full: no terminator";
    EXPECT_EQ(KuvNativeToUcs(back, 8, "abcdef", 4, ascii), 4);
    EXPECT_EQ(std::u16string(back), u"abcd");
    // With a null target the units are only counted, and the zero byte ends the text at 3 although
    // the length given is 5.
    EXPECT_EQ(KuvNativeToUcs(nullptr, -1, "abc\0d", 5, ascii), 3);
    // A backslash that starts no full escape is an ordinary character.
    EXPECT_EQ(KuvNativeToUcs(back, 8, "a\\b", -1, ascii), 3);
    EXPECT_EQ(std::u16string(back), u"a\\b");
    // The conversion of a single character writes no escape; -1 says that the set lacks the code.
    EXPECT_EQ(KuvUcsCharToNative(0xE9, ascii), -1);
    const char* cursor = "\\U+E800\\U+0041z";
    // Skips the U+E800 escape and returns the next character, leaving the cursor behind both
    // escapes.
    EXPECT_EQ(KuvNextNativeChar(&cursor, ascii), u'A');
    EXPECT_STREQ(cursor, "z");

    CurrentContext context;
    EXPECT_EQ(RaisedBy([&] { KuvUcsToNativeStrict(out, sizeof out, u"\u00e9", -1, ascii); }),
              kKuvErrNotInRepertoire);
    EXPECT_EQ(context.LastText(), "character U+00E9 not in repertoire ascii");
}

// A set of one row made in memory: ASCII letters and byte 1 for the combining acute accent.
struct MarkSet {
    KuvCharSet set{};
    MarkSet() {
        // The first mapping wins in both directions, which is why the letters go in before the
        // attempt to remap 'q' below.
        for (unsigned b = 'a'; b <= 'z'; ++b) KuvCharSetMap(&set, b, static_cast<char16_t>(b));
        KuvCharSetMap(&set, 1, 0x0301);
        KuvCharSetMap(&set, 2, 0x0301);    // a second native code: the first pair stays
        KuvCharSetMap(&set, 'q', 0x0300);  // 'q' keeps its first code
    }
    ~MarkSet() {
        // KuvCharSetMap allocates the rows, while the set itself is a member, so only the rows are
        // freed.
        for (auto* row : set.to_ucs) KuvMemFree(row);
        for (auto* row : set.to_native) KuvMemFree(row);
    }
};

TEST(CharSetTest, BasesAndTheirMarksArriveComposedAndNothingIsLost) {
    const kuv_text_test::UnicodeTablesState loaded(true);
    const MarkSet marks;
    EXPECT_EQ(KuvUcsCharToNative(0x0301, &marks.set), 1);
    EXPECT_EQ(KuvNativeCharToUcs('q', &marks.set), u'q');
    char16_t out[64];
    // Letters the set maps to themselves; "A" it does not map at all.
    EXPECT_EQ(KuvNativeToUcs(out, 64, "cafe", -1, &marks.set), 4);
    EXPECT_EQ(std::u16string(out), u"cafe");
    // An unmapped byte still takes one unit, U+FFFD, so the count stays 4.
    EXPECT_EQ(KuvNativeToUcs(out, 64, "cAfe", -1, &marks.set), 4);
    EXPECT_EQ(std::u16string(out), u"c\ufffdfe");
    // Five bytes become four units: "e" and the accent from byte 1 join into U+00E9.
    EXPECT_EQ(KuvNativeToUcs(out, 64, "cafe\x01", -1, &marks.set), 4);
    EXPECT_EQ(std::u16string(out), u"caf\u00e9");
    EXPECT_EQ(KuvNativeUcsLength("cafe\x01", -1, &marks.set), 5);  // before composition
    // Marks that compose to nothing stay, also beyond what one group gathers.
    EXPECT_EQ(KuvNativeToUcs(out, 64, "e\x01\x01", -1, &marks.set), 3);
    const std::string many = "e" + std::string(20, '\x01');
    EXPECT_EQ(KuvNativeToUcs(out, 64, many.c_str(), -1, &marks.set), 21);
    EXPECT_EQ(std::u16string(out), u"e" + std::u16string(20, 0x0301));
    // The filler shows whether anything is written past the two units of room.
    std::fill(std::begin(out), std::end(out), u'#');
    EXPECT_EQ(KuvNativeToUcs(out, 2, "cafe\x01", -1, &marks.set), 2);  // full: no terminator
    EXPECT_EQ(out[2], u'#');
}

// ---- Loading and its failures ----------------------------------------------------------------

// A definition file's source with the given messages from 3 on.
std::string definition(const std::vector<std::string>& messages) {
    // Messages 1 and 2 hold the name and description; the numbering goes on from 3 in the order
    // given, so the position in `messages` decides how the loader reads each one.
    std::string source = "charset \"ascii\"\nmodule 1\n1 \"test\"\n2 \"a test set\"\n";
    int number = 3;
    for (const std::string& message : messages) {
        source += std::to_string(number++) + " " + message + "\n";
    }
    return source;
}

// A message of `count` numbers: `first`, then 0x0041 for the rest. units(257, "0") is therefore
// row number 0 followed by 256 codes, all "A".
std::string units(int count, const std::string& first = "0") {
    std::string text = "kind=9 " + first;
    for (int i = 1; i < count; ++i) text += " 0x0041";
    return text;
}

class CharSetLoadTest : public quill::testing::TempDirTest {
  protected:
    // Loads set `name` through a profile naming `file` for it.
    EKuvErrorCode Load(const char* name, const std::string& file) {
        const std::string ini = dir_.write(
            "test.ini", "[Character Sets]\r\n" + std::string(name) + " = " + file + "\r\n");
        CKuvProfile profile(ini.c_str());
        return RaisedBy([&] { KuvLoadCharSet(name, &profile); });
    }
    std::string Make(const std::vector<std::string>& messages) {
        // Each call writes the same set.xmx, so a file must be loaded before the next one is made.
        return dir_.write("set.xmx", kuv_test::CompileMessages(definition(messages)));
    }
    void TearDown() override { KuvFreeCharSets(); }

    CurrentContext context_;
};

TEST_F(CharSetLoadTest, AValidFileJoinsTheRegistryOnce) {
    const std::string file =
        Make({"kind=7 01", "kind=7 00", units(16), units(257, "0"), "kind=9 0xFFFF"});
    ASSERT_EQ(Load("mine", file), 0);
    const KuvCharSet* set = KuvFindCharSet("MINE");
    ASSERT_NE(set, nullptr);
    // The row maps all 256 bytes to "A", byte 0x20 among them.
    EXPECT_EQ(KuvNativeCharToUcs(0x20, set), u'A');
    EXPECT_EQ(KuvUcsCharToNative(u'A', set), 0);  // the first of the 256 pairs stays
    // A set already in the registry can become the default without a profile.
    EXPECT_EQ(KuvSetDefaultCharSet("mine", nullptr), set);
    EXPECT_STREQ(KuvDefaultCharSetName(), "mine");
    KuvFreeCharSets();
    // Freeing the sets also puts the default back to the built-in one.
    EXPECT_STREQ(KuvDefaultCharSetName(), "ascii");
}

TEST_F(CharSetLoadTest, MalformedFilesAreRefusedWith40990) {
    // Each case departs from the valid file above in one respect: the bitmap has 15 units, the row
    // number is 0x0100 = 256 where 255 is the last, the closing word is wrong, the row has 199
    // codes instead of 256, or the bitmap comes as bytes.
    const std::vector<std::string> cases[] = {
        {"kind=7 01", "kind=7 00", units(15), "kind=9 0xFFFF"},  // a 15-unit bitmap
        {"kind=7 01", "kind=7 00", units(16), units(257, "0x0100"), "kind=9 0xFFFF"},  // row 256
        {"kind=7 01", "kind=7 00", units(16), units(257), "kind=9 0xFFFE"},            // bad end
        {"kind=7 01", "kind=7 00", units(16), units(200)},                             // short row
        {"kind=7 01", "kind=7 00", "kind=7 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10"},
    };
    for (const auto& messages : cases) {
        EXPECT_EQ(Load("bad", Make(messages)), kKuvErrCharSetFileInvalid) << definition(messages);
        EXPECT_EQ(context_.LastText(), "invalid format of the character set definition file bad");
    }
    // A refused set must not stay in the registry, so looking it up finds nothing.
    EXPECT_EQ(RaisedBy([] { KuvFindCharSet("bad"); }), kKuvErrCharSetUndefined);  // not kept
}

TEST_F(CharSetLoadTest, NamesWithoutKeyOrFileAreReported) {
    EXPECT_EQ(Load("present", dir_.path("none.xmx")), kKuvErrCharSetFileNotFound);
    EXPECT_EQ(context_.LastText(),
              "character set definition file " + dir_.path("none.xmx") + " not found");
    EXPECT_EQ(Load("present", "x"), kKuvErrCharSetFileNotFound);
    // The new profile has the section but not the key, which is another condition than a key whose
    // file is nowhere.
    const std::string ini = dir_.write("test.ini", "[Character Sets]\r\nother = x\r\n");
    CKuvProfile profile(ini.c_str());
    EXPECT_EQ(RaisedBy([&] { KuvLoadCharSet("absent", &profile); }), kKuvErrCharSetUndefined);
    EXPECT_EQ(context_.LastText(), "character set name absent not defined in KUV.INI file");
    const std::string long_name(32, 'n');
    // A name of 32 characters ends in the same condition as a missing key.
    EXPECT_EQ(RaisedBy([&] { KuvLoadCharSet(long_name.c_str(), &profile); }),
              kKuvErrCharSetUndefined);
}

TEST(CharSetThreadsTest, ThreadsLoadingOneSetAtOnceGetTheSameOne) {
    // Empties the registry first, so that the threads have to load the set instead of finding it.
    KuvFreeCharSets();
    const std::vector<const void*> found = kuv_text_test::FromThreads(
        [](CKuvProfile& profile) -> const void* { return KuvLoadCharSet("cp932", &profile); });
    // Without this check, failed loads would compare equal as null pointers.
    ASSERT_NE(found[0], nullptr);
    for (const void* set : found) EXPECT_EQ(set, found[0]);
    KuvFreeCharSets();
}

}  // namespace
