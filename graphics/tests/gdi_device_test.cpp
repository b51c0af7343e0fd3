// The GDI device: adapting to the display, the frame-buffer kinds, the identity palette, the
// test scene shown through it, and the GDI calls of its drawing entries.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "graphics/buffer_renderer.h"
#include "graphics/tests/gdi_fixture.h"
#include "graphics/tests/png_file.h"
#include "graphics/tests/test_scene.h"
#include "graphics/zt.h"
#include "platform/draw/optional_modules.h"
#include "platform/draw/palettes.h"
#include "platform/draw/png_file.h"

namespace zt_test {
namespace {

using platform::GdiCall;

// The netpbm picture `pngtopnm` makes of the PNG at `path`, as RGB bytes.
RgbPicture read_with_pngtopnm(const std::string& path) {
    RgbPicture picture;
    // The quotes keep a path with spaces in one argument of the shell command.
    const std::string command = "pngtopnm '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    // The caller then gets a picture without pixels, which its comparisons report as a mismatch.
    if (pipe == nullptr) return picture;
    int max = 0;
    // The header of a binary netpbm picture ends with a single whitespace byte after the maximum
    // value. fgetc takes that byte, so the read below starts at the first pixel.
    if (std::fscanf(pipe, "P6 %d %d %d", &picture.width, &picture.height, &max) == 3 &&
        max == 255 && std::fgetc(pipe) != EOF) {
        picture.rgb.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
        // Cut down to the bytes that really arrived, so a truncated picture differs in length from
        // the expected one.
        picture.rgb.resize(std::fread(picture.rgb.data(), 1, picture.rgb.size(), pipe));
    }
    pclose(pipe);
    return picture;
}

class GdiDevice : public GdiTest {
  protected:
    // Runs the whole path from scene to window. The device gets its palette first, then the
    // renderer is made on the device, sized and established, after which its frame buffer must
    // exist. Drawing goes into that buffer, and update shows it through the device, so the calls
    // sit between begin_drawing and end_drawing.
    void draw_scene_through_buffer_renderer() {
        device->requested.set_palette(scene_palette());
        device->establish();
        renderer.reset(ZD_Renderer(device.get()));
        ASSERT_NE(renderer, nullptr);
        renderer->requested.set_window_size({kSceneWidth, kSceneHeight});
        renderer->establish();
        ASSERT_TRUE(buffer().frame_buffer);
        gdi().begin_drawing();
        draw_test_scene(renderer.get());
        renderer->update();
        gdi().end_drawing();
    }
    // An unchecked cast of the renderer made above, so it may be used only once
    // draw_scene_through_buffer_renderer has set it.
    ZT_Buffer_Renderer& buffer() const { return static_cast<ZT_Buffer_Renderer&>(*renderer); }
    void TearDown() override {
        // The renderer was made on the device, so it goes before the base class resets the device.
        renderer.reset();
        GdiTest::TearDown();
    }

    std::unique_ptr<ZT_Renderer> renderer;
};

TEST_F(GdiDevice, TrueColourDisplayDrawsThirtyTwoBitImages) {
    make_device(24);
    EXPECT_EQ(device->physical.color_system(), 1);
    // The action table holds the chosen routine for each entry; comparing the function pointers
    // shows the choice without drawing anything.
    EXPECT_TRUE(device->actions[ZT_ACTION_DC_RGB32_IMAGE].routine<ZT_ACTION_DC_RGB32_IMAGE>() ==
                GDI_Draw_RGB32_Image);
    EXPECT_TRUE(device->actions[ZT_ACTION_DC_INDEX8_IMAGE].routine<ZT_ACTION_DC_INDEX8_IMAGE>() ==
                ZD_Standard_Draw_DC_Index8_Image);
}

TEST_F(GdiDevice, PaletteDisplayHoldsTheStaticColours) {
    make_device(8);
    EXPECT_EQ(device->physical.color_system(), 0);
    EXPECT_TRUE(device->actions[ZT_ACTION_DC_INDEX8_IMAGE].routine<ZT_ACTION_DC_INDEX8_IMAGE>() ==
                GDI_Draw_Index8_Image);
    const ZT_Palette& palette = device->physical.palette();
    for (int i = 0; i < 256; ++i) {
        // The static colours are the first ten entries, 0 to 9, and the last ten, 246 to 255; a
        // use count other than 0 marks an entry as taken.
        const bool fixed = i < 10 || i >= 246;
        EXPECT_EQ(palette.entry(i).use_count != 0, fixed) << i;
    }
    EXPECT_EQ(palette.entry(0).color, ZT_RGB32(0, 0, 0, 255));
    EXPECT_EQ(palette.entry(255).color, ZT_RGB32(255, 255, 255, 255));
}

TEST_F(GdiDevice, StaticIdentityPaletteRefersToTheSystemEntries) {
    make_device(8);
    device->requested.set_palette(scene_palette());
    device->establish();
    const auto entries = platform::palette_entries(gdi().gdi_palette, 0, 256).value();
    ASSERT_EQ(entries.size(), 256u);
    for (int i : {0, 9, 246, 255}) {
        // An explicit entry holds no colour: its low word is an index into the system palette. For
        // i = 246, red is 246 and green is 0, which the next check joins into 246 again.
        EXPECT_EQ(entries[i].flags, platform::palette_flag::kExplicit) << i;
        EXPECT_EQ(entries[i].red | entries[i].green << 8, i) << i;
    }
    const ZT_RGB32 cube = scene_palette().entry(scene_cube(5, 2, 0)).color;
    const platform::PaletteEntry& cube_entry = entries[scene_cube(5, 2, 0)];
    // This flag asks for a system entry of its own instead of a match with an equal colour already
    // there, which keeps the logical and system indexes in step.
    EXPECT_EQ(cube_entry.flags, platform::palette_flag::kNoCollapse);
    EXPECT_EQ(cube_entry.red, cube.red);
    EXPECT_EQ(cube_entry.green, cube.green);
    EXPECT_EQ(entries[10].flags, platform::palette_flag::kNoCollapse);  // free: black
}

TEST_F(GdiDevice, NoStaticIdentityPaletteFixesBlackAndWhite) {
    make_device(8);
    // Set before establish, so that the palette is built for a display that keeps just black and
    // white as static colours. Entries 0 and 255 are then plain colours rather than explicit
    // indexes.
    ASSERT_TRUE(platform::set_system_palette_use(dc, platform::SystemPaletteUse::kNoStatic).ok());
    device->requested.set_palette(scene_palette());
    device->establish();
    const auto entries = platform::palette_entries(gdi().gdi_palette, 0, 256).value();
    EXPECT_EQ(entries[0], (platform::PaletteEntry{0, 0, 0, 0}));
    EXPECT_EQ(entries[255], (platform::PaletteEntry{255, 255, 255, 0}));
    EXPECT_EQ(entries[scene_cube(0, 0, 5)].blue, 255);
    EXPECT_EQ(entries[scene_cube(0, 0, 5)].flags, platform::palette_flag::kNoCollapse);
    EXPECT_EQ(gdi().palette_buffer[255], (platform::PaletteEntry{255, 255, 255, 0}));
    // The fixture's TearDown makes no call for this setting, so the test puts it back itself while
    // the context still exists.
    ASSERT_TRUE(platform::set_system_palette_use(dc, platform::SystemPaletteUse::kStatic).ok());
}

TEST_F(GdiDevice, FrameBuffersOfOtherFormatsAreStandard) {
    make_device(24);
    ZT_Frame_Buffer* made = nullptr;
    const ZT_Action_Entry& create = device->actions[ZT_ACTION_CREATE_FRAME_BUFFER];
    create.routine<ZT_ACTION_CREATE_FRAME_BUFFER>()(device.get(), 13, 5, ZT_Image::FORMAT_INDEX8,
                                                    &made);
    ASSERT_NE(made, nullptr);
    // Takes over the reference the create entry handed out, so the buffer is released when the
    // test ends, even if a later check fails.
    ZT_Counted_Pointer<ZT_Frame_Buffer> own(made);
    EXPECT_EQ(made->row_bytes, 16);
    EXPECT_NE(made->renderer_resources, nullptr);
    device->actions[ZT_ACTION_DESTROY_FRAME_BUFFER].routine<ZT_ACTION_DESTROY_FRAME_BUFFER>()(
        device.get(), made);
    // The destroy entry gives up the device's part only. The buffer can still be read here because
    // `own` holds it.
    EXPECT_EQ(made->renderer_resources, nullptr);

    ZT_Frame_Buffer* rgb = nullptr;
    create.routine<ZT_ACTION_CREATE_FRAME_BUFFER>()(device.get(), 4, 4, ZT_Image::FORMAT_RGB32,
                                                    &rgb);
    ASSERT_NE(rgb, nullptr);
    ZT_Counted_Pointer<ZT_Frame_Buffer> own_rgb(rgb);
    // On the same display an index buffer has device resources and an RGB32 buffer has none.
    EXPECT_EQ(rgb->renderer_resources, nullptr);
}

// The scene drawn into the built-in renderer's buffer and shown through the device reaches the
// window unchanged, whatever kind of frame buffer and display; the PNG of the window
// (<build>/graphics/gdi_scene_<case>.png) decodes, with libpng and with netpbm, to the buffer's
// colours.
struct SceneCase {
    const char* name;
    int depth;
    bool dib_sections;
    const char* wing_module;  // what stands for wing32.dll, or null
    // 2 goes with DIB sections, 1 with a complete WinG module and 0 with a plain buffer sent out
    // by SetDIBitsToDevice.
    int buffer_kind;
    const char* display_call;  // what shows the buffer
};

class GdiScene : public GdiDevice, public ::testing::WithParamInterface<SceneCase> {};

TEST_P(GdiScene, WindowShowsTheBuffer) {
    const SceneCase& c = GetParam();
    // Has to come before make_device, because the kind of buffer depends on the module that is set
    // when the device is made.
    if (c.wing_module != nullptr) platform::set_optional_module("wing32.dll", c.wing_module);
    make_device(c.depth, c.dib_sections, kSceneWidth, kSceneHeight);
    EXPECT_EQ(gdi().buffer_kind, c.buffer_kind);
    // Started after the device is established, so calls made while setting it up are not counted.
    platform::start_gdi_log();
    draw_scene_through_buffer_renderer();
    const auto log = platform::take_gdi_log();
    const std::size_t shown = calls_named(log, c.display_call).size();
    // A plain buffer goes out one row per call, so the count equals the scene's height; the other
    // kinds need a single BitBlt.
    EXPECT_EQ(shown, c.buffer_kind == 0 ? static_cast<std::size_t>(kSceneHeight) : 1u);

    // Kept under the build tree for a person to look at.
    const std::string path = std::string(GDI_SCENE_OUTPUT_DIR) + "/gdi_scene_" + c.name + ".png";
    ASSERT_EQ(platform::write_png(dc, path), platform::Win32Error::kSuccess);
    // The expected picture comes from the buffer and the renderer's palette, not from a stored
    // image, so it follows changes to the scene.
    const RgbPicture drawn = rgb_of(*buffer().frame_buffer, renderer->current.palette());
    RgbPicture written;
    // read_png returns an error text, which is empty on success.
    ASSERT_EQ(read_png(path, written), "");
    EXPECT_EQ(written.width, kSceneWidth);
    // Compared inside EXPECT_TRUE so that a mismatch prints the path of the picture and not two
    // long lists of bytes.
    EXPECT_TRUE(written.rgb == drawn.rgb) << "see " << path;
    const RgbPicture netpbm = read_with_pngtopnm(path);
    EXPECT_EQ(netpbm.width, kSceneWidth);
    EXPECT_EQ(netpbm.height, kSceneHeight);
    EXPECT_TRUE(netpbm.rgb == drawn.rgb);
}

// The case name becomes part of the test name as well as of the PNG's file name, so it must be
// unique and made of letters, digits and underscores. An incomplete WinG module has to end in the
// same plain buffer as no module at all.
INSTANTIATE_TEST_SUITE_P(
    Kinds, GdiScene,
    ::testing::Values(SceneCase{"dib_true_colour", 24, true, nullptr, 2, "BitBlt"},
                      SceneCase{"dib_palette", 8, true, nullptr, 2, "BitBlt"},
                      SceneCase{"wing", 24, false, GRAPHICS_WING_STAND_IN, 1, "BitBlt"},
                      SceneCase{"plain_no_wing", 24, false, nullptr, 0, "SetDIBitsToDevice"},
                      SceneCase{"plain_incomplete_wing", 24, false,
                                GRAPHICS_WING_STAND_IN_INCOMPLETE, 0, "SetDIBitsToDevice"},
                      SceneCase{"plain_palette", 8, false, nullptr, 0, "SetDIBitsToDevice"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zt_test
