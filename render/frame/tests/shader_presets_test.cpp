// Finishes saved as presets of "nullsurf" in temporary folders: the file written, a preset of
// the same name replaced only when confirmed (or, from LISP, with the overwrite flag), shaders
// sharing a file by their first 8 characters, and a file with a bad record left as it was.
#include <filesystem>
#include <fstream>
#include <string>

#include "render/data/finishes.h"
#include "render/data/shaders.h"
#include "render/frame/tests/forms_fixture.h"

namespace {

// Saves presets through preset_save_finish and preset_write, then reads nullsurf.sp3 back and
// compares its text. SetUp points SHADE at the temporary folder and turns LISP mode on, so the
// overwrite argument alone decides about an existing preset. The confirmation test turns that mode
// off and queues its dialog steps before the save that opens the dialog. TearDown checks after
// each test, failed saves included, that no xshadex.tmp remains.
class ShaderPresetsTest : public FormsHostTest {
  protected:
    void SetUp() override {
        FormsHostTest::SetUp();
        PROBE(quillhost_probe_set_config)(probe_, "SHADE", dir_.path().c_str());
        dir_.leave("nullsurf.sp3");
        rnd_flags().lisp_mode = true;
    }
    void TearDown() override {
        rnd_flags().lisp_mode = false;
        // Checked before the base class tears down, while the folder is as the test left it.
        EXPECT_FALSE(std::filesystem::exists(dir_.path("xshadex.tmp"))) << "a temporary file is left";
        FormsHostTest::TearDown();
    }
    static Finish finish(const char* name, double ks) {
        Finish f{};
        std::snprintf(f.name, sizeof f.name, "%s", name);
        f.ka = 0.2;
        f.kd = 0.6;
        f.ks = ks;
        // Appears in the file as roughness, the reciprocal: 1 / 20 = 0.05.
        f.exponent = 20.0;
        f.red = 1.0;
        f.green = 0.5;
        f.blue = 0.25;
        return f;
    }
    std::string presets() { return dir_.read("nullsurf.sp3"); }
};

// The exact text for finish("SHINY", 0.4); the empty line at the end closes the preset.
constexpr char kShiny[] =
    "(23 \"SHINY\" \"nullsurf\")\n"
    "(11 \"Ka\" \"0.2\")\n"
    "(11 \"Kd\" \"0.6\")\n"
    "(11 \"Ks\" \"0.4\")\n"
    "(11 \"roughness\" \"0.05\")\n"
    "(12 \"new_color\" \"1,0.5,0.25\")\n"
    "\n";

TEST_F(ShaderPresetsTest, AFinishIsWrittenAsAPresetOfNullsurf) {
    Finish shiny = finish("SHINY", 0.4);
    EXPECT_EQ(preset_save_finish(&shiny, 0), 1);
    EXPECT_EQ(presets(), kShiny);
    Finish plain = finish("PLAIN", 0.1);
    // Negative channels are written as they stand, not clamped to 0.
    plain.red = plain.green = plain.blue = -1.0;
    EXPECT_EQ(preset_save_finish(&plain, 0), 1);
    EXPECT_NE(presets().find("(12 \"new_color\" \"-1,-1,-1\")\n\n"), std::string::npos);
    // With start position 0, rfind can match only at the beginning, which makes this a prefix
    // test.
    EXPECT_EQ(presets().rfind(kShiny, 0), 0u) << "the first preset is copied in front";
}

TEST_F(ShaderPresetsTest, AnExistingPresetIsReplacedOnlyWithTheOverwriteFlagFromLisp) {
    Finish shiny = finish("SHINY", 0.4);
    ASSERT_EQ(preset_save_finish(&shiny, 0), 1);
    Finish brighter = finish("SHINY", 0.9);
    EXPECT_EQ(preset_save_finish(&brighter, 0), 0);
    EXPECT_EQ(presets(), kShiny);
    EXPECT_EQ(preset_save_finish(&brighter, 1), 1);
    const std::string written = presets();
    EXPECT_NE(written.find("(11 \"Ks\" \"0.9\")"), std::string::npos);
    // The first and last occurrence coincide, so the old preset is gone and not merely followed by
    // the new one.
    EXPECT_EQ(written.find("SHINY"), written.rfind("SHINY")) << "one preset of the name";
}

TEST_F(ShaderPresetsTest, OutsideLispAnExistingPresetIsReplacedOnceConfirmed) {
    rnd_flags().lisp_mode = false;
    Finish shiny = finish("SHINY", 0.4);
    // Nothing is there to replace yet, so this save needs no dialog steps.
    ASSERT_EQ(preset_save_finish(&shiny, 0), 1);
    dialog_steps({"run cancel_ok_48", "expect dialog \"Replace the preset?\"",
                  "expect line1 \"The preset SHINY already exists in\"", "press cancel", "done 0"});
    Finish brighter = finish("SHINY", 0.9);
    EXPECT_EQ(preset_save_finish(&brighter, 0), 0);
    EXPECT_EQ(presets(), kShiny) << "a refusal leaves the file as it was";
    // Accepting has the effect of the overwrite flag, although the save below still passes 0.
    dialog_steps({"run cancel_ok_48 2", "press accept", "done 1"});
    EXPECT_EQ(preset_save_finish(&brighter, 0), 1);
    EXPECT_NE(presets().find("(11 \"Ks\" \"0.9\")"), std::string::npos);
}

TEST_F(ShaderPresetsTest, ShadersOfTheSameFirstEightCharactersShareAFile) {
    // Covers three outcomes: a Scalar is written, an Unknown parameter is left out, and a blank
    // value is written as an empty string.
    const std::vector<PresetParam> ring = {{"Ka", "Scalar", "0.5"}, {"label", "Unknown", "x"},
                                           {"blank", "Scalar", " "}};
    // Both names cut to 8 characters give "nullsurf", while the records keep the full names. With
    // null for the values, the parameters' own are written.
    ASSERT_EQ(preset_write("PARMS nullsurface", "ONE", ring, nullptr, false), 1);
    ASSERT_EQ(preset_write("PARMS nullsurfX", "TWO", ring, nullptr, false), 1);
    // Shorter than the parameter list: Ka takes 0.75 and the blank parameter keeps its own value.
    const std::vector<std::string> values = {"0.75"};
    ASSERT_EQ(preset_write("PARMS nullsurface", "ONE", ring, &values, true), 1);
    EXPECT_EQ(presets(),
              "(23 \"ONE\" \"nullsurface\")\n(11 \"Ka\" \"0.75\")\n(11 \"blank\" \"\")\n\n"
              "(23 \"TWO\" \"nullsurfX\")\n(11 \"Ka\" \"0.5\")\n(11 \"blank\" \"\")\n\n");
}

TEST_F(ShaderPresetsTest, WithoutShadeThePresetFileIsMadeInTheCurrentFolder) {
    PROBE(quillhost_probe_set_config)(probe_, "SHADE", "");
    std::filesystem::create_directories(dir_.path("work"));
    dir_.leave("work");
    // The current folder belongs to the whole process, so it is put back before anything else
    // runs. The save is checked with EXPECT, which lets the restoring line run even when it fails.
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path("work"));
    Finish shiny = finish("SHINY", 0.4);
    EXPECT_EQ(preset_save_finish(&shiny, 0), 1);
    std::filesystem::current_path(cwd);
    EXPECT_EQ(dir_.read("work/nullsurf.sp3"), kShiny);
}

TEST_F(ShaderPresetsTest, AFileWithABadRecordIsLeftByteForByte) {
    // The last record lacks its closing parenthesis; the SHINY preset in front of it is well
    // formed.
    const std::string broken = std::string(kShiny) + "(23 \"BAD\" \"nullsurf\")\n(11 \"Ka\" \"0.1\"\n\n";
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // save reads it.
    std::ofstream(dir_.path("nullsurf.sp3")) << broken;
    Finish other = finish("OTHER", 0.4);
    EXPECT_EQ(preset_save_finish(&other, 0), 0);
    EXPECT_EQ(presets(), broken);
    output();
}

}  // namespace
