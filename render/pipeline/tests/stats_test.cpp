// Render statistics: the order of the list, times as text, the fixed lines, the settings
// report, reports appended to files and the file-name rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/data/render_records.h"
#include "render/pipeline/stats.h"
#include "render/pipeline/tests/cache_fixture.h"

namespace {

// The statistics state is shared by the whole test program, so it is reset before and after a
// test; otherwise items and totals of one test would show in the next.
class StatsTest : public CacheTest {
  protected:
    void SetUp() override {
        CacheTest::SetUp();
        blk_define("LUC_RENDER");
        rrec_create_defaults();
        stats_reset();
        // Reading the output here discards what the set-up printed, so a later comparison sees
        // just the test's own text.
        output();
    }
    void TearDown() override {
        stats_reset();
        CacheTest::TearDown();
    }
    // Copies the labels in list order, from the head along the next pointers, so that a test can
    // compare the order as one vector.
    static std::vector<std::string> labels() {
        std::vector<std::string> all;
        for (const StatsItem* item = stats_state().items; item != nullptr; item = item->next) {
            all.emplace_back(item->label);
        }
        return all;
    }
};

// The keys go in as 4, 0, 4, 3, 9 and must come out as 0, 3, 4, 4, 9: a new item is placed behind
// those with an equal key.
TEST_F(StatsTest, EqualKeysKeepTheirOrderAfterEverySmallerKey) {
    StatsItem** list = &stats_state().items;
    stats_add_item(list, "first of 4", 4, "%d", 1);
    stats_add_item(list, "zero", 0, nullptr);
    stats_add_item(list, "second of 4", 4, "%s", "x");
    StatsItem* timer = stats_add_timer(list, "phase", 3);
    stats_add_item(list, "nine", 9, nullptr);
    EXPECT_EQ(labels(), (std::vector<std::string>{"zero", "phase", "first of 4", "second of 4", "nine"}));
    // Resuming a timer that is already in the list must give back the same item, not add a second
    // "phase".
    EXPECT_EQ(stats_resume_timer(list, timer, "phase", 3), timer);
    EXPECT_GE(stats_stop_timer(timer), 0.0);
    // The head of the list is "zero", the item with the smallest key, which was added with a null
    // format.
    EXPECT_EQ(std::string(stats_state().items->text), "") << "no format, an empty text";
}

TEST_F(StatsTest, TimesAsText) {
    StatsState& state = stats_state();
    // 3725 s is 1 × 3600 + 2 × 60 + 5, hence 1:02:05 in the line of the total time.
    state.total_seconds = 3725;
    state.renderer_kind = 5;
    state.polygons = 12;
    state.triangles = 20;
    stats_lines();
    EXPECT_EQ(std::string(state.lines[2]), "Total time:" + std::string(15, ' ') + "\t1:02:05");
    EXPECT_EQ(std::string(state.lines[1]), "Renderer:\tScan line ");
    EXPECT_EQ(std::string(state.lines[0]), "Scene:" + std::string(20, ' ') + "\tNone ");
    EXPECT_EQ(std::string(state.lines[4]), "Polygons:" + std::string(19, ' ') + "\t12 ");

    // One duration for each form of the text: below a minute, below an hour, below a day, and
    // longer. 90061 is 86400 + 3600 + 60 + 1, so each unit is 1.
    const std::vector<std::pair<double, std::string>> durations = {
        {5, "5 s"}, {65, "1 min 05 s"}, {3725, "1:02:05"}, {90061, "1 days 01:01:01"}};
    for (const auto& [seconds, text] : durations) {
        char written[80];
        stats_duration_text(seconds, written, sizeof written);
        EXPECT_EQ(std::string(written), text) << seconds;
    }
}

TEST_F(StatsTest, TheReportListsTheSettingsInKeyOrder) {
    stats_state().renderer_kind = 5;
    stats_build_report({320, 200, false, 0, 24});
    const std::vector<std::string> all = labels();
    ASSERT_GE(all.size(), 15u);
    EXPECT_EQ(all.front(), "Renderer");
    // Starting below zero lets a first key of 0 pass; equal neighbours are accepted as well, since
    // several items may share a key.
    int previous = -1;
    for (const StatsItem* item = stats_state().items; item != nullptr; item = item->next) {
        EXPECT_LE(previous, item->key);
        previous = item->key;
        const std::string label = item->label;
        const std::string value = item->text != nullptr ? item->text : "";
        // These three checks are implications: an item with another label passes, while one
        // labelled "Width" must read 320.
        EXPECT_TRUE(label != "Width" || value == "320");
        EXPECT_TRUE(label != "Colour depth" || value == "24-bit colour");
        EXPECT_TRUE(label != "Sub-sampling" || value == "1:1");
    }
    EXPECT_NE(std::find(all.begin(), all.end(), "Palette"), all.end()) << "a device's palette mode";
}

TEST_F(StatsTest, AReportSavedTwiceIsInTheFileTwiceWithItsHeaders) {
    stats_state().total_seconds = 61;
    stats_lines();
    const std::string path = dir_.path("report.txt");
    dir_.leave("report.txt");
    ASSERT_EQ(stats_save_file(path.c_str()), 1);
    ASSERT_EQ(stats_save_file(path.c_str()), 1);
    const std::string text = dir_.read("report.txt");
    // One saved report is the header line followed by kStatsLines lines, each ended by a newline.
    // Saving appends, so two saves give exactly this text twice.
    std::string one = "No rendering yet\n";
    for (int i = 0; i < kStatsLines; ++i) one += std::string(stats_state().lines[i]) + "\n";
    EXPECT_EQ(text, one + one);

    stats_add_item(&stats_state().items, "Width", 5, "%d", 64);
    // The two saves above were headed "No rendering yet"; once the timer has been started, the
    // header names a rendering instead.
    stats_timer_start();
    ASSERT_EQ(stats_save_list(path.c_str(), stats_state().items), 1);
    const std::string after = dir_.read("report.txt");
    EXPECT_NE(after.find("Rendering of "), std::string::npos);
    // In a saved list the label is filled up to 25 columns: "Width" has 5 letters, so 20 spaces
    // follow before the value.
    EXPECT_NE(after.find("Width" + std::string(20, ' ') + "64\n"), std::string::npos);
}

TEST_F(StatsTest, TheCommandSavesToANamedFileOrSaysWhyNot) {
    const std::string path = dir_.path("stats.log");
    dir_.leave("stats.log");
    QelItem* name = qel_buildlist(RV_STRING, path.c_str(), RTEMPTY);
    EXPECT_EQ(stats_command(name), RTNORM);
    qel_freelist(name);
    EXPECT_NE(dir_.read("stats.log").find("Total time:"), std::string::npos);
    // The name holds spaces and an asterisk, both of which the file-name rule below refuses.
    QelItem* bad = qel_buildlist(RV_STRING, "no such*name", RTEMPTY);
    stats_command(bad);
    qel_freelist(bad);
    // The whole output is compared, so the successful save before it must have printed nothing.
    EXPECT_EQ(output(), "Cannot save the statistics to that file.\n");
    EXPECT_EQ(stats_command(nullptr), RTCANCEL) << "the dialog's placeholder";
}

TEST_F(StatsTest, TheFileNameRule) {
    // 20 letters before the dot and 3 after it.
    const std::string part20 = "abcdefghijklmnopqrst.txt";
    // The accepted names show that leading spaces, both kinds of slash and a drive prefix are
    // allowed. Refused are an inner space, a second dot in a part, a wildcard and a path that ends
    // without a file name.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"REPORT.TXT", true},
        {"  report", true},
        {"C:\\STATS\\R1.TXT", true},
        {"/tmp/quill-test-x/" + part20, true},  // parts as long as the platform allows
        {"a/b\\c{1}(2)@'`~!#%&^$.l_g", true},
        {"", false},
        {"a b.txt", false},
        {"a.b.c", false},
        {"dir/", false},
        {"x*.txt", false},
        {"a/../b", false},
        {"C:", false},
        {"." , false},
        {std::string(256, 'a'), false},
        {std::string(60, 'a') + "/" + std::string(71, 'b'), false},  // 132 in all
        {std::string(60, 'a') + "/" + std::string(70, 'b'), true},   // 131
    };
    for (const auto& [name, valid] : cases) {
        EXPECT_EQ(stats_file_name_valid(name.c_str()), valid) << "\"" << name << "\"";
    }
}

}  // namespace
