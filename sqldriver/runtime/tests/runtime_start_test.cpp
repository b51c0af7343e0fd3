// Start-up and stop of the runtime: texts of kuvloc.xmx once started, the settings of section
// "KUV", a missing kuvloc.xmx (40994), the stop report in the memory log, and the server
// message file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <regex>
#include <string>

#include "sqldriver/runtime/error_codes.h"
#include "sqldriver/runtime/file_search.h"
#include "sqldriver/runtime/message_text.h"
#include "sqldriver/runtime/runtime_start.h"
#include "sqldriver/runtime/tests/file_fixture.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/runtime/xmx_reader.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace {

using quill::testing::ChildProcess;

std::string MessageText(int group, int index, const char* fallback) {
    CKuvUcStr text;
    // The lookup returns 1 even for an unknown index or a missing message file, because some text
    // is delivered in each case. Callers therefore judge by the text.
    EXPECT_EQ(KuvMessageText(group, index, fallback, &text), 1);
    return kuv_test::Native(text);
}

// Restarts the runtime on a kuv.ini of the test's own (found through KUV), and puts back the
// build tree's files at the end.
class RuntimeStartTest : public quill::testing::TempDirTest {
  protected:
    // The order matters: KUV and the data directory are put back before the restart, or
    // KuvLibraryInit would read this test's kuv.ini again. Left to the member's own destructor,
    // `kuv_` would be reset after the restart, which is too late.
    ~RuntimeStartTest() override {
        kuv_.reset();
        KuvSetDataDirectory(nullptr);
        KuvLibraryTerm();
        KuvLibraryInit();
    }

    // Writes the settings, then stops and starts the runtime, and returns what the start gave (1
    // or 0). The stop is needed because KuvLibraryInit on a runtime that was already started, or
    // failed to start, just repeats the earlier result. KUV is set on the first call and stays in
    // force for later ones.
    int RestartWith(const std::string& kuv_section) {
        dir_.write("kuv.ini", "[KUV]\r\n" + kuv_section);
        if (!kuv_) kuv_.emplace("KUV", dir_.path());
        KuvLibraryTerm();
        return KuvLibraryInit();
    }

    std::optional<kuv_test::ScopedEnv> kuv_;
};

TEST_F(RuntimeStartTest, StartedFromTheBuildTree) {
    ASSERT_EQ(KuvLibraryInit(), 1) << "started before main from the build tree's files";
    ASSERT_NE(KuvMessageFile(), nullptr);
    EXPECT_EQ(MessageText(1, 347, nullptr), "cannot find kuvloc.xmx");
    CKuvUcStr text;
    KuvErrorText(45075, &text);
    EXPECT_EQ(kuv_test::Native(text), "Cannot open KUV.INI file");
    EXPECT_EQ(MessageText(3, 2, nullptr), "the system cannot find the file specified");
    EXPECT_EQ(MessageText(1, 9999, "fallback"), "fallback");
    EXPECT_EQ(MessageText(1, 9999, nullptr), "Invalid message index and no default message");
    EXPECT_EQ(KuvMemMax(), -1);
    EXPECT_EQ(KuvDebugEnabled(), 0);

    char16_t units[4] = {u'x', u'x', u'x', u'x'};
    // With room for 3 units, "cannot find kuvloc.xmx" is cut to "can". The fourth unit keeps its
    // `x`, so callers must not expect a terminator.
    EXPECT_EQ(KuvMessageTextTo(1, 347, nullptr, units, 3), 1);
    EXPECT_EQ(std::u16string(units, 4), u"canx") << "cut without a terminator";
}

TEST_F(RuntimeStartTest, SettingsOfSectionKuv) {
    ASSERT_EQ(RestartWith("Memmax = 5000000\r\nPath = " + dir_.path("a") + ";b\r\n"), 1);
    EXPECT_EQ(KuvMemMax(), 5000000);
    EXPECT_EQ(std::string(KuvSearchPath()), dir_.path("a") + ";b");
    // The probe lies in the first directory of the path, under a name unlikely to exist elsewhere,
    // so finding it shows that the setting was used.
    const std::string probe = dir_.write("a/kuv-path-probe.dat", "");
    char found[300];
    CKuvFileSearch search;
    ASSERT_EQ(search.Find("kuv-path-probe.dat", found, sizeof found), 1);
    EXPECT_EQ(std::string(found), probe) << "the file search follows \"Path\"";
    EXPECT_EQ(KuvMemLogFile(), nullptr);
    EXPECT_STREQ(KuvMessageFile()->CharSetName(), "ascii") << "no Names: the header's set";

    // Debugging needs the whole word "yes", in either case; "Y" and "1" leave it off. Settings are
    // read at start, hence the restart for each value.
    const std::pair<const char*, int> debug[] = {{"yes", 1}, {"YES", 1}, {"Y", 0}, {"1", 0}};
    for (const auto& [value, enabled] : debug) {
        ASSERT_EQ(RestartWith(std::string("Debug = ") + value + "\r\n"), 1);
        EXPECT_EQ(KuvDebugEnabled(), enabled) << value;
    }
}

TEST_F(RuntimeStartTest, MissingMessageFileFailsWith40994) {
    KuvSetDataDirectory("");
    // The test's directory holds a kuv.ini but no kuvloc.xmx, so the start gets as far as the
    // settings and then fails for want of the message file.
    ASSERT_EQ(RestartWith("Debug = No\r\n"), 0);
    EXPECT_EQ(KuvStartupError(), 40994);
    EXPECT_EQ(KuvMessageFile(), nullptr);
    EXPECT_EQ(MessageText(1, 347, "its default"), "its default");
    EXPECT_EQ(MessageText(1, 347, nullptr), "Cannot find kuvloc.xmx and no default message");
    KuvSetDataDirectory(nullptr);
    // The build tree's files can be found again here, yet the result stays 0. A new attempt needs
    // KuvLibraryTerm first, as the fixture's destructor does.
    EXPECT_EQ(KuvLibraryInit(), 0) << "a failed start is not tried again";
}

TEST_F(RuntimeStartTest, EachStopWritesAReportIntoTheMemoryLog) {
    ASSERT_EQ(RestartWith("Memlog = " + dir_.path("mem.log") + "\r\n"), 1);
    dir_.leave("mem.log");
    EXPECT_EQ(KuvRuntimeStop(), 1);
    EXPECT_EQ(KuvRuntimeStop(), 1);
    const std::string log = dir_.read("mem.log");
    // Each match takes in the newline before and after its "Finish" line. Two such lines with a
    // single newline between them would count as one, so the count of 2 relies on other text or a
    // blank line separating the reports.
    const std::regex finish(
        "\nFinish: /[^\n]*runtime_tests at [A-Z][a-z]{2} [A-Z][a-z]{2} "
        "[ 1-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}\n");
    const auto reports =
        std::distance(std::sregex_iterator(log.begin(), log.end(), finish), std::sregex_iterator());
    EXPECT_EQ(reports, 2) << log;
}

TEST_F(RuntimeStartTest, ServerMessageFileOpenedOnce) {
    dir_.write("server.xmx", kuv_test::CompileMessages("module 0\nmodule 1\n1 \"server text\"\n"));
    // Opening the server message file is tried once per process, and ServerMessagesTest uses up
    // that attempt with a missing file. The successful case therefore needs a process of its own,
    // which finds server.xmx through KUV.
    ChildProcess child("RuntimeStartChild.ServerMessages", {{"KUV", dir_.path()}});
    EXPECT_TRUE(child.finish());
}

TEST(RuntimeStartChild, ServerMessages) {
    if (!quill::testing::is_child_process()) GTEST_SKIP() << "runs as a child process";
    CKuvUcStr text;
    ASSERT_EQ(KuvOpenServerMessages("server.xmx"), 1);
    KuvServerMessageText(1, 1, nullptr, &text);
    EXPECT_EQ(kuv_test::Native(text), "server text");
    // With the file open, an unknown index gives a text naming both numbers and the fallback is
    // ignored. The fallback counts when no file could be opened.
    KuvServerMessageText(1, 9, "unused", &text);
    EXPECT_EQ(kuv_test::Native(text), "message not found, file index 1 and msg index 9");
}

TEST(ServerMessagesTest, MissingFileIsNotTriedAgain) {
    CKuvUcStr text;
    EXPECT_EQ(KuvOpenServerMessages("no-such-server-messages.xmx"), 0);
    // This file does exist in the build tree, so the 0 comes from the remembered failure and not
    // from the search.
    EXPECT_EQ(KuvOpenServerMessages("kuvloc.xmx"), 0) << "not tried again";
    KuvServerMessageText(1, 1, "fallback", &text);
    EXPECT_EQ(kuv_test::Native(text), "fallback");
    KuvServerMessageText(1, 1, nullptr, &text);
    EXPECT_EQ(kuv_test::Native(text), "cannot find external message file");
}

}  // namespace
