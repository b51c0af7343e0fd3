// WinExec: the command line split as Win32 splits it, and the results of a start that fails.
#include <gtest/gtest.h>

#include "platform/win_exec.h"
#include "testing/temp_dir.h"

namespace platform {
namespace {

// Checks split_command_line against a table of quoting and backslash cases, and win_exec against
// starts that must fail, each with its own result code.
struct SplitCase {
    const char* line;
    CommandLine expected;
};

TEST(WinExecTest, SplitsTheCommandLineAsWin32Does) {
    // Quotes may open in the middle of a word, so c"d e"f becomes "cd ef", and a doubled quote
    // inside quotes yields one. Backslashes are halved only before a quote: \\\"q gives \"q, while
    // a\\b keeps both.
    const SplitCase cases[] = {
        {"touch", {"touch", {}}},
        {"  touch a  b\t", {"touch", {"a", "b"}}},
        {"\"/tmp/a b/touch\" x", {"/tmp/a b/touch", {"x"}}},
        {"p \"a b\" c\"d e\"f", {"p", {"a b", "cd ef"}}},
        {"p \"\"", {"p", {""}}},
        {"p \"say \"\"hi\"\"\"", {"p", {"say \"hi\""}}},
        {"p a\\\\b \\\\\\\"q", {"p", {"a\\\\b", "\\\"q"}}},
        {"p \"a\\\\\" b", {"p", {"a\\", "b"}}},
        {"\"unclosed", {"unclosed", {}}},
    };
    for (const SplitCase& c : cases) {
        const CommandLine got = split_command_line(c.line);
        EXPECT_EQ(got.program, c.expected.program) << c.line;
        EXPECT_EQ(got.arguments, c.expected.arguments) << c.line;
    }
}

TEST(WinExecTest, AFailedStartGivesTheWin32Result) {
    quill::testing::TempDir dir;
    dir.write("plain.txt", "not a program\n");
    EXPECT_EQ(win_exec("", 5), kWinExecFileNotFound);
    EXPECT_EQ(win_exec("no-such-program-anywhere", 5), kWinExecFileNotFound);
    // A missing file in an existing folder and a missing folder give different results.
    EXPECT_EQ(win_exec(dir.path("missing"), 5), kWinExecFileNotFound);
    EXPECT_EQ(win_exec(dir.path("no-folder/missing"), 5), kWinExecPathNotFound);
    EXPECT_EQ(win_exec(dir.path("plain.txt"), 5), kWinExecNotAProgram);
    EXPECT_EQ(win_exec(dir.path(), 5), kWinExecNotAProgram);
}

}  // namespace
}  // namespace platform
