// The C library's calls through the table: streams opened by mode, and their failures mapped;
// environment variables; the program's end.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/environment.h"
#include "platform/file_stream.h"
#include "platform/process.h"
#include "platform/syscalls.h"
#include "testing/temp_dir.h"

namespace platform {
namespace {

// The tests put their own functions into the process-wide table that syscalls() returns. The
// destructor puts the real ones back even when an assertion ends a test early, so no replacement
// reaches the next test. It runs before the base class is destroyed, and the temporary directory
// is therefore cleared with the table restored.
class LibraryCalls : public quill::testing::TempDirTest {
  protected:
    ~LibraryCalls() override { restore_syscalls(); }

    // Writes `text` to f.txt through a stream of `mode`; false when it does not open.
    bool put(const char* mode, const std::string& text) {
        std::FILE* stream = open_stream(dir_.path("f.txt").c_str(), mode);
        if (stream == nullptr) return false;
        std::fputs(text.c_str(), stream);
        // The text may sit in the stream's buffer until the close, so a failed write can show up
        // only here.
        return std::fclose(stream) == 0;
    }
};

TEST_F(LibraryCalls, StreamsFollowTheirMode) {
    dir_.leave("f.txt");
    EXPECT_EQ(open_stream(dir_.path("f.txt").c_str(), "rb"), nullptr);
    EXPECT_EQ(last_error(), Win32Error::kFileNotFound);
    ASSERT_TRUE(put("w", "abc"));  // created
    ASSERT_TRUE(put("ab", "de"));  // appended
    EXPECT_EQ(dir_.read("f.txt"), "abcde");
    std::FILE* both = open_stream(dir_.path("f.txt").c_str(), "r+b");
    ASSERT_NE(both, nullptr);
    // Three zeroed bytes for a read of two: the last one stays zero and ends the string for the
    // comparison.
    char first[3] = {};
    EXPECT_EQ(std::fread(first, 1, 2, both), 2u);
    EXPECT_STREQ(first, "ab");
    // C requires a positioning call between reading and writing on an update stream. Moving by 0
    // satisfies it and keeps the position at 2, so X replaces the c of abcde.
    std::fseek(both, 0, SEEK_CUR);
    std::fputs("X", both);  // at the position read to, nothing emptied
    EXPECT_EQ(std::fclose(both), 0);
    EXPECT_EQ(dir_.read("f.txt"), "abXde");
    ASSERT_TRUE(put("w", "z"));  // emptied first
    EXPECT_EQ(dir_.read("f.txt"), "z");
    // x alone is no mode for a stream, so the call is refused as a bad parameter.
    EXPECT_EQ(open_stream(dir_.path("f.txt").c_str(), "x"), nullptr);
    EXPECT_EQ(last_error(), Win32Error::kInvalidParameter);
}

TEST_F(LibraryCalls, AStreamIsOpenedThroughTheTable) {
    // Stands in for a process that has run out of descriptors. The errno set here must come out as
    // kTooManyOpenFiles.
    syscalls().open = [](const char*, int, mode_t) -> int {
        errno = EMFILE;
        return -1;
    };
    EXPECT_EQ(open_stream(dir_.path("f.txt").c_str(), "w"), nullptr);
    EXPECT_EQ(last_error(), Win32Error::kTooManyOpenFiles);
    EXPECT_NE(last_error_text().find(dir_.path("f.txt")), std::string::npos);
}

TEST_F(LibraryCalls, EnvironmentVariablesAreReadThroughTheTable) {
    setenv("QUILL_LIBRARY_CALLS_TEST", "set", 1);
    EXPECT_STREQ(environment_variable("QUILL_LIBRARY_CALLS_TEST"), "set");
    unsetenv("QUILL_LIBRARY_CALLS_TEST");
    EXPECT_EQ(environment_variable("QUILL_LIBRARY_CALLS_TEST"), nullptr);
    syscalls().getenv = [](const char* name) -> char* {
        // The caller gets a pointer to this array after the function has returned, so it has to be
        // static.
        static char answer[] = "given";
        return std::string(name) == "QUILL_LIBRARY_CALLS_TEST" ? answer : nullptr;
    };
    EXPECT_STREQ(environment_variable("QUILL_LIBRARY_CALLS_TEST"), "given");
}

TEST_F(LibraryCalls, TheProgramEndsThroughTheTable) {
    // end_program must not return, and a real exit would end the whole test program. Throwing
    // leaves it the other way and carries the status out as text.
    syscalls().exit = [](int status) { throw std::runtime_error(std::to_string(status)); };
    try {
        end_program(3);
        ADD_FAILURE() << "end_program returned";
    } catch (const std::runtime_error& ended) {
        EXPECT_STREQ(ended.what(), "3");
    }
}

}  // namespace
}  // namespace platform
