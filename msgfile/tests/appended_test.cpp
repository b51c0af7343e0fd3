// Blocks appended to real ELF files: a program reads its own messages, and a shared library
// finds its own file from a function's address and reads its messages from there.
#include <gtest/gtest.h>

#include <string>

#include "msgfile/xmf.h"
#include "platform/library.h"
#include "testing/run_command.h"

namespace {

TEST(AppendedBlock, AProgramReadsTheMessagesAppendedToItself) {
    const auto run = quill::testing::run_command(XMF_APPENDED_PROGRAM);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "Read from an executable.\n");
}

TEST(AppendedBlock, ASharedLibraryReadsTheMessagesAppendedToItself) {
    auto library = platform::SharedLibrary::load(XMF_APPENDED_LIBRARY);
    ASSERT_TRUE(library) << platform::last_error_text();
    auto symbol = library->symbol("appended_library_text");
    ASSERT_TRUE(symbol);
    const auto text = reinterpret_cast<const char* (*)(int)>(*symbol);
    EXPECT_STREQ(text(1), "from a shared library");
    // The library keeps a message-file state of its own; the test's is untouched.
    EXPECT_EQ(xmf_file_info(), nullptr);
}

}  // namespace
