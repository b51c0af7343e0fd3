// The xmxc program, run as a child process: appending to a real program, writing a file of its
// own, dumping, and refusing bad input without touching the target.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testing/temp_dir.h"
#include "tools/xmxc/block_decoder.h"
#include "tools/xmxc/dump_listing.h"
#include "tools/xmxc/file_io.h"
#include "tools/xmxc/tests/test_support.h"

namespace xmx::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the built xmxc through the shell in a temporary directory and compares its exit status, its
// captured output and the files it leaves with what the compiler and decoder give when called
// in-process. A test first puts its input files in the directory, then calls run(), then reads
// files back as bytes. This source is the valid input; compile_ok() of it is the reference block
// for both the append and the output-file test.
constexpr std::string_view kSource =
    "description \"Program messages\"\n"
    "module 1\n"
    "1 \"Hello, %s\\n\"\n"
    "2 kind=9 0x20AC\n";

struct Outcome {
    // Stays at -1 for a run that did not end with a normal exit, so it matches no expected exit
    // code.
    int status = -1;
    std::string out;
    std::string err;
};

class XmxcProgram : public quill::testing::TempDirTest {
  protected:
    // Runs `program` (xmxc unless given) with `args` in the test's directory.
    Outcome run(const std::string& args, const std::string& program = XMXC_PROGRAM) {
        // The cd lets tests pass bare file names, which also come back unchanged in the error
        // texts they compare. The paths are in single quotes and so must not contain one; the
        // arguments are left unquoted for the shell to split, so "--append program messages.msg"
        // arrives as three.
        const std::string command = "cd '" + dir_.path() + "' && '" + program + "' " + args +
                                    " >'" + dir_.path("stdout") + "' 2>'" + dir_.path("stderr") +
                                    "'";
        const int status = std::system(command.c_str());
        Outcome outcome;
        // system() returns a wait status, not the exit code: on Linux an exit with 1 comes back as
        // 256. WEXITSTATUS has a meaning only when WIFEXITED holds.
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        outcome.out = dir_.read("stdout");
        outcome.err = dir_.read("stderr");
        // The captures go away once read, so that a test listing the directory finds just its own
        // files and those xmxc made.
        std::filesystem::remove(dir_.path("stdout"));
        std::filesystem::remove(dir_.path("stderr"));
        return outcome;
    }

    Bytes bytes_of(const std::string& name) const {
        // A file that cannot be read gives the same empty vector as an empty file; compare with
        // contents known not to be empty.
        return read_whole_file(dir_.path(name)).value_or(Bytes{});
    }
    // Appending changes its target, so tests work on a copy and leave the built xmxc, which run()
    // starts by default, as it was.
    std::string copy_of_program() {
        std::filesystem::copy_file(XMXC_PROGRAM, dir_.path("program"));
        dir_.leave("program");
        return dir_.path("program");
    }
};

TEST_F(XmxcProgram, AppendKeepsTheProgramAndEndsWithTheBlock) {
    const std::string program = copy_of_program();
    // Has to be read before the append, which changes this same file.
    const Bytes original = bytes_of("program");
    dir_.write("messages.msg", kSource);
    const Outcome appended = run("--append program messages.msg");
    ASSERT_EQ(appended.status, 0) << appended.err;

    const Bytes block = compile_ok(kSource);
    const Bytes result = bytes_of("program");
    // An ASSERT, because the two comparisons below read original.size() and then block.size()
    // bytes of the result and would run past its end if it were shorter.
    ASSERT_EQ(result.size(), original.size() + block.size());
    EXPECT_TRUE(std::equal(original.begin(), original.end(), result.begin()))
        << "the program's bytes are intact";
    EXPECT_TRUE(std::equal(block.begin(), block.end(), result.begin() + original.size()))
        << "the block ends the file";

    // Starts the changed copy, not the built xmxc, to show that the extra bytes at its end do not
    // stop it from running.
    const Outcome still_runs = run("--help", program);
    EXPECT_EQ(still_runs.status, 0);
    // rfind() with position 0 can match at the very start and nowhere else, so this is a prefix
    // test.
    EXPECT_EQ(still_runs.out.rfind("usage: xmxc", 0), 0u);

    const Outcome dumped = run("--dump program");
    ASSERT_EQ(dumped.status, 0) << dumped.err;
    // The source gave no kind, and the listing spells out kind=2. The text is 10 characters, its
    // \n escape counting as one, and 9 more bytes make 19. The leading newline ties the match to
    // the start of a line.
    EXPECT_NE(dumped.out.find("\n1 kind=2 \"Hello, %s\\n\"   # 1:1, 19 bytes\n"), std::string::npos)
        << dumped.out;
    EXPECT_NE(dumped.out.find("\n2 kind=9 0x20AC   # 1:2, 10 bytes\n"), std::string::npos)
        << dumped.out;
    // The listing must be a complete source: the parser has to accept its # notes, and the
    // description and module have to be in it, or the blocks would differ.
    EXPECT_EQ(compile_ok(dumped.out), block) << "the listing compiles to the appended block";
}

TEST_F(XmxcProgram, OutputFileHoldsTheBlockAlone) {
    dir_.write("messages.msg", kSource);
    const Outcome written = run("messages.msg -o messages.xmx");
    ASSERT_EQ(written.status, 0) << written.err;
    dir_.leave("messages.xmx");
    const Bytes file = bytes_of("messages.xmx");
    EXPECT_EQ(file, compile_ok(kSource));
    const Outcome dumped = run("--dump messages.xmx");
    EXPECT_EQ(dumped.status, 0);
    EXPECT_EQ(dumped.out, dump_listing(decode_file(file).block));
    EXPECT_TRUE(run("messages.msg -o messages.xmx").status == 0)
        << "an existing output is replaced";
    // Equal bytes show that the second run neither appended to the old file nor left part of it.
    EXPECT_EQ(bytes_of("messages.xmx"), file);
}

TEST_F(XmxcProgram, FailedCompileChangesNothing) {
    copy_of_program();
    const Bytes original = bytes_of("program");
    // The fault comes after a valid message, so the refusal happens when part of the source has
    // already been read.
    dir_.write("bad.msg", "module 1\n1 \"fine\"\noops 2\n");
    const Outcome appended = run("--append program bad.msg");
    EXPECT_EQ(appended.status, 1);
    // The program puts its name and the file name as given in front of the text from compile().
    EXPECT_EQ(appended.err, "xmxc: bad.msg: line 3: unknown statement 'oops'\n");
    EXPECT_EQ(bytes_of("program"), original);

    const Outcome written = run("bad.msg -o out.xmx");
    EXPECT_EQ(written.status, 1);
    EXPECT_EQ(written.err, appended.err);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator promises no order, so the names are sorted before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"bad.msg", "program"}))
        << "no output, no partial file";
}

TEST_F(XmxcProgram, UsageAndUnreadableInput) {
    const Outcome help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: xmxc SOURCE -o FILE", 0), 0u);
    // The files named here do not exist, yet the answer is the usage text and not "cannot read":
    // the arguments are judged before a file is opened.
    for (const char* wrong : {"", "--dump", "a.msg -x b", "--append onlyone", "-o a b"}) {
        SCOPED_TRACE(wrong);
        const Outcome outcome = run(wrong);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err.rfind("usage: xmxc", 0), 0u);
    }
    dir_.write("text.msg", kSource);
    EXPECT_EQ(run("--dump missing.xmx").err, "xmxc: cannot read missing.xmx\n");
    // The file can be read but is a source, not a block, so the error differs from that of a
    // missing file.
    EXPECT_EQ(run("--dump text.msg").err,
              "xmxc: text.msg: the file does not end in an XMX trailer\n");
    EXPECT_EQ(run("missing.msg -o out.xmx").err, "xmxc: cannot read missing.msg\n");
    EXPECT_EQ(run("--append missing.bin text.msg").status, 1);
    // Appending needs an existing target; a failed run must not create one.
    EXPECT_FALSE(std::filesystem::exists(dir_.path("missing.bin")));
}

}  // namespace
}  // namespace xmx::testing
