// CKuvProfile and CKuvConfig: the test profile read as shipped, platform-variant sections, the
// syntax rules, golden writes, caching by file time, and writes that never lose an update:
// after an invalid load, from a stale cache, and from two processes at once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/os_version.h"
#include "sqldriver/runtime/file_search.h"
#include "sqldriver/runtime/profile.h"
#include "sqldriver/runtime/tests/file_fixture.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace {

using kuv_test::RaisedBy;
using quill::testing::ChildProcess;

// The value of a key, or "<none>".
std::string Value(CKuvProfile& profile, const char* section, const char* key) {
    CKuvUcStr value;
    return profile.GetValueA(section, key, &value) ? kuv_test::Native(value) : "<none>";
}

// Sets the file's last-write time to `seconds` after a fixed moment, so cache checks do not
// depend on the clock's granularity.
void Touch(const std::string& path, int seconds) {
    // The base is taken on the first call and shared by every later one in the process, so just
    // the difference between two `seconds` values matters: -100 and -50 give file times 50 seconds
    // apart, whatever the clock says.
    static const auto base = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(path, base + std::chrono::seconds(seconds));
}

class ProfileTest : public quill::testing::TempDirTest {
  protected:
    // The OS flavour and the data directory are process-wide. Resetting them in the destructor
    // also covers a test that left early through a failed ASSERT. The flavour goes back to the
    // constant kWindowsNT, not to a remembered value.
    ~ProfileTest() override {
        platform::set_os_flavour(platform::OsFlavour::kWindowsNT);
        KuvSetDataDirectory(nullptr);
    }
};

TEST_F(ProfileTest, ReadsTheTestProfileWithItsPlatformVariants) {
    CKuvProfile plain(KUV_DATA_DIR "/kuv.ini");
    EXPECT_EQ(Value(plain, "kuv", "names"), "cp1252") << "names and keys match case-blind";
    EXPECT_EQ(Value(plain, "ENVIRONMENTS", "local"), " ") << "quotes dropped";
    EXPECT_EQ(Value(plain, "QUERRIN", "Path"), "querrin");
    EXPECT_EQ(Value(plain, "REMOTE", "Path"), "<none>")
        << "the first of [remote] and [REMOTE] wins";
    // SelectSection returns the number of entries and makes the section the one GetEntry reads.
    // Indexes are zero-based: with 3 entries, index 2 is the last and index 3 gives 0.
    EXPECT_EQ(plain.SelectSection("local"), 3);
    CKuvUcStr key, value;
    ASSERT_EQ(plain.GetEntry(2, &key, &value), 1);
    EXPECT_EQ(kuv_test::Native(key) + "=" + kuv_test::Native(value), "SCHEMA=dbo");
    EXPECT_EQ(plain.GetEntry(3, &key, &value), 0);
    EXPECT_EQ(plain.FindSection(CKuvUcStr("missing")), -1);

    quill::testing::TempDir home;
    KuvSetDataDirectory("");
    // Declared after `home`, so it is destroyed first, while the directory that KUV names still
    // exists.
    kuv_test::ScopedEnv kuv("KUV", home.path());
    std::filesystem::copy_file(KUV_DATA_DIR "/kuv.ini", home.path("kuv.ini"));
    home.leave("kuv.ini");
    CKuvConfig nt;
    // Under the NT flavour a lookup tries "<section>.WinNT" before the plain section. REMOTE has
    // such a variant, while QUERRIN and KUV fall back to the plain section.
    EXPECT_EQ(Value(nt, "REMOTE", "Path"), "remote\\querrin_nt.exe") << "REMOTE.WinNT first";
    EXPECT_EQ(Value(nt, "QUERRIN", "Path"), "querrin");
    EXPECT_EQ(Value(nt, "KUV", "Names"), "cp1252") << "no KUV.WinNT: the plain section";
    platform::set_os_flavour(platform::OsFlavour::kWin32s);
    CKuvConfig win32s;
    EXPECT_EQ(Value(win32s, "KUV", "Names"), "iso8859-1");
    // The fallback works by section and not by key: once a flavoured KUV section exists, a key it
    // lacks is not looked up in the plain one.
    EXPECT_EQ(Value(win32s, "KUV", "Collation"), "<none>") << "only the flavoured section counts";
}

TEST_F(ProfileTest, SyntaxOfValuesSectionsAndBadLines) {
    // Blanks around a value are trimmed before a matching outer pair of quotes is dropped. The
    // value of `quoted` is first cut to `' a b '` and then becomes ` a b `, so quotes are the way
    // to keep outer blanks. A quote at one end alone stays part of the value. The line holding a
    // tab and a space is accepted as blank, not rejected for lacking an equals sign.
    const std::string path = dir_.write("syntax.ini",
                                        "; comment\r\n"
                                        "[  Spaced Name  ]\r\n"
                                        "  quoted =  ' a b '   \r\n"
                                        "double = \"x\"\r\n"
                                        "tail = 'a' b\r\n"
                                        "end = a'\r\n"
                                        "inner = one  two\r\n"
                                        "\t \r\n"
                                        "[empty]\r\n");
    CKuvProfile profile(path.c_str());
    EXPECT_EQ(Value(profile, "Spaced Name", "quoted"), " a b ");
    EXPECT_EQ(Value(profile, "Spaced Name", "double"), "x");
    EXPECT_EQ(Value(profile, "Spaced Name", "tail"), "'a' b");
    EXPECT_EQ(Value(profile, "Spaced Name", "end"), "a'");
    EXPECT_EQ(Value(profile, "Spaced Name", "inner"), "one  two");
    // A section that exists without entries gives 0, which callers must keep apart from the -1 of
    // a failed selection.
    EXPECT_EQ(profile.SelectSection("empty"), 0);
    EXPECT_EQ(Value(profile, "empty", "x"), "<none>");

    // One broken rule per text: a header that is not closed, an entry without a key, an entry
    // before any section, a line without an equals sign, and text in front of a header.
    const char* bad[] = {"[open\r\n", "[s]\r\n= value\r\n", "entry = before section\r\n",
                         "[s]\r\nno equals sign\r\n", "[s]\r\ntext [t]\r\n"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // The same file is rewritten on each pass, so each text needs a new object; an old one
        // could answer from its remembered failure instead of reading the new text.
        CKuvProfile broken(dir_.write("bad.ini", text).c_str());
        EXPECT_EQ(RaisedBy([&] { broken.SelectSection("s"); }), 40965);
        EXPECT_EQ(broken.SelectSection("s"), -1) << "not read again until the file changes";
    }
}

TEST_F(ProfileTest, FileNamesWithoutExtensionGetIni) {
    // A dot alone does not make an extension: in "a. b" a blank follows it and ".INI" is still
    // appended, while "x.y" is kept as given.
    const std::pair<const char*, const char*> names[] = {
        {"kuv", "kuv.INI"}, {"kuv.ini", "kuv.ini"}, {"a. b", "a. b.INI"}, {"x.y", "x.y"}};
    for (const auto& [given, kept] : names) {
        EXPECT_EQ(kuv_test::Native(CKuvProfile(given).FileName()), kept);
    }
}

TEST_F(ProfileTest, WritesRewriteTheFileInItsOwnForm) {
    const std::string path = dir_.write("w.ini",
                                        "; settings\r\n"
                                        " \r\n"
                                        "[A]\r\n"
                                        "one = 1\r\n"
                                        "two = 2\r\n"
                                        " \r\n"
                                        "[B]\r\n"
                                        "only = x\r\n"
                                        " \r\n"
                                        "[C]\r\n");
    CKuvProfile profile(path.c_str());
    // The key is matched case-blind and keeps the file's own spelling: writing "ONE" changes the
    // line to `one = uno`.
    EXPECT_EQ(profile.WriteValueA("a", "ONE", "uno"), 1);
    // A new key goes after the section's last entry and before the blank line that follows it, so
    // the gap between sections survives.
    EXPECT_EQ(profile.WriteValueA("A", "three", "3"), 1);
    // An empty value removes the key. The result is 1 when something was removed and 0 when the
    // key was not there, as with "absent" below.
    EXPECT_EQ(profile.WriteValueA("A", "two", ""), 1);
    EXPECT_EQ(profile.WriteValueA("B", "only", ""), 1) << "the section goes with its only key";
    EXPECT_EQ(profile.WriteValueA("C", "first", "f"), 1) << "right after the header";
    EXPECT_EQ(profile.WriteValueA("D", "new", "n"), 1);
    EXPECT_EQ(profile.WriteValueA("D", "absent", ""), 0) << "nothing to remove";
    EXPECT_EQ(dir_.read("w.ini"),
              "; settings\r\n"
              " \r\n"
              "[A]\r\n"
              "one = uno\r\n"
              "three = 3\r\n"
              " \r\n"
              "[C]\r\n"
              "first = f\r\n"
              " \r\n"
              "[D]\r\n"
              "new = n\r\n");
    EXPECT_EQ(Value(profile, "A", "three"), "3");

    CKuvProfile created(dir_.path("created.ini").c_str());
    EXPECT_EQ(created.WriteValueA("S", "k", "v"), 1);
    dir_.leave("created.ini");
    // The blank separator line is written in front of a new section even when that section is the
    // first thing in the file.
    EXPECT_EQ(dir_.read("created.ini"), " \r\n[S]\r\nk = v\r\n");
}

TEST_F(ProfileTest, CacheFollowsTheFileTime) {
    const std::string path = dir_.write("c.ini", "[s]\r\nk = old\r\n");
    Touch(path, -100);
    CKuvProfile reader(path.c_str());
    EXPECT_EQ(Value(reader, "s", "k"), "old");
    // The content changes but the time is set back to -100, which shows that the reader compares
    // file times and not contents.
    dir_.write("c.ini", "[s]\r\nk = new\r\n");
    Touch(path, -100);
    EXPECT_EQ(Value(reader, "s", "k"), "old") << "same time: the cache is used";
    Touch(path, -50);
    EXPECT_EQ(Value(reader, "s", "k"), "new");

    CKuvProfile writer(path.c_str());
    writer.WriteValueA("s", "k", "written");
    EXPECT_EQ(Value(writer, "s", "k"), "written");
    // The write gave the file a time from the system clock. Setting -10 makes it certain to differ
    // from the -50 that `reader` has cached, so the reload does not depend on timing.
    Touch(path, -10);
    EXPECT_EQ(Value(reader, "s", "k"), "written") << "another object reloads after a write";
}

TEST_F(ProfileTest, WritesNeverLoseAnUpdate) {
    // A write after an invalid load leaves the file alone.
    const std::string broken = "[s]\r\nbroken line\r\n";
    const std::string bad_path = dir_.write("bad.ini", broken);
    CKuvProfile bad(bad_path.c_str());
    EXPECT_EQ(RaisedBy([&] { bad.SelectSection("s"); }), 40965);
    // Selecting again after a failed load returns -1 quietly, but a write must raise again. If it
    // went ahead from the empty result of the failed load, it would replace the user's file.
    EXPECT_EQ(RaisedBy([&] { bad.WriteValueA("s", "k", "v"); }), 40965);
    EXPECT_EQ(dir_.read("bad.ini"), broken);

    // A write from a stale cache keeps what another writer wrote meanwhile.
    const std::string path = dir_.write("shared.ini", "[s]\r\na = 1\r\n");
    Touch(path, -100);
    CKuvProfile first(path.c_str());
    CKuvProfile second(path.c_str());
    EXPECT_EQ(Value(first, "s", "a"), "1");
    EXPECT_EQ(second.WriteValueA("s", "b", "2"), 1);
    // Moving the time back makes first's cache look current although it lacks `b`. Had the write
    // relied on the file time, it would have written the file without `b = 2`; the expected text
    // proves that it reads the file afresh.
    Touch(path, -100);  // the same time as first's cache holds
    EXPECT_EQ(first.WriteValueA("s", "c", "3"), 1);
    EXPECT_EQ(dir_.read("shared.ini"), " \r\n[s]\r\na = 1\r\nb = 2\r\nc = 3\r\n");
}

TEST_F(ProfileTest, EnvironmentsAreAddedAndRemoved) {
    KuvSetDataDirectory("");
    kuv_test::ScopedEnv kuv("KUV", dir_.path());
    CKuvConfig missing;
    EXPECT_EQ(RaisedBy([&] { missing.SelectSection("KUV"); }), 45075);
    EXPECT_EQ(RaisedBy([&] { missing.RemoveEnvironmentA("x"); }), 45075);

    dir_.write("kuv.ini",
               "[ENVIRONMENTS]\r\nold = ' '\r\n[old]\r\nDriver = DRV\r\n"
               "[DRV]\r\nPath = querrin\r\n");
    CKuvConfig config;
    // The driver is matched case-blind against the section [DRV], but stored as given: `Driver =
    // drv`. The environment gets an entry with a single blank as its value and a section of its
    // own for the current flavour, [new.WinNT].
    EXPECT_EQ(config.AddEnvironmentA("new", "drv"), 1);
    // No section has this driver's name, so the call returns 0 and leaves no trace of "other" in
    // the file.
    EXPECT_EQ(config.AddEnvironmentA("other", "NO-DRIVER"), 0);
    // Removal takes both the entry under [ENVIRONMENTS] and the section [old]. The two blank lines
    // in a row in the expected text are where that section stood.
    EXPECT_EQ(config.RemoveEnvironmentA("old"), 1);
    EXPECT_EQ(config.RemoveEnvironmentA("old"), 0);
    EXPECT_EQ(dir_.read("kuv.ini"),
              " \r\n[ENVIRONMENTS]\r\nnew =  \r\n \r\n \r\n[DRV]\r\nPath = querrin\r\n"
              " \r\n[new.WinNT]\r\nDriver = drv\r\n");
    EXPECT_EQ(Value(config, "new", "Driver"), "drv");
}

TEST_F(ProfileTest, TwoWriterProcessesKeepEachOthersKeys) {
    // The section exists before either child starts, and its `start` key is the 1 in the final
    // count: 1 + 2 * 15 = 31 entries.
    const std::string path = dir_.write("two.ini", "[s]\r\nstart = 0\r\n");
    // Must equal the loop bound in ProfileChild.WritesKeys, which is written there as a plain 15.
    constexpr int kKeys = 15;
    {
        ChildProcess a("ProfileChild.WritesKeys", {{"KUV_PROFILE", path}, {"KUV_PREFIX", "a"}});
        ChildProcess b("ProfileChild.WritesKeys", {{"KUV_PROFILE", path}, {"KUV_PREFIX", "b"}});
        // Both children exist before either is told to go, so that their writes overlap. With one
        // run after the other, lost updates could not show.
        a.send("go");
        b.send("go");
        EXPECT_TRUE(a.finish());
        EXPECT_TRUE(b.finish());
    }
    CKuvProfile profile(path.c_str());
    EXPECT_EQ(profile.SelectSection("s"), 1 + 2 * kKeys);
    for (int i = 0; i < kKeys; ++i) {
        for (const char* prefix : {"a", "b"}) {
            const std::string key = prefix + std::to_string(i);
            EXPECT_EQ(Value(profile, "s", key.c_str()), std::to_string(i)) << key;
        }
    }
}

TEST(ProfileChild, WritesKeys) {
    if (!quill::testing::is_child_process()) GTEST_SKIP() << "runs as a child process";
    quill::testing::child_receive();
    const std::string prefix = std::getenv("KUV_PREFIX");
    for (int i = 0; i < 15; ++i) {
        // A new object for each key means that no cached state carries over from one write to the
        // next.
        CKuvProfile profile(std::getenv("KUV_PROFILE"));
        const std::string key = prefix + std::to_string(i);
        // RaisedBy gives 0 when nothing was raised. The ASSERT ends the child at its first failed
        // write, and the parent sees that through finish().
        ASSERT_EQ(
            RaisedBy([&] { profile.WriteValueA("s", key.c_str(), std::to_string(i).c_str()); }), 0);
    }
}

}  // namespace
