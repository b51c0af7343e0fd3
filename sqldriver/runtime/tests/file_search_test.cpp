// CKuvFileSearch: the search order over KUV, QMRK, PATH and the data directory, full paths,
// existence tests and listings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "sqldriver/runtime/file_search.h"
#include "sqldriver/runtime/tests/file_fixture.h"
#include "sqldriver/runtime/ucstr.h"
#include "testing/temp_dir.h"

namespace {

using kuv_test::RaisedBy;
using kuv_test::ScopedEnv;

class FileSearchTest : public quill::testing::TempDirTest {
  protected:
    // The data directory outlives a single test, so it is reset here; otherwise later searches
    // would still look in this test's temporary directory.
    ~FileSearchTest() override { KuvSetDataDirectory(nullptr); }

    // Gives the path found, or an empty string when Find returns 0, so that hits and misses can be
    // compared alike.
    std::string Found(const char* name) {
        char buffer[300];
        CKuvFileSearch search;
        return search.Find(name, buffer, sizeof buffer) ? buffer : "";
    }
};

// Puts the same file name in all four places and then takes the places away one at a time, from
// the front of the order. Each inner block overrides a variable and restores it at its end, so the
// blocks build on the outer scopes and their order matters.
TEST_F(FileSearchTest, SearchOrderIsKuvThenQmrkThenPathThenDataDirectory) {
    const std::string name = "kuv-search-probe.dat";
    const std::string in_kuv = dir_.write("kuv/" + name, "k");
    const std::string in_qmrk = dir_.write("qmrk/" + name, "q");
    const std::string in_path = dir_.write("path/" + name, "p");
    const std::string in_data = dir_.write("data/" + name, "d");

    KuvSetDataDirectory(dir_.path("data").c_str());
    ScopedEnv no_kuv("KUV", "");
    ScopedEnv no_qmrk("QMRK", "");
    // Mixes both list separators, ";" and ":", and puts a directory without the file first, so the
    // search has to split the list and go on past a miss.
    ScopedEnv path("PATH", dir_.path("empty") + ";" + dir_.path("path") + ":" + getenv("PATH"));
    {
        ScopedEnv kuv("KUV", dir_.path("kuv"));
        ScopedEnv qmrk("QMRK", dir_.path("qmrk"));
        EXPECT_EQ(Found(name.c_str()), in_kuv);
    }
    {
        ScopedEnv qmrk("QMRK", ";;" + dir_.path("qmrk"));
        EXPECT_EQ(Found(name.c_str()), in_qmrk);
    }
    EXPECT_EQ(Found(name.c_str()), in_path)
        << "with KUV unset, PATH comes before the data directory";
    {
        // Replaces the whole PATH, so that the data directory is the only place left holding the
        // file.
        ScopedEnv only("PATH", dir_.path("empty"));
        EXPECT_EQ(Found(name.c_str()), in_data);
        // With the data directory cleared as well, no place is left and the search misses.
        KuvSetDataDirectory("");
        EXPECT_EQ(Found(name.c_str()), "");
    }
    EXPECT_EQ(Found(in_qmrk.c_str()), in_qmrk) << "a name that exists as given";

    char small[8];
    CKuvFileSearch search;
    // Find reports success even when the path does not fit: 8 bytes take 7 characters and the
    // terminator.
    ASSERT_EQ(search.Find(in_kuv.c_str(), small, sizeof small), 1);
    EXPECT_EQ(std::string(small), in_kuv.substr(0, 7)) << "cut and terminated";
    EXPECT_EQ(RaisedBy([&] { search.Find(nullptr, small, 8); }), 40971);
}

TEST_F(FileSearchTest, FullPathsAndExistence) {
    const std::string file = dir_.write("Sub/Kuv.Ini", "x");
    CKuvFileSearch search;
    CKuvUcStr full;
    // The file was written as Sub/Kuv.Ini, and the result must have the case found on disk, not
    // the case asked for.
    ASSERT_EQ(search.FullPath(CKuvUcStr((dir_.path("sub") + "\\KUV.INI").c_str()), &full), 1);
    EXPECT_EQ(full, file.c_str()) << "found case-blind, with either separator";
    ASSERT_EQ(search.FullPath(CKuvUcStr(dir_.path("Sub").c_str()), &full), 1);
    // A directory comes back with a separator at its end.
    EXPECT_EQ(full, (dir_.path("Sub") + "/").c_str());
    EXPECT_EQ(RaisedBy([&] { search.FullPath(CKuvUcStr(dir_.path("none").c_str()), &full); }),
              45058);
    EXPECT_EQ(RaisedBy([&] { search.FullPath(CKuvUcStr(), &full); }), 40971);

    EXPECT_EQ(search.FileExists(CKuvUcStr(file.c_str())), 1);
    EXPECT_EQ(search.PathExists(CKuvUcStr(dir_.path("Sub").c_str())), 1);
    EXPECT_EQ(search.IsWritable(CKuvUcStr(file.c_str())), 1);
    EXPECT_EQ(search.FileExists(CKuvUcStr(dir_.path("none").c_str())), 0);

    const CKuvUcStr moved(dir_.path("Sub/moved.ini").c_str());
    EXPECT_EQ(search.Rename(CKuvUcStr(file.c_str()), moved), 1);
    dir_.leave("Sub/moved.ini");
    // Starts at zero, so that a nonzero second word shows that FileTime filled it in.
    std::uint32_t time[2] = {0, 0};
    EXPECT_EQ(search.FileTime(moved, time), 1);
    EXPECT_NE(time[1], 0u);
    EXPECT_EQ(search.Delete(moved), 1);
    // The file went with the call before, so deleting it again raises instead of returning 0.
    EXPECT_EQ(RaisedBy([&] { search.Delete(moved); }), 45090);
}

TEST_F(FileSearchTest, ListingsGiveFileNamesWithoutExtensionAndSubDirectories) {
    dir_.write("conf/b.ini", "");
    dir_.write("conf/A.INI", "");
    dir_.write("conf/c.txt", "");
    dir_.write("conf/x.y.ini", "");
    dir_.write("conf/inner/z.ini", "");
    CKuvFileSearch search;
    ASSERT_EQ(search.List(CKuvUcStr(dir_.path("conf").c_str()), CKuvUcStr("ini")), 1);
    std::vector<std::string> names;
    CKuvUcStr name;
    while (search.NextFile(&name)) names.push_back(kuv_test::Native(name));
    // The extension is matched case-blind and only the last one is cut, so x.y.ini gives x.y. The
    // .txt file is left out, and z.ini shows that sub-directories are not entered.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "b", "x.y"}));

    // A second List on the same object starts a new listing; the separator at the end of the path
    // is accepted.
    ASSERT_EQ(search.List(CKuvUcStr((dir_.path("conf") + "/").c_str()), CKuvUcStr("*")), 1);
    ASSERT_EQ(search.NextDirectory(&name), 1);
    EXPECT_EQ(name, "inner");
    // The four files in conf are not reported as directories, so "inner" is the only result.
    EXPECT_EQ(search.NextDirectory(&name), 0);
}

}  // namespace
