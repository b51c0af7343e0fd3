// Separator conversion, case-blind lookup and full paths.
#include "platform/path.h"
#include "platform/case_blind.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "testing/temp_dir.h"

namespace platform {
namespace {

using PathTest = quill::testing::TempDirTest;

// native_path turns backslashes into slashes and replaces each component with the spelling found
// on disk. Repeated separators shrink to one, but dot components stay, so "data/./sub/../SUB"
// becomes "Data/./Sub/../Sub".
TEST_F(PathTest, FindsEachComponentCaseBlind) {
    std::filesystem::create_directories(dir_.path("Data/Sub"));
    dir_.write("Data/Sub/kuv.ini", "");
    const struct {
        const char* given;
        const char* found;
    } cases[] = {
        {"Data/Sub/kuv.ini", "Data/Sub/kuv.ini"},
        {"DATA\\SUB\\KUV.INI", "Data/Sub/kuv.ini"},
        {"data/sub/New.ini", "Data/Sub/New.ini"},    // last one missing: kept as given
        {"data/None/KUV.INI", "Data/None/KUV.INI"},  // nothing after a miss is looked up
        {"data\\\\sub\\", "Data/Sub/"},
        {"Data//Sub\\kuv.ini", "Data/Sub/kuv.ini"},  // exists as given once separators are one
        {"data/./sub/../SUB", "Data/./Sub/../Sub"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(native_path(dir_.path() + "/" + c.given), dir_.path() + "/" + c.found) << c.given;
    }
}

TEST_F(PathTest, RelativeNamesAreLookedUpInTheCurrentDirectory) {
    dir_.write("Mixed.Case", "");
    // The current directory belongs to the whole process, so it is put back for the tests that
    // follow.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    EXPECT_EQ(native_path("MIXED.CASE"), "Mixed.Case");
    // native_path keeps a relative name relative; full_path puts the current directory in front,
    // drops the dot and corrects the case as well.
    EXPECT_EQ(*full_path(".\\mixed.case"), dir_.path() + "/Mixed.Case");
    std::filesystem::current_path(previous);
}

TEST(FullPath, RemovesDotsAndRepeatedSeparators) {
    EXPECT_EQ(*full_path("/a//b/./c/../d"), "/a/b/d");
    // A trailing separator survives, and below, ".." at the root stays at the root.
    EXPECT_EQ(*full_path("\\a\\b\\"), "/a/b/");
    EXPECT_EQ(*full_path("/.."), "/");
    EXPECT_EQ(full_path("").error(), Win32Error::kInvalidParameter);
}

TEST(CaseBlind, ComparesAsciiLettersOnly) {
    EXPECT_TRUE(equal_case_blind("KUV.INI", "kuv.ini"));
    EXPECT_FALSE(equal_case_blind("kuv.ini", "kuv.ini "));
    // These bytes are an accented capital and its small letter in Latin-1; outside ASCII, case is
    // not folded.
    EXPECT_FALSE(equal_case_blind("\xC9", "\xE9"));
    EXPECT_TRUE(less_case_blind("Abc", "abd"));
}

}  // namespace
}  // namespace platform
