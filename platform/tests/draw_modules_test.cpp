// Tests of modules loaded by name: the optional modules reported absent, and WinG found, drawn
// with and refused when incomplete, through the stand-ins the test points the platform at.
#include <gtest/gtest.h>

#include "platform/draw/optional_modules.h"
#include "platform/tests/draw_fixture.h"

namespace platform {
namespace {

using testing::DrawTest;

// Each test gets a fresh 24-bit surface of 8 by 8 dots, the size the WinG test copies onto whole.
class ModuleTest : public DrawTest {
  protected:
    void SetUp() override {
        DrawTest::SetUp();
        make_surface(24, {8, 8});
    }
    void TearDown() override {
        set_optional_module("wing32.dll", "");
        DrawTest::TearDown();
    }
};

TEST_F(ModuleTest, OptionalModulesAreAbsentUnlessAStandInIsNamed) {
    EXPECT_EQ(load_wing().error(), Win32Error::kModNotFound);
    EXPECT_EQ(load_module("WING32.DLL").error(), Win32Error::kModNotFound);
    EXPECT_EQ(load_module("Tharp16.dll").error(), Win32Error::kModNotFound);
    // A library outside the optional set still loads by its own name, so the refusals above belong
    // to those modules and not to loading in general.
    EXPECT_TRUE(load_module("libm.so.6").ok());
    set_optional_module("wing32.dll", PLATFORM_WING_STAND_IN);
    EXPECT_TRUE(load_module("Wing32.dll").ok());
    set_optional_module("wing32.dll", "");
    EXPECT_EQ(load_module("wing32.dll").error(), Win32Error::kModNotFound);
    // Each call returns the mode it replaces: first the initial 0, then the 0x8000 just set. The
    // second call also puts the mode back to 0.
    EXPECT_EQ(set_error_mode(0x8000), 0u);
    EXPECT_EQ(set_error_mode(0), 0x8000u);
}

TEST_F(ModuleTest, WinGMissingAnEntryPointIsRefused) {
    set_optional_module("wing32.dll", PLATFORM_WING_STAND_IN_INCOMPLETE);
    // The error separates a module that was found but lacks an entry point from one that is
    // absent, which gives kModNotFound.
    EXPECT_EQ(load_wing().error(), Win32Error::kProcNotFound);
}

TEST_F(ModuleTest, WinGDrawsWhereDibSectionsAreRefused) {
    DisplaySettings settings = display_settings();
    settings.dib_sections = false;
    set_display_settings(settings);
    set_optional_module("wing32.dll", PLATFORM_WING_STAND_IN);
    auto loaded = load_wing();
    ASSERT_TRUE(loaded.ok()) << last_error_text();
    // This is a reference into loaded, so loaded must stay in scope for as long as the entries are
    // called.
    const WinGEntries& wing = loaded.value().entries;

    BitmapInfo info;
    ASSERT_EQ(wing.recommend_dib_format(&info), 1);
    info.width = 8;
    // A negative height makes the rows run from the top down, so byte 0 of the bits is dot (0, 0).
    // With a positive height it would lie in the bottom row.
    info.height = -8;
    const DeviceContext wing_dc = wing.create_dc();
    void* bits = nullptr;
    const GdiObject bitmap = wing.create_bitmap(wing_dc, &info, &bits);
    ASSERT_NE(bitmap, GdiObject{});
    static_cast<std::uint8_t*>(bits)[0] = 1;  // dot (0, 0): entry 1, the rest entry 0
    // The bitmap is selected before its colours are set, because the colour table call names only
    // the device context and acts on the bitmap selected there.
    const GdiObject displaced = select_object(wing_dc, bitmap).value();
    // The fields of an RgbQuad run blue, green, red, so entry 1 is pure red and reads back as
    // 0xFF0000.
    const RgbQuad colors[] = {{0, 0, 0, 0}, {0, 0, 255, 0}};
    EXPECT_EQ(wing.set_dib_color_table(wing_dc, 0, 2, colors), 2u);
    EXPECT_EQ(wing.bit_blt(dc_, 0, 0, 8, 8, wing_dc, 0, 0), 1);
    EXPECT_EQ(pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(pixel(1, 0), 0x000000u);
    // The displaced bitmap goes back first, so that the new one is no longer selected when it is
    // deleted.
    EXPECT_TRUE(select_object(wing_dc, displaced).ok());
    EXPECT_EQ(delete_object(bitmap), Win32Error::kSuccess);
    EXPECT_EQ(delete_dc(wing_dc), Win32Error::kSuccess);
}

}  // namespace
}  // namespace platform
