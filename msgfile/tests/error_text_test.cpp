// The composed error texts, the shortening of long paths, the revision line and words, and the
// default error callback.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "msgfile/tests/xmf_fixture.h"

namespace xmf_test {
namespace {

using ::testing::MatchesRegex;

// xmf_error reaches the callback of the last xmf_open; a failed one installs it too.
void use_recording_callback() {
    xmf_open("/nonexistent/xmf-test.xmx", record_error);
    // The failed open has itself reported an error through record_error. Without this clear that
    // text would sit at index 0 and upset the size and order checks of every test that starts
    // here.
    recorded_texts().clear();
}

// The returned string holds its own copy of the text, so the local buffer may go. The line brings
// its own line end, which is why the "\n" the tests add after it makes an empty line.
std::string revision_line() {
    char buffer[kXmfRevisionTextSize];
    return xmf_revision_text(buffer);
}

TEST(ErrorText, Code7IsPrefixTextLineEndRevisionLineAndAnEmptyLine) {
    use_recording_callback();
    xmf_error(7, 3, 12);
    ASSERT_EQ(recorded_texts().size(), 1u);
    EXPECT_EQ(recorded_texts()[0],
              "XMFLIB : 7 Invalid message number 3:12\n" + revision_line() + "\n");
}

// The code is padded to two columns (" 5", "10"), and 0xAB comes out as four hexadecimal digits,
// "00ab". Codes 0 and 19 have no text of their own and share the fallback, still under their own
// number.
TEST(ErrorText, FormatsEachCodeWithItsArguments) {
    use_recording_callback();
    xmf_error(5, 0xABUL);
    xmf_error(9, 4, 5, 6, 7);
    xmf_error(10, 1, 2);
    xmf_error(12);
    xmf_error(14, 4096L);
    xmf_error(18, 40);
    xmf_error(0);
    xmf_error(19);
    const std::string rev = "\n" + revision_line() + "\n";
    EXPECT_THAT(
        recorded_texts(),
        testing::ElementsAre(
            "XMFLIB : 5 Odd malloc buffer: 00ab" + rev,
            "XMFLIB : 9 Token count (4) does not match specified element count 5\n"
            "Message 6:7" +
                rev,
            "XMFLIB :10 Error loading header of message 1:2 from compiled messge file." + rev,
            "XMFLIB :12 Error reading file index table." + rev,
            "XMFLIB :14 Error getting 4096 bytes of memory." + rev,
            "XMFLIB :18 Invalid module id 40" + rev, "XMFLIB : 0 Unknown error type." + rev,
            "XMFLIB :19 Unknown error type." + rev));
}

TEST(ErrorText, KeepsTheTailOfAPathTooLongForTheText) {
    use_recording_callback();
    // The path has 1 + 300 + 13 = 314 characters, more than the whole text of 255 may hold. The
    // front of the path gives way to "...", while the prefix, the file name and the revision line
    // stay whole.
    const std::string path = "/" + std::string(300, 'd') + "/messages.xmx";
    xmf_error(4, path.c_str());
    ASSERT_EQ(recorded_texts().size(), 1u);
    const std::string& text = recorded_texts()[0];
    EXPECT_EQ(text.size(), 255u);
    EXPECT_THAT(text, MatchesRegex("XMFLIB : 4 Not a regular compiled message file "
                                   "'\\.\\.\\.d+/messages\\.xmx'\n.*"));
    EXPECT_THAT(text, testing::EndsWith("\n" + revision_line() + "\n"));

    recorded_texts().clear();
    // With 1 + 150 + 13 = 164 characters this path fits beside the other parts, so it must appear
    // between the quotes without dots.
    const std::string fitting = "/" + std::string(150, 'd') + "/messages.xmx";
    xmf_error(1, fitting.c_str());
    EXPECT_THAT(recorded_texts()[0], testing::HasSubstr("'" + fitting + "'\n"));
}

TEST(RevisionWords, LineHoldsTheWordsOfTheFiveModules) {
    // Only digits and dots are admitted between the slashes, so a module whose word came out as
    // "!!!" would fail here.
    EXPECT_THAT(revision_line(), MatchesRegex("REV:[0-9.]+/[0-9.]+/[0-9.]+/[0-9.]+/[0-9.]+\n"));
}

TEST(RevisionWords, FieldOfEachFormOfIdentifier) {
    struct Case {
        const char* id;
        const char* word;
    };
    // The word ends at a blank, a "$" or a line end, and a tab counts as a blank. "!!!" is the
    // answer when the leading "$" is absent or no blank follows the file name before a "$" or the
    // end.
    const Case cases[] = {
        {"$Id: xmf.cpp 1.7 2026/12/16 18:40:00 quill Exp $", "1.7"},
        {"$Id: xmf.cpp\t2.10$", "2.10"},
        {"$Id: xmf.cpp 1.3\n", "1.3"},
        {"$Id: xmf.cpp  1.3", ""},  // the word begins right after the first blank
        {"$Id: xmf.cpp$ 1.3", "!!!"},
        {"$Id: xmf.cpp", "!!!"},
        {"Id: xmf.cpp 1.3 $", "!!!"},
        {"", "!!!"},
    };
    for (const Case& c : cases) {
        // Each case works on a writable copy, so the literals stay untouched even if the word is
        // cut off in place.
        std::string id = c.id;
        EXPECT_STREQ(xmf_rcs_field(id.data()), c.word) << c.id;
    }
    char unknown[] = "?unknown revision";
    // A text that starts with "?" comes back as the same pointer with its characters unchanged,
    // not as "!!!".
    EXPECT_EQ(xmf_rcs_field(unknown), unknown);
    EXPECT_STREQ(unknown, "?unknown revision");
}

// The default callback prints the text with two line ends to standard output, closes the file
// and ends the program with status 1.
TEST(DefaultErrorHandler, PrintsTheTextAndExitsWith1) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in a child process, so neither the redirected output nor the exit touches
    // the test program. Of the four line ends expected, one ends the revision line, one makes the
    // empty line and two come from the callback.
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);  // the death test sees standard error only
            xmf_open("/nonexistent/xmf-test.xmx", nullptr);
        },
        testing::ExitedWithCode(1),
        "XMFLIB : 1 Can't open compiled message file '/nonexistent/xmf-test.xmx'\n"
        "REV:[0-9./]+\n\n\n\n$");
}

}  // namespace
}  // namespace xmf_test
