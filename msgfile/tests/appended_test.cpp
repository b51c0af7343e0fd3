// Blocks appended to real ELF files: a program reads its own messages, and a shared library
// finds its own file from a function's address and reads its messages from there.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "msgfile/xmf.h"
#include "platform/library.h"

namespace {

TEST(AppendedBlock, AProgramReadsTheMessagesAppendedToItself) {
    std::FILE* output = popen(XMF_APPENDED_PROGRAM, "r");
    ASSERT_NE(output, nullptr);
    std::string text;
    std::array<char, 256> chunk;
    while (std::fgets(chunk.data(), chunk.size(), output) != nullptr) text += chunk.data();
    EXPECT_EQ(pclose(output), 0);
    EXPECT_EQ(text, "Read from an executable.\n");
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
