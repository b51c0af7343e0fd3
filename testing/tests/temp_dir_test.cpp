// The temporary directory's check: what it reports as left without a name, that its end fails
// the test for it, and that the directory is removed either way.
#include "testing/temp_dir.h"

#include <gtest/gtest-spi.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace quill::testing {
namespace {

namespace fs = std::filesystem;

// The name never goes through write(), so the TempDir counts the file as unexpected. The stream is
// a temporary, closed by the end of the statement, so the file is complete on return. It makes no
// directories: the parent of `name` must exist.
void make_file(const TempDir& dir, const std::string& name) {
    std::ofstream(dir.path(name)) << "x";
}

TEST(TempDir, ReportsWhatNobodyNamed) {
    struct Case {
        const char* what;
        std::function<void(TempDir&)> act;
        std::vector<std::string> reported;
    };
    const Case cases[] = {
        {"nothing made", [](TempDir&) {}, {}},
        {"written files, sub-directories made on the way",
         [](TempDir& d) {
             d.write("a.txt", "1");
             d.write("sub/deeper/b.bin", std::vector<std::uint8_t>{1, 2});
         },
         {}},
        {"a file the code made and the test did not name",
         [](TempDir& d) {
             d.write("in.txt", "1");
             make_file(d, "out.txt");
         },
         {"out.txt"}},
        {"a file the test named",
         [](TempDir& d) {
             make_file(d, "out.txt");
             // The "./" spelling has to name the same file as plain "out.txt".
             d.leave("./out.txt");
         },
         {}},
        {"a named directory holds anything",
         [](TempDir& d) {
             fs::create_directories(d.path("cluster/data/base"));
             make_file(d, "cluster/data/base/1");
             d.leave("cluster/");
         },
         {}},
        {"a stray file beside a written one in a sub-directory",
         [](TempDir& d) {
             d.write("sub/kept", "1");
             make_file(d, "sub/stray");
         },
         {"sub/stray"}},
        {"a directory nobody named, reported once",
         [](TempDir& d) {
             // Two directories and a file go unnamed here, yet one line is expected: the topmost,
             // with "/" marking a directory.
             fs::create_directories(d.path("junk/inner"));
             make_file(d, "junk/inner/f");
         },
         {"junk/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        c.act(dir);
        EXPECT_EQ(dir.unexpected(), c.reported);
        // Clears the reported entries before `dir` goes, because its destructor runs the same
        // check and would fail this test for them.
        for (const std::string& name : c.reported) fs::remove_all(dir.path(name));
    }
}

TEST(TempDir, ItsEndFailsTheTestForWhatWasLeftAndRemovesTheDirectory) {
    std::string path;
    // The inner block ends the directory's life within the macro's statement, so the destructor's
    // failure is caught here and matched against "stray.tmp".
    EXPECT_NONFATAL_FAILURE(
        {
            TempDir dir;
            path = dir.path();
            dir.write("named.txt", "kept");
            make_file(dir, "stray.tmp");
        },
        "stray.tmp");
    EXPECT_FALSE(fs::exists(path));

    {
        // With no macro around it, a failure from this destructor would fail the test itself.
        TempDir dir;
        path = dir.path();
        dir.write("named.txt", "kept");
        EXPECT_EQ(dir.read("named.txt"), "kept");
    }
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace quill::testing
