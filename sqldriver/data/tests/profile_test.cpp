// The test profile kuv.ini in the build tree: every definition file it names is there, and each
// environment leads to a driver with a path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "sqldriver/data/tests/data_file.h"

namespace kuvdata_test {
namespace {

using Section = std::map<std::string, std::string>;

// For " a b\r" first is 1 and the last kept character is at 3, so 3 characters from 1 give "a b".
// Text of blanks alone returns early, which leaves the second search sure to find something.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Sections and their entries; the driver's own reader is the runtime's to test.
std::map<std::string, Section> read_profile(const std::string& path) {
    std::map<std::string, Section> sections;
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    std::string line;
    Section* current = nullptr;
    while (std::getline(in, line)) {
        // getline removes only the LF, so the CR is still there to check; trimming has to come
        // after, as it strips the CR.
        EXPECT_TRUE(line.ends_with('\r')) << "not CR LF: " << line;
        line = trimmed(line);
        if (line.empty() || line.starts_with(';')) continue;
        if (line.starts_with('[')) {
            // "[KUV]" has its bracket at 4, so 3 characters from 1 give "KUV". A repeated header
            // continues the same section, and the pointer stays good because a map does not move
            // its elements on insertion.
            current = &sections[line.substr(1, line.find(']') - 1)];
        } else if (const auto equals = line.find('='); current && equals != std::string::npos) {
            (*current)[trimmed(line.substr(0, equals))] = trimmed(line.substr(equals + 1));
        } else {
            // Reached by a line without '=' and by an entry that stands before the first section
            // header.
            ADD_FAILURE() << "not an entry: " << line;
        }
    }
    return sections;
}

TEST(Profile, NamesOnlyFilesTheBuildMakes) {
    auto sections = read_profile(data_path("kuv.ini"));
    for (const char* kind : {"Character Sets", "Collations"}) {
        // Without this an empty or unread section would pass, as the loop would have nothing to
        // check.
        ASSERT_FALSE(sections[kind].empty()) << kind;
        for (const auto& [name, file] : sections[kind]) {
            EXPECT_TRUE(std::filesystem::is_regular_file(data_path(file))) << name << ": " << file;
        }
    }
    // The value of Names in [KUV] must itself be an entry name in [Character Sets]; Collation is
    // checked likewise against [Collations].
    EXPECT_TRUE(sections["Character Sets"].count(sections["KUV"]["Names"]));
    EXPECT_TRUE(sections["Collations"].count(sections["KUV"]["Collation"]));
}

TEST(Profile, EveryEnvironmentHasADriverWithAPath) {
    auto sections = read_profile(data_path("kuv.ini"));
    ASSERT_FALSE(sections["ENVIRONMENTS"].empty());
    for (const auto& [environment, blank] : sections["ENVIRONMENTS"]) {
        EXPECT_EQ(blank, "' '") << environment;
        // Each environment names a section whose Driver entry names a further section, which holds
        // the Path. Indexing may add an empty section during the loop, which leaves map iterators
        // valid.
        const std::string driver = sections[environment]["Driver"];
        ASSERT_FALSE(driver.empty()) << environment;
        EXPECT_FALSE(sections[driver]["Path"].empty()) << driver;
    }
}

}  // namespace
}  // namespace kuvdata_test
