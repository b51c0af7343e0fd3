// Directory search: wildcard patterns and the listing's entries.
#include "platform/directory_search.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "testing/temp_dir.h"

namespace platform {
namespace {

// Checks the wildcard matcher by a table of pattern and name pairs, then checks find_files on a
// real temporary directory. The directory tests write entries, search with a path whose last part
// is the pattern, and compare the returned list by position, so they also fix its order.
TEST(Wildcard, MatchesAsTheOriginal) {
    // The rows pin the edge cases: a star may match nothing (".ini"), "*.*" and "kuv.*" accept a
    // name without a dot, but a question mark before further text needs a character, so "k?v"
    // refuses "kv".
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.ini", "kuv.ini", true},
        {"*.ini", "KUV.INI", true},
        {"*.ini", ".ini", true},
        {"*.ini", "kuv.ini.bak", false},
        {"*.ini", "kuvini", false},
        {"*", "anything", true},
        {"*.*", "noextension", true},
        {"kuv.*", "kuv", true},
        {"kuv.*", "kuvx", false},
        {"k?v.*", "KXV.x", true},
        {"k?v", "kv", false},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"", "", true},
        {"", "x", false},
        {"kuv.ini", "Kuv.Ini", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(matches_wildcard(c.pattern, c.name), c.matches)
            << c.pattern << " against " << c.name;
    }
}

class DirectorySearchTest : public quill::testing::TempDirTest {};

TEST_F(DirectorySearchTest, ListsMatchingEntriesWithTheirDetails) {
    dir_.write("Kuv.ini", "12345");
    dir_.write("other.INI", "");
    dir_.write("readme.txt", "x");
    std::filesystem::create_directory(dir_.path("sub.ini"));
    dir_.leave("sub.ini");
    // The second element is the modification time, the one compared with last_write below.
    const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, dir_.path("Kuv.ini").c_str(), times, 0), 0);

    // The backslash and the capitals are deliberate: the search must accept both and still find
    // three entries, the directory included, while readme.txt stays out.
    auto found = find_files(dir_.path() + "\\*.INI");
    ASSERT_TRUE(found) << last_error_text();
    ASSERT_EQ(found->size(), 3u);
    EXPECT_EQ((*found)[0].name, "Kuv.ini");
    EXPECT_FALSE((*found)[0].is_directory);
    EXPECT_EQ((*found)[0].size, 5u);
    EXPECT_EQ((*found)[0].last_write, file_time_from_unix(1000000000, 0));
    EXPECT_EQ((*found)[1].name, "other.INI");
    EXPECT_EQ((*found)[2].name, "sub.ini");
    EXPECT_TRUE((*found)[2].is_directory);
}

TEST_F(DirectorySearchTest, FindsOneNameCaseBlindInACaseBlindDirectory) {
    std::filesystem::create_directory(dir_.path("Config"));
    dir_.write("Config/kuv.ini", "");
    // Both the folder and the file differ in case from what is on disk; the result carries the
    // stored spelling.
    auto found = find_files(dir_.path("CONFIG/KUV.INI"));
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ((*found)[0].name, "kuv.ini");
}

TEST_F(DirectorySearchTest, ListsDotEntriesForStar) {
    auto found = find_files(dir_.path("*"));
    ASSERT_TRUE(found);
    // The directory is empty, so the two entries are its own dot names.
    ASSERT_EQ(found->size(), 2u);
    EXPECT_EQ((*found)[0].name, ".");
    EXPECT_EQ((*found)[1].name, "..");
}

TEST_F(DirectorySearchTest, NoMatchIsAnEmptyListAndAMissingDirectoryAnError) {
    auto none = find_files(dir_.path("*.ini"));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    EXPECT_EQ(find_files(dir_.path("missing/*.ini")).error(), Win32Error::kPathNotFound);
}

}  // namespace
}  // namespace platform
