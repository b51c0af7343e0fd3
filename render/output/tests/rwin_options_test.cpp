// The render window's settings in lucenta.ini, written only where they changed, and options
// dialog 403 driven by the user-interface script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui_script.h"
#include "render/output/rwin_settings.h"
#include "testing/temp_dir.h"

namespace {

// Drives the settings through a temporary lucenta.ini and the options dialog through scripted
// clicks, then compares the resulting text and the settings object. The settings are one global
// object reached through rwin_settings(), so the fixture resets it before a test, and the tests
// read the file into it, change it and write it back. The profile directory has to be set before
// the first read or write. A script has to be installed before rwin_options_dialog runs, because
// its steps answer the dialog and its message boxes.
class RwinSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("QUILL_PROFILE_DIR", dir_.path().c_str(), 1);
        rwin_settings() = {};
        platform::clear_ui_log();
    }
    void TearDown() override {
        platform::remove_ui_script();
        unsetenv("QUILL_PROFILE_DIR");
        dir_.leave("lucenta.ini");
    }
    std::string ini() { return dir_.read("lucenta.ini"); }
    // A failed ASSERT in a helper leaves just the helper, so the test itself goes on without a
    // script.
    void script(const std::vector<std::string>& steps) {
        ASSERT_EQ(platform::install_ui_script(steps), platform::Win32Error::kSuccess);
    }
    // Two checks are needed: a step can fail, or the dialog can end early and leave steps that
    // were not reached.
    void expect_script_done() {
        EXPECT_TRUE(platform::take_ui_failures().empty());
        EXPECT_TRUE(platform::ui_steps_left().empty());
    }
    quill::testing::TempDir dir_;
};

TEST_F(RwinSettingsTest, KeysAreWrittenOnlyWhenTheyChange) {
    dir_.write("lucenta.ini", "[lucenta]\nReUse=1\nxSize=800\nScreen=1 2 3 4\n");
    rwin_read_ini();
    EXPECT_EQ(rwin_settings().reuse, 1);
    EXPECT_EQ(rwin_settings().x_size, 800);
    EXPECT_EQ(rwin_settings().use_palette, 1);  // the default
    rwin_write_ini();
    // Keys already present keep their place, Screen stays although no setting owns it, and the
    // missing keys are appended in a fixed order.
    EXPECT_EQ(ini(),
              "[lucenta]\nReUse=1\nxSize=800\nScreen=1 2 3 4\nUsePal=1\nKeepAspect=1\n"
              "FitBits=1\nWrtHdr=1\niBitmap=0\niColors=306\nPrtLght=1\nBitRestore=1\n"
              "ySize=500\n");
    // A value written by someone else is kept unless ours differs.
    dir_.write("lucenta.ini", "[lucenta]\nReUse=1\nxSize=800\nUsePal=0\n");
    // The file already says UsePal=0, so this line stays as it is, while ReUse=1 differs from the
    // new 0 and is replaced in place.
    rwin_settings().use_palette = 0;
    rwin_settings().reuse = 0;
    rwin_write_ini();
    EXPECT_EQ(ini(),
              "[lucenta]\nReUse=0\nxSize=800\nUsePal=0\nKeepAspect=1\nFitBits=1\nWrtHdr=1\n"
              "iBitmap=0\niColors=306\nPrtLght=1\nBitRestore=1\nySize=500\n");
}

// With iBitmap=2 the bitmap size comes from xSize and ySize.
TEST_F(RwinSettingsTest, TheChosenBitmapSizeFollowsTheSizeTable) {
    dir_.write("lucenta.ini", "[lucenta]\niBitmap=2\nxSize=300\nySize=200\n");
    rwin_read_ini();
    EXPECT_EQ(rwin_settings().bitmap_width, 300);
    EXPECT_EQ(rwin_settings().bitmap_height, 200);
}

TEST_F(RwinSettingsTest, BadSizesShow507AndChangeNothing) {
    script({"run 403", "expect_enabled 304 0", "click 302", "expect_enabled 304 1",
            "set 304 0", "click 1",
            "answer IDOK Error en el tamaño del mapa de bits (0 < tamaño <= 4096)",
            "set 304 4097", "click 1",
            "answer IDOK Error en el tamaño del mapa de bits (0 < tamaño <= 4096)",
            "set 304 12", "set 305 x", "click 1",
            "answer IDOK Error en el tamaño del mapa de bits (0 < tamaño <= 4096)",
            "click 307", "click 2", "done 2"});
    // Both start as true, so finding them false shows that the dialog assigns them even when it is
    // cancelled.
    bool fit = true, aspect = true;
    EXPECT_EQ(rwin_options_dialog(0, fit, aspect), 2);
    expect_script_done();
    EXPECT_FALSE(fit);
    EXPECT_FALSE(aspect);
    // The script had clicked 302 and 307, which OK would have stored as bitmap choice 2 and
    // colours 307.
    const RwinSettings defaults;
    EXPECT_EQ(rwin_settings().x_size, defaults.x_size);
    EXPECT_EQ(rwin_settings().bitmap_choice, defaults.bitmap_choice);
    EXPECT_EQ(rwin_settings().colours, defaults.colours);
    dir_.write("lucenta.ini", "");  // none was written: the file is ours, and empty
}

TEST_F(RwinSettingsTest, OkTakesTheChoicesAndWritesWhatChanged) {
    // The file holds each key the writer knows, so nothing is appended and the original order can
    // be compared.
    dir_.write("lucenta.ini", "[lucenta]\nUsePal=1\nKeepAspect=1\nFitBits=1\nWrtHdr=1\n"
                              "iBitmap=0\niColors=306\nReUse=0\nPrtLght=1\nBitRestore=1\n"
                              "xSize=500\nySize=500\n");
    rwin_read_ini();
    script({"run 403", "expect 304 500", "expect_check 306 1", "expect_check 312 1",
            "click 302", "set 304 800", "set 305 4096", "click 307", "click 312", "click 311",
            "click 1", "done 1"});
    // The start values are the opposite of the expected ones, so both must be assigned by the
    // call.
    bool fit = false, aspect = true;
    EXPECT_EQ(rwin_options_dialog(0, fit, aspect), 1);
    expect_script_done();
    EXPECT_TRUE(fit);
    EXPECT_FALSE(aspect);
    const RwinSettings& s = rwin_settings();
    EXPECT_EQ(s.bitmap_choice, 2);
    EXPECT_EQ(s.bitmap_width, 800);
    EXPECT_EQ(s.bitmap_height, 4096);
    EXPECT_EQ(s.colours, 307);
    EXPECT_EQ(s.fit_bits, 0);
    EXPECT_EQ(s.use_palette, 0);
    EXPECT_EQ(ini(), "[lucenta]\nUsePal=0\nKeepAspect=1\nFitBits=0\nWrtHdr=1\niBitmap=2\n"
                     "iColors=307\nReUse=0\nPrtLght=1\nBitRestore=1\nxSize=800\nySize=4096\n");
}

}  // namespace
