// Running a shell command: its output read whole (past one read, bytes as written) and its end
// as an exit status, -1 for a command a signal ended.
#include "testing/run_command.h"

#include <gtest/gtest.h>

#include <string>

namespace quill::testing {
namespace {

TEST(RunCommand, ReadsTheWholeOutputAndTheExitStatus) {
    const struct {
        const char* command;
        std::string output;
        int status;
    } kCases[] = {
        {"printf 'a\\0b\\n'", std::string("a\0b\n", 4), 0},
        {"head -c 10000 /dev/zero | tr '\\0' x", std::string(10000, 'x'), 0},
        {"echo half; exit 3", "half\n", 3},
        {"echo gone; kill -KILL $$", "gone\n", -1},
    };
    for (const auto& c : kCases) {
        const CommandResult result = run_command(c.command);
        EXPECT_EQ(result.output, c.output) << c.command;
        EXPECT_EQ(result.status, c.status) << c.command;
    }
}

}  // namespace
}  // namespace quill::testing
