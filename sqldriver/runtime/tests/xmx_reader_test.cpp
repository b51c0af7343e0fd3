// CKuvXmxReader: texts and number kinds, bad groups and numbers, malformed files, the cache
// budget with pinned entries, each reader's own character table, and one reader shared by
// several threads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "sqldriver/runtime/tests/file_fixture.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/runtime/xmx_reader.h"
#include "testing/temp_dir.h"

namespace {

using kuv_test::CompileMessages;
using kuv_test::RaisedBy;

// Compiles message files from small text sources, opens them with CKuvXmxReader and checks what it
// returns by group and number. Faulty files are made by altering the compiled bytes or the source
// before writing. Failures arrive in two ways: GetMessage raises, while Open returns 0 and leaves
// its code for KuvErrorCode. The last tests set a small cache budget, so that messages are dropped
// and loaded again while in use. This source has groups 0 and 2 but no group 1, a gap that the
// bad-number test relies on.
constexpr const char* kSource = R"(charset "ascii"
language "de"
module 0
1 "first text"
2 kind=7 01 02 ff
3 kind=9 0x0041 0x20AC
4 kind=10 1 2 0xFFFFFFFF 0x12345678
5 kind=11 1 0x123456789
module 2
1 "group two"
)";

class XmxReaderTest : public quill::testing::TempDirTest {
  protected:
    // The name matters only when one test needs two files at once; a second file under the default
    // name would replace the first.
    std::string Make(const std::string& source, const std::string& name = "m.xmx") {
        return dir_.write(name, CompileMessages(source));
    }
};

TEST_F(XmxReaderTest, ReadsTextsAndNumberKindsInHostOrder) {
    CKuvXmxReader reader;
    ASSERT_EQ(reader.Open(Make(kSource).c_str()), 1);
    EXPECT_EQ(reader.Open("no such file"), 1) << "an open reader reads nothing again";
    EXPECT_STREQ(reader.CharSetName(), "ascii");
    EXPECT_STREQ(reader.LanguageTag(), "de");
    // Two letters packed as base-128 digits: 100 * 128 + 101 = 12901.
    EXPECT_EQ(reader.LanguageNumber(), 'd' * 128 + 'e');

    CKuvUcStr text;
    EXPECT_EQ(reader.MessageText(0, 1, &text), 1);
    EXPECT_EQ(text, "first text");
    EXPECT_EQ(reader.MessageText(2, 1, &text), 1);
    EXPECT_EQ(text, "group two");
    EXPECT_EQ(reader.MessageText(0, 1, &text), 1) << "a second fetch does not descramble again";
    EXPECT_EQ(text, "first text");

    int length = 0;
    const auto* bytes = static_cast<const std::uint8_t*>(reader.GetMessage(0, 2, &length));
    ASSERT_EQ(length, 3);
    EXPECT_EQ(bytes[2], 0xFF);
    EXPECT_EQ(reader.FirstByte(0, 2), 1);

    const auto* units = static_cast<const std::uint16_t*>(reader.GetMessage(0, 3, &length));
    // The length counts units of the message's kind, so two 16-bit values give 2, not 4.
    ASSERT_EQ(length, 2);
    EXPECT_EQ(units[1], 0x20AC);

    const void* body = reader.GetMessage(0, 4, &length);
    EXPECT_EQ(length, 24 - 9);
    std::uint32_t words[4];
    // Copied out with a fixed size, so the test depends neither on the alignment of the body nor
    // on the length above, which is 15 for four words.
    std::memcpy(words, body, sizeof words);
    EXPECT_EQ(words[2], 0xFFFFFFFFu);
    EXPECT_EQ(words[3], 0x12345678u);

    std::uint64_t longs[2];
    std::memcpy(longs, reader.GetMessage(0, 5, nullptr), sizeof longs);
    EXPECT_EQ(longs[1], 0x123456789u);
}

TEST_F(XmxReaderTest, BadGroupsAndNumbersRaise40971) {
    CKuvXmxReader reader;
    EXPECT_EQ(RaisedBy([&] { reader.GetMessage(0, 1); }), 40971) << "closed";
    ASSERT_EQ(reader.Open(Make(kSource).c_str()), 1);
    // Group 0 holds messages 1 to 5, so 0, -1 and 6 lie just outside it. Group 1 falls in the gap
    // between the two modules, and 3 is past the last.
    const std::pair<int, int> cases[] = {{0, 0}, {0, -1}, {0, 6}, {-1, 1}, {1, 1}, {3, 1}};
    for (const auto& [group, number] : cases) {
        EXPECT_EQ(RaisedBy([&] { reader.GetMessage(group, number); }), 40971)
            << group << ":" << number;
    }
    EXPECT_EQ(RaisedBy([&] { reader.MessageText(0, 1, nullptr); }), 40971);
    CKuvUcStr text;
    // With a target string a bad number returns 0 and does not raise; only the null target above
    // does.
    EXPECT_EQ(reader.MessageText(0, 9, &text), 0);
    EXPECT_EQ(KuvErrorCode(), 40971) << "the code stays pending";
}

TEST_F(XmxReaderTest, MalformedFilesLeaveTheReaderClosed) {
    std::vector<std::uint8_t> bad_tag = CompileMessages(kSource);
    // One flipped bit in the last byte is enough for the file to be refused.
    bad_tag.back() ^= 0x01;
    std::vector<std::uint8_t> long_trailer = CompileMessages(kSource);
    // The fourth of the last seven bytes; 0x7F there makes the trailer claim more bytes than the
    // file has.
    long_trailer[long_trailer.size() - 7 + 3] = 0x7F;
    std::vector<std::uint8_t> long_charset = CompileMessages(kSource);
    // Fills the character set name with 20 letters and no terminator among them.
    std::memset(long_charset.data() + 104, 'x', 20);
    const std::pair<const char*, std::vector<std::uint8_t>> files[] = {
        {"bad tag", bad_tag},
        {"trailer longer than the file", long_trailer},
        {"charset of 20 characters", long_charset},
        {"version 2", CompileMessages(std::string("version 2\n") + kSource)},
        {"too short", {0x01, 0x02}},
    };
    for (const auto& [what, bytes] : files) {
        SCOPED_TRACE(what);
        CKuvXmxReader reader;
        EXPECT_EQ(reader.Open(dir_.write("bad.xmx", bytes).c_str()), 0);
        EXPECT_EQ(KuvErrorCode(), 40972);
        EXPECT_FALSE(reader.IsOpen());
    }
    CKuvXmxReader reader;
    EXPECT_EQ(reader.Open(dir_.path("missing.xmx").c_str()), 0);
    // A file that cannot be opened gets another code than a malformed one, so a caller can tell
    // the two apart.
    EXPECT_EQ(KuvErrorCode(), 45090);
}

TEST_F(XmxReaderTest, BudgetFlushKeepsPinnedBlocks) {
    const std::string source = R"(budget 100
module 0
1 pinned "kept across flushes of the cache"
2 "a text of some forty bytes, more or less"
3 "another text of about forty bytes or so."
)";
    CKuvXmxReader reader;
    ASSERT_EQ(reader.Open(Make(source).c_str()), 1);
    const void* pinned = reader.GetMessage(0, 1);
    reader.GetMessage(0, 2);
    reader.GetMessage(0, 3);  // reaches the budget: flushes all but the pinned block
    // The same address, not just the same text: a pointer to a pinned message stays usable across
    // a flush, which one to any other message may not.
    EXPECT_EQ(reader.GetMessage(0, 1), pinned);
    CKuvUcStr text;
    EXPECT_EQ(reader.MessageText(0, 2, &text), 1) << "loaded and descrambled once more";
    EXPECT_EQ(text, "a text of some forty bytes, more or less");
}

TEST_F(XmxReaderTest, EachReaderKeepsTheCharacterTableOfItsFile) {
    CKuvXmxReader plain;
    CKuvXmxReader latin;
    ASSERT_EQ(plain.Open(Make(kSource).c_str()), 1);
    // Both readers stay open, so a table shared between them would show the entry for 0xC9 in the
    // first as well.
    ASSERT_EQ(latin.Open(Make("char 0xC9 flags=0x01 partner=0xE9 class=0x45\n"
                              "alpha-mode 2\nmodule 0\n1 \"x\"\n",
                              "latin.xmx")
                             .c_str()),
              1);
    EXPECT_EQ(KuvXmxIsUpper(latin.CharTable(), 0xC9), 1);
    EXPECT_EQ(KuvXmxToLower(latin.CharTable(), 0xC9), 0xE9);
    EXPECT_EQ(KuvXmxCharClass(latin.CharTable(), 0xC9), 0x45);
    EXPECT_EQ(KuvXmxIsUpper(plain.CharTable(), 0xC9), 0) << "the later open changed nothing here";
    EXPECT_EQ(plain.CharTable().alpha_mode, 1);
    EXPECT_EQ(latin.CharTable().alpha_mode, 2);
    // A refused mode returns 0 and leaves the old one in force.
    EXPECT_EQ(latin.SetAlphaMode(0), 0);
    EXPECT_EQ(latin.CharTable().alpha_mode, 2);
    latin.Close();
    EXPECT_EQ(KuvXmxIsUpper(latin.CharTable(), 0xC9), 1) << "the table stays after Close";
}

TEST_F(XmxReaderTest, ThreadsShareOneReaderUnderABudget) {
    // The 20 texts come to 131 characters, more than the budget of 64, so messages are flushed
    // while other threads are fetching.
    std::string source = "budget 64\nmodule 0\n";
    for (int i = 1; i <= 20; ++i)
        source += std::to_string(i) + " \"text " + std::to_string(i) + "\"\n";
    CKuvXmxReader reader;
    ASSERT_EQ(reader.Open(Make(source).c_str()), 1);
    std::vector<std::thread> threads;
    // One counter per thread, each a separate int, so the threads need no lock to count; they are
    // read only after the joins.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                // 7 and 20 have no common factor, so each thread meets all 20 messages in every 20
                // rounds, in an order shifted by t: round 3 of thread 2 asks for 1 + 23 % 20 = 4.
                const int number = 1 + (round * 7 + t) % 20;
                // Each thread receives the text in a string of its own and holds no pointer into
                // the cache, which another thread's fetch could flush.
                CKuvUcStr text;
                if (!reader.MessageText(0, number, &text) ||
                    !(text == ("text " + std::to_string(number)).c_str())) {
                    ++wrong[t];
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
