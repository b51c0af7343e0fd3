// Shared libraries by name, and the paths of the executable and of the module of an address.
#include "platform/library.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/module_path.h"

namespace platform {
namespace {

// Gives the module tests an address that lies inside the test executable itself.
int executable_path_probe() {
    return 7;
}

TEST(SharedLibrary, MissingLibraryFailsCleanly) {
    auto library = SharedLibrary::load("libplatform-no-such-library.so");
    ASSERT_FALSE(library);
    EXPECT_EQ(library.error(), Win32Error::kModNotFound);
    EXPECT_NE(last_error_text().find("libplatform-no-such-library.so"), std::string::npos);
}

// Also covers the life of a library: after unload, symbol reports kInvalidHandle. Pointers taken
// earlier, such as cosine, must not be called from then on.
TEST(SharedLibrary, LoadsLibmAndFindsItsSymbols) {
    auto library = SharedLibrary::load("libm.so.6");
    ASSERT_TRUE(library) << last_error_text();
    auto cosine = library->symbol("cos");
    ASSERT_TRUE(cosine);
    // symbol gives an untyped address, so the caller has to cast it to the function's true
    // signature.
    EXPECT_EQ(reinterpret_cast<double (*)(double)>(*cosine)(0.0), 1.0);
    EXPECT_EQ(library->symbol("no_such_symbol").error(), Win32Error::kProcNotFound);
    EXPECT_EQ(library->unload(), Win32Error::kSuccess);
    EXPECT_EQ(library->symbol("cos").error(), Win32Error::kInvalidHandle);
}

TEST(ModulePath, NamesTheExecutable) {
    auto executable = executable_path();
    ASSERT_TRUE(executable);
    // Tied to the name the build gives the test program; renaming that program breaks this check.
    EXPECT_EQ(std::filesystem::path(*executable).filename(), "platform_tests");
    auto module = module_path_of(reinterpret_cast<const void*>(&executable_path_probe));
    ASSERT_TRUE(module);
    EXPECT_EQ(*module, *executable);
}

TEST(ModulePath, NamesTheLibraryOfAFunction) {
    // The build passes the path of a small module made for this test as PLATFORM_TEST_MODULE.
    auto library = SharedLibrary::load(PLATFORM_TEST_MODULE);
    ASSERT_TRUE(library) << last_error_text();
    auto answer = library->symbol("platform_test_module_answer");
    ASSERT_TRUE(answer);
    EXPECT_EQ(reinterpret_cast<int (*)()>(*answer)(), 42);
    auto module = module_path_of(*answer);
    ASSERT_TRUE(module);
    // Compares the files and not the text of the paths, since one file can be reached by
    // differently spelled paths.
    EXPECT_TRUE(std::filesystem::equivalent(*module, PLATFORM_TEST_MODULE));
}

TEST(ModulePath, NoModuleHoldsANullAddress) {
    EXPECT_EQ(module_path_of(nullptr).error(), Win32Error::kModNotFound);
}

}  // namespace
}  // namespace platform
