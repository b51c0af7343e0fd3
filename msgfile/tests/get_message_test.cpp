// xmf_get_message: the numbers it answers without the file, module and number checks, the
// record kinds and their lengths, descrambling once, and entries of several messages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "msgfile/tests/xmf_fixture.h"
#include "msgfile/xmx_format.h"

namespace xmf_test {
namespace {

using ::testing::ElementsAre;

// Modules 1 and 2 are left out, which gives vacant modules below the last one, 3. Module 3 covers
// the kinds given by number, with empty records for kinds 4, 10 and 11.
constexpr char kMessagesSource[] = R"(
module 0
1 "Hello"
2 "Value %d of %s\n"
module 3
1 kind=7 01 02 ff
2 kind=9 0x0041 65 0x20AC
3 kind=12 "eleven char"
4 kind=1 "raw bytes"
5 kind=4 ""
6 kind=10
7 kind=11
8 kind=10 1 0xFFFFFFFF
9 kind=11 0x123456789
)";

class GetMessageTest : public XmfTest {
  protected:
    // The base class must run first: it sets the flavour that decides which file-access set the
    // open uses, and it clears the texts of earlier tests. A failed assertion here keeps the test
    // body from running.
    void SetUp() override {
        XmfTest::SetUp();
        ASSERT_NE(open(compile(kMessagesSource)), -1);
    }
};
XMF_ON_BOTH_FILE_SETS(GetMessageTest);

TEST_P(GetMessageTest, NumbersZeroAndMinusOneNeverReadTheFile) {
    // The file is emptied while it is open, so a read for a message would come up short and record
    // an error. Module 77 does not exist either, so these answers must come before the module
    // check as well.
    std::filesystem::resize_file(dir_.path("messages.xmx"), 0);
    int length = 99;
    EXPECT_EQ(xmf_get_message(77, 0, &length), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_STREQ(xmf_get_message(77, -1, &length), "");
    EXPECT_TRUE(recorded_texts().empty());
}

TEST_P(GetMessageTest, RefusesModulesAndNumbersOutsideTheFile) {
    struct Case {
        int module, number, code;
    };
    // A module index outside 0 to 3 gives 18, while a vacant module within that range counts as
    // having no messages and gives 7. Of the negative numbers only -1 has a special answer; -2 is
    // an error.
    const Case cases[] = {
        {4, 1, 18},              // N6: one beyond the last module
        {-1, 1, 18}, {1, 1, 7},  // vacant module
        {0, 3, 7},               // beyond the module's count
        {0, -2, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.module << ":" << c.number);
        recorded_texts().clear();
        // Starting from 99 shows that the refusal itself stores the 0.
        int length = 99;
        EXPECT_STREQ(xmf_get_message(c.module, c.number, &length), "");
        EXPECT_EQ(length, 0);
        EXPECT_THAT(recorded_codes(), ElementsAre(c.code));
    }
    recorded_texts().clear();
    xmf_get_message(4, 1, nullptr);
    EXPECT_THAT(recorded_texts()[0], testing::HasSubstr(" Invalid module id 4\n"));
}

TEST_P(GetMessageTest, GivesEachKindAsStoredWithItsLength) {
    int length = 0;
    const char* bytes = xmf_get_message(3, 1, &length);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(std::memcmp(bytes, "\x01\x02\xff", 3), 0);

    // For kind 9 the length counts units of 16 bits, not bytes: these three units take 6 bytes and
    // report 3.
    const auto* units = reinterpret_cast<const std::uint16_t*>(xmf_get_message(3, 2, &length));
    EXPECT_EQ(length, 3);
    EXPECT_THAT(std::vector<std::uint16_t>(units, units + 3), ElementsAre(0x41, 65, 0x20AC));

    EXPECT_STREQ(xmf_get_message(3, 3, &length), "eleven char");
    // The 20 bytes are 8 of record head, 11 characters and the closing NUL; the length leaves out
    // the head and the NUL.
    EXPECT_EQ(length, 11);  // a record of 20 bytes

    const char* raw = xmf_get_message(3, 4, &length);
    EXPECT_EQ(length, 9);
    // The string is built from pointer and length, so the check does not lean on a terminator
    // after the bytes.
    EXPECT_EQ(std::string(raw, 9), "raw bytes");

    EXPECT_STREQ(xmf_get_message(3, 5, &length), "");
    EXPECT_EQ(length, 0);

    // Units of 32 and 64 bits carry no terminator: an empty record has length 0.
    for (const int number : {6, 7}) {
        length = 99;
        EXPECT_NE(xmf_get_message(3, number, &length), nullptr);
        EXPECT_EQ(length, 0) << number;
    }
    // Kinds 10 and 11 report bytes, unlike kind 9: two units of 32 bits and one of 64 bits both
    // give 8. The low byte comes first, so 0x123456789 is stored as 89 67 45 23 01 00 00 00.
    const char* units32 = xmf_get_message(3, 8, &length);
    EXPECT_EQ(length, 8);
    EXPECT_EQ(std::memcmp(units32, "\x01\0\0\0\xff\xff\xff\xff", 8), 0);
    const char* units64 = xmf_get_message(3, 9, &length);
    EXPECT_EQ(length, 8);
    EXPECT_EQ(std::memcmp(units64, "\x89\x67\x45\x23\x01\0\0\0", 8), 0);

    EXPECT_STREQ(xmf_get_message(0, 2, &length), "Value %d of %s\n");
    // The line end written as \n in the source is one character here: 14 characters before it make
    // 15.
    EXPECT_EQ(length, 15);
    EXPECT_TRUE(recorded_texts().empty());
}

TEST_P(GetMessageTest, DescramblesATextOnlyOnItsFirstFetch) {
    // Equal pointers show that both fetches are served from one loaded copy, so a second
    // descrambling of that copy would show up as a changed text.
    const char* first = xmf_get_message(0, 1, nullptr);
    const char* again = xmf_get_message(0, 1, nullptr);
    EXPECT_EQ(first, again);
    EXPECT_STREQ(again, "Hello");
}

TEST_P(GetMessageTest, ReportsANumberItsEntryDoesNotHold) {
    // The patched file is written under the same name as the one SetUp opened, so that one is
    // closed first.
    xmf_close();
    Bytes file = compile(kMessagesSource);
    file[record_at(file, 0) + 1] = 9;  // message 0:1's record now says it is message 9
    ASSERT_NE(open(file), -1);
    EXPECT_STREQ(xmf_get_message(0, 1, nullptr), "");
    // Number 1 is within the module's count, so the first check passes. It is the search through
    // the entry's records that finds no match, and it ends with the same error 7.
    EXPECT_THAT(recorded_codes(), ElementsAre(7));
}

TEST(GetMessageClosed, ReportsError16AndStillAnswersZeroAndMinusOne) {
    recorded_texts().clear();
    xmf_open("/nonexistent/xmf-test.xmx", record_error);  // only to install the callback
    recorded_texts().clear();
    EXPECT_EQ(xmf_get_message(2, 0, nullptr), nullptr);
    EXPECT_STREQ(xmf_get_message(2, -1, nullptr), "");
    EXPECT_STREQ(xmf_get_message(2, 5, nullptr), "");
    // With a file open, 0 and -1 are answered silently; with none open they keep their answers but
    // report 16 like any other number.
    EXPECT_THAT(recorded_codes(), ElementsAre(16, 16, 16));
    EXPECT_THAT(recorded_texts()[2],
                testing::HasSubstr("Not able to retrieve message 2:5. Initialization failure.\n"));
}

// Entries of three messages: records of odd length are padded, kinds mix within an entry.
class SharedEntryTest : public XmfTest {};
XMF_ON_BOTH_FILE_SETS(SharedEntryTest);

TEST_P(SharedEntryTest, FindsEveryMessageOfAnEntry) {
    ASSERT_NE(open(compile(R"(
per-entry 3
module 0
1 "a"
2 "bb"
3 kind=7 0a 0b 0c
4 "dddd"
5 kind=1 "e"
module 1
1 "only"
)")),
              -1);
    // Message 2 is found by stepping over the record of message 1, and fetching 1 afterwards shows
    // that each search starts again at the head of the entry. Messages 4 and 5 lie in the module's
    // second entry.
    EXPECT_STREQ(xmf_get_message(0, 2, nullptr), "bb");
    EXPECT_STREQ(xmf_get_message(0, 1, nullptr), "a");
    int length = 0;
    EXPECT_EQ(std::memcmp(xmf_get_message(0, 3, &length), "\x0a\x0b\x0c", 3), 0);
    EXPECT_EQ(length, 3);
    EXPECT_STREQ(xmf_get_message(0, 4, nullptr), "dddd");
    EXPECT_EQ(*xmf_get_message(0, 5, &length), 'e');
    EXPECT_EQ(length, 1);
    EXPECT_STREQ(xmf_get_message(1, 1, nullptr), "only");
    EXPECT_TRUE(recorded_texts().empty());
}

}  // namespace
}  // namespace xmf_test
