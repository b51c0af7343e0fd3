// The text routines and small helpers tavrel's dialogs share, with the message file's and the
// host's character tables: comparison ignoring case, upper-casing, line reading, copies that
// reuse their block, items by type and reals that count as equal.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "hostlink/qel.h"
#include "msgfile/xmf.h"
#include "programs/tavrel/tvr_strings.h"
#include "programs/tavrel/tvr_support.h"
#include "standins/host/link/tests/in_process_host.h"

namespace tavrel::testing {
namespace {

class StringsTest : public quillhost::testing::InProcessLinkTest {
  protected:
    // The base has to be set up before the link starts, and the link must run before a test calls
    // a routine that reads the host's tables.
    void SetUp() override {
        InProcessLinkTest::SetUp();
        start_link();
    }
};

TEST_F(StringsTest, ComparesIgnoringCaseByTheClassWords) {
    struct Case {
        const char* a;
        const char* b;
        int whole;
        int first_three;
    };
    // The result is -1, 0 or 1, and a string that is the start of another sorts before it. "abcX"
    // and "abcY" differ only past the third character, so just the whole comparison sees it. By
    // bytes "Zeta" would come before "\xE1rbol", as 0x5A is below 0xE1; the class words reverse
    // that.
    const Case cases[] = {
        {"Green", "gREEN", 0, 0},
        {"abc", "abd", -1, -1},
        {"abd", "abc", 1, 1},
        {"abcX", "abcY", -1, 0},
        {"ab", "abc", -1, -1},
        {"abc", "ab", 1, 1},
        {"", "", 0, 0},
        {"Zeta", "\xE1rbol", 1, 1},        // by class words, not bytes
        {"\xC1rbol", "\xE1rbol", -1, -1},  // accented letters: the host's table has no case
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tvr_compare_nocase(c.a, c.b), c.whole) << c.a << " / " << c.b;
        EXPECT_EQ(tvr_compare_nocase_n(c.a, c.b, 3), c.first_three) << c.a << " / " << c.b;
    }
    // A count of zero compares nothing, so different strings are equal.
    EXPECT_EQ(tvr_compare_nocase_n("abc", "xyz", 0), 0);
}

TEST_F(StringsTest, UpperCasesByTheHostsTable) {
    // An array, not a pointer to a literal, because the text is changed in place.
    char text[] = "Dim-style 2b \xE1";
    tvr_upcase(text);
    EXPECT_STREQ(text, "DIM-STYLE 2B \xE1");
}

TEST_F(StringsTest, ReadsLinesWithEveryLineEndAndCutsLongOnes) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    // "\r\n" and "\n\r" each count as one line end, while "\n\n" is two and yields the empty line.
    // The last line has no end and is still returned.
    std::fputs("one\r\ntwo\n\rthree\rfour\n\nlong line here\nlast", file);
    std::rewind(file);
    std::vector<std::string> lines;
    // Room for four characters and the terminator: "three" comes back as "thre", and its rest is
    // dropped, not returned as the next line.
    char buffer[5];
    while (tvr_read_line(buffer, sizeof buffer, file) != nullptr) lines.emplace_back(buffer);
    std::fclose(file);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "thre", "four", "", "long", "last"}));
}

TEST_F(StringsTest, CopiesIntoTheOldBlockWhenItFits) {
    char* slot = nullptr;
    char* first = tvr_strdup_reuse("a long enough text", &slot);
    ASSERT_EQ(first, slot);
    // 12 characters go into a block made for 18, so the address stays the same.
    EXPECT_EQ(tvr_strdup_reuse("shorter text", &slot), first) << "6 shorter: reused";
    EXPECT_STREQ(slot, "shorter text");
    // From here on only slot is valid to use, as the longer text may have moved to another block.
    EXPECT_EQ(tvr_strdup_reuse("much longer than the block holds", &slot), slot);
    EXPECT_STREQ(slot, "much longer than the block holds");
    EXPECT_EQ(tvr_strdup_reuse("x", &slot), slot);
    EXPECT_STREQ(slot, "x") << "far shorter: a block of its own";
    qel_free(slot);
}

TEST_F(StringsTest, FindsItemsAndComparesReals) {
    // The final 0 ends the argument list. RV_SHORT occurs twice to show that the first match is
    // returned.
    QelItem* list = qel_buildlist(RV_SHORT, 3, RV_STRING, "a", RV_SHORT, 4, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(tvr_find_item(list, RV_SHORT), list);
    EXPECT_EQ(tvr_find_item(list, RV_STRING), list->next);
    EXPECT_EQ(tvr_find_item(list, RV_REAL), nullptr);
    EXPECT_EQ(tvr_find_item(nullptr, RV_SHORT), nullptr);
    qel_freelist(list);

    EXPECT_EQ(tvr_reals_equal(1.5, 1.5), 1);
    // Near 1 the tolerance lies between 1e-12 and 1e-9. It is not a fixed distance, since 1e-300
    // already differs from 0.
    EXPECT_EQ(tvr_reals_equal(1.0, 1.0 + 1e-12), 1);
    EXPECT_EQ(tvr_reals_equal(1.0, 1.0 + 1e-9), 0);
    EXPECT_EQ(tvr_reals_equal(0.0, 1e-300), 0);
    EXPECT_EQ(tvr_reals_equal(-2.0, 2.0), 0);
}

}  // namespace
}  // namespace tavrel::testing
