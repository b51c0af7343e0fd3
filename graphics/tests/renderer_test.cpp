// Renderers and devices with a recording device: entries at construction and their copies,
// the order and effects of establish (window clamp, palette merge upward), update,
// draw_dc_image with and without a mapper, find_mapper and options set by name.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/tests/recording_device.h"
#include "graphics/zt.h"

namespace zt_test {
namespace {

using Calls = std::vector<std::string>;

ZT_Palette palette_with(int index, ZT_RGB32 color) {
    ZT_Palette palette;
    palette.set_color(index, color);
    return palette;
}

class RendererTest : public ::testing::Test {
  protected:
    // The recording comes before the device because the device is constructed with a reference to
    // it. Members are destroyed in reverse order, so the recording also outlives the device.
    Recording recording;
    RecordingDevice device{recording};
};

TEST_F(RendererTest, ChildStartsWithCopiesOfEveryDeviceEntry) {
    EXPECT_EQ(device.device, &device);
    EXPECT_EQ(device.parent, nullptr);
    EXPECT_EQ(device.actions[ZT_ACTION_DC_POLYLINE].routine<ZT_ACTION_DC_POLYLINE>(),
              &record_polyline);
    for (const ZT_Action_Entry& entry : device.actions) {
        EXPECT_EQ(entry.user_data, &device);
        EXPECT_FALSE(entry.mapper);
    }
    // The mapper goes onto the device's entry before the child is constructed, because the child
    // copies the entries at construction and must pick it up there. One reference in the device's
    // entry and one in the child's copy make the refcount of 2 below.
    device.actions[ZT_ACTION_DC_DOT].mapper = device.find_mapper(ZT_Palette(), ZT_Palette());

    RecordingRenderer child(device, recording);
    EXPECT_EQ(child.parent, &device);
    EXPECT_EQ(child.device, &device);
    for (int i = 0; i < ZT_ACTION_COUNT; ++i) {
        // The copied entries keep the device as user_data and not the child, so a call through a
        // child's entry still hands the device to the routine.
        EXPECT_EQ(child.actions[i].user_data, &device) << i;
        EXPECT_TRUE(child.actions[i].same_routine(device.actions[i])) << i;
    }
    EXPECT_EQ(child.actions[ZT_ACTION_DC_DOT].mapper.get(),
              device.actions[ZT_ACTION_DC_DOT].mapper.get());
    EXPECT_EQ(child.actions[ZT_ACTION_DC_DOT].mapper->refcount, 2);
    // The empty routines do nothing, whatever they are given.
    ZT_Rendition rendition(&child);
    const ZT_Point3D point(1, 1, 0);
    ZD_Draw<ZT_ACTION_DC_TEXT>(child.actions[ZT_ACTION_DC_TEXT], rendition, &point,
                               static_cast<const ZT_String*>(nullptr));
}

TEST_F(RendererTest, EstablishStartsThenMergesThePaletteUpToTheDevice) {
    establish_window(device, 0, 0, 640, 480);
    EXPECT_EQ(recording.calls, (Calls{"start"}));
    // Window extents are inclusive, in the order left, right, bottom, top: a width of 640 from
    // origin 0 ends at 639.
    EXPECT_EQ(device.current.window_extent(), (ZT_Int_Rectangle{0, 639, 0, 479}));

    recording.calls.clear();
    device.requested.set_palette(palette_with(4, ZT_RGB32(4, 4, 4)));
    device.establish();
    EXPECT_EQ(recording.calls, (Calls{"start", "options changed"}));
    EXPECT_EQ(device.physical.palette().entry(4).use_count, 1);
    EXPECT_EQ(device.physical.palette_option()->is_set(), 0);  // the mark is cleared again

    recording.calls.clear();
    RecordingRenderer child(device, recording);
    child.requested.set_palette(palette_with(5, ZT_RGB32(5, 5, 5)));
    child.establish();
    // The device is not started again when a child merges its colours. It is told that its options
    // changed, after the child's own start.
    EXPECT_EQ(recording.calls, (Calls{"child start", "options changed"}));
    // The device's current palette goes on into the physical one and comes back from it, so
    // its own colour 4 has been installed there twice.
    EXPECT_EQ(device.current.palette().entry(5).use_count, 1);
    EXPECT_EQ(device.current.palette().entry(4).use_count, 2);
    EXPECT_EQ(device.physical.palette().entry(5).use_count, 1);
    EXPECT_EQ(child.current.palette().data(), device.current.palette().data());
    EXPECT_EQ(child.current.palette_option()->is_set(), 0);
    EXPECT_EQ(child.own_palette_installed, -1);
    EXPECT_EQ(child.current.window_extent(), (ZT_Int_Rectangle{0, 639, 0, 479}));  // inherited
}

TEST_F(RendererTest, ReestablishingTakesTheOwnColoursOutBeforePuttingThemBack) {
    establish_window(device, 0, 0, 100, 100);
    RecordingRenderer child(device, recording);
    child.requested.set_palette(palette_with(5, ZT_RGB32(5, 5, 5)));
    child.establish();
    // This has to be a copy, since the second establish changes the device's current palette and a
    // reference would show the new state on both sides of the comparison.
    const ZT_Palette after_first = device.current.palette();
    child.establish();
    const ZT_Palette& after_second = device.current.palette();
    // The same colours in use; the use counts grow by the device's physical merge.
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(after_second.entry(i).use_count != 0, after_first.entry(i).use_count != 0) << i;
    }
    EXPECT_EQ(after_second.entry(5).color, ZT_RGB32(5, 5, 5));
}

TEST_F(RendererTest, ConflictingChildPaletteStaysTheChildsOwn) {
    device.requested.set_palette(palette_with(5, ZT_RGB32(1, 1, 1)));
    establish_window(device, 0, 0, 100, 100);
    recording.calls.clear();
    RecordingRenderer child(device, recording);
    // Index 5 is already in use on the device with another colour, so the child's palette cannot
    // be merged. The child then keeps the very data it requested, and the device's entry stays at
    // its old colour with a use count of 1.
    const ZT_Palette requested = palette_with(5, ZT_RGB32(9, 9, 9));
    child.requested.set_palette(requested);
    child.establish();
    EXPECT_EQ(recording.calls, (Calls{"child start"}));  // no device_options_changed
    EXPECT_EQ(child.current.palette().data(), requested.data());
    EXPECT_EQ(device.current.palette().entry(5).color, ZT_RGB32(1, 1, 1));
    EXPECT_EQ(device.current.palette().entry(5).use_count, 1);
}

TEST_F(RendererTest, ChildWindowIsClampedIntoItsParents) {
    establish_window(device, 0, 0, 10, 10);
    RecordingRenderer child(device, recording);
    // The request covers -5 to 14 in both directions. The parent covers 0 to 9, so the origin
    // moves to 0 and the size drops from 20 to 10.
    child.requested.set_window_origin({-5, -5});
    child.requested.set_window_size({20, 20});
    child.establish();
    EXPECT_EQ(child.current.window_origin().x, 0);
    EXPECT_EQ(child.current.window_origin().y, 0);
    EXPECT_EQ(child.current.window_size().x, 10);
    EXPECT_EQ(child.current.window_size().y, 10);

    RecordingRenderer unset(device, recording);
    unset.establish();
    EXPECT_EQ(unset.current.window_size().x, 10);
    // The inherited size is effective but not marked as set, which keeps it apart from a size the
    // child asked for.
    EXPECT_EQ(unset.current.window_size_option()->is_set(), 0);
}

TEST_F(RendererTest, DeviceWindowIsClampedToThePhysicalScreen) {
    // The window is cut at the screen's edges, not moved inside them. Columns 1000 to 1099 stop at
    // 1023, the last one of the screen, and rows -20 to 79 start at 0, leaving 24 x 80 of the
    // requested 100 x 100.
    establish_window(device, 1000, -20, 100, 100);
    EXPECT_EQ(device.current.window_extent(), (ZT_Int_Rectangle{1000, 1023, 0, 79}));
    // Local device options stay with the device: a child never inherits them.
    device.requested_device.window_id(42);
    device.establish();
    EXPECT_EQ(device.current_device.window_id(), 42);
    RecordingRenderer child(device, recording);
    child.establish();
    EXPECT_EQ(child.current_options.find(ZT_String("Window ID")), nullptr);
}

TEST_F(RendererTest, UpdateShowsTheWholeWindow) {
    establish_window(device, 0, 0, 640, 480);
    recording.calls.clear();
    device.update();
    EXPECT_EQ(recording.calls, (Calls{"update 0 639 0 479"}));
}

TEST_F(RendererTest, OptionsSetByName) {
    ZT_Option_Value id(ZT_Option_Enum::TYPE_LONG, 1);
    id.set_as_long(0, 99);
    // set_option returns -1 when the name is found and the value stored, and 0 when there is no
    // such name. The lookup is case-sensitive, so the lower-case spelling below fails.
    EXPECT_EQ(device.set_option("Context ID", id), -1);
    EXPECT_EQ(device.requested_device.context_id(), 99);
    EXPECT_EQ(device.set_option("context id", id), 0);
    RecordingRenderer child(device, recording);
    EXPECT_EQ(child.set_option("Context ID", id), 0);  // no such definition below the device
}

// A 4 x 3 index image at (10, 20) with distinct pixels.
class DrawImageTest : public RendererTest {
  protected:
    void SetUp() override {
        establish_window(device, 0, 0, 640, 480);
        // Each byte holds its own offset. Rows are 8 bytes apart although the image is 4 pixels
        // wide, so a pixel is at row * 8 + column, and 3 rows take up the 24 bytes.
        for (int i = 0; i < 24; ++i) pixels[i] = static_cast<std::uint8_t>(i);
    }

    std::uint8_t pixels[24];
    ZT_Image image{ZT_Point3D(10, 20, 3), 4, 3, ZT_Image::FORMAT_INDEX8, 8, pixels, 1};
};

TEST_F(DrawImageTest, ClipsTheAreaAndStartsInsideTheImage) {
    ZT_Rendition rendition(&device);
    rendition.set_hard_clip(12, 100, 0, 100);
    device.draw_dc_image(rendition, image);
    ASSERT_EQ(recording.images.size(), 1u);
    // Unclipped, the image covers x 10 to 13 and y 20 down to 18, because rows run downwards from
    // the top left. The clip starts at x 12, so two columns are skipped and the first pixel is
    // pixels + 2. The stride stays 8, since the remaining rows still lie that far apart.
    const ImageCall& call = recording.images[0];
    EXPECT_EQ(call.entry, ZT_ACTION_DC_INDEX8_IMAGE);
    EXPECT_EQ(call.user_data, &device);
    EXPECT_EQ(call.top_left.x, 12.0f);
    EXPECT_EQ(call.top_left.y, 20.0f);
    EXPECT_EQ(call.bottom_right.x, 13.0f);
    EXPECT_EQ(call.bottom_right.y, 18.0f);
    EXPECT_EQ(call.top_left.z, 3.0f);
    EXPECT_EQ(call.row_bytes, 8);
    EXPECT_EQ(call.first_pixel, pixels + 2);

    recording.images.clear();
    rendition.set_hard_clip(0, 100, 0, 19);  // the top row is cut
    device.draw_dc_image(rendition, image);
    ASSERT_EQ(recording.images.size(), 1u);
    // Cutting one row moves the start by a full stride of 8 bytes, not by the width of 4.
    EXPECT_EQ(recording.images[0].first_pixel, pixels + 8);
    EXPECT_EQ(recording.images[0].top_left.y, 19.0f);
}

TEST_F(DrawImageTest, ImageWhollyOutsideTheClipOrOfAnotherFormatDrawsNothing) {
    ZT_Rendition rendition(&device);
    rendition.set_hard_clip(100, 200, 100, 200);
    device.draw_dc_image(rendition, image);
    // With the clip back to the whole window, the position no longer prevents drawing, so the
    // second call depends on the empty entry alone.
    rendition.reset_hard_clip();
    ZT_Image other(ZT_Point3D(10, 20, 0), 4, 3, ZT_Image::FORMAT_16, 0, nullptr, 0);
    device.draw_dc_image(rendition, other);  // entry 46 is empty
    EXPECT_TRUE(recording.images.empty());
}

TEST_F(DrawImageTest, EntryWithAMapperGetsARemappedRendition) {
    ZT_Palette from, to;
    from.set_color(7, ZT_RGB32(70, 70, 70));
    // The target colour differs by 1 in blue, so 7 is mapped to 200 as the closest colour in use,
    // not as an exact match.
    to.set_color(200, ZT_RGB32(70, 70, 71));
    ZT_Color_Mapper* mapper = device.find_mapper(from, to);
    ASSERT_NE(mapper, nullptr);
    device.actions[ZT_ACTION_DC_RGB32_IMAGE].mapper = mapper;
    ZT_Rendition rendition(&device);
    rendition.set_line_color_index(7);
    ZT_Image rgb(ZT_Point3D(0, 5, 0), 2, 2, ZT_Image::FORMAT_RGB32, 0, nullptr, 0);
    device.draw_dc_image(rendition, rgb);
    ASSERT_EQ(recording.images.size(), 1u);
    EXPECT_EQ(recording.images[0].entry, ZT_ACTION_DC_RGB32_IMAGE);
    EXPECT_EQ(recording.images[0].line_index, 200);
    EXPECT_EQ(rendition.line().color.index, 7);
}

TEST_F(RendererTest, FindMapperFromAPaletteToItselfKeepsEveryColour) {
    ZT_Palette palette;
    palette.set_color(3, ZT_RGB32(10, 10, 10));
    palette.set_color(9, ZT_RGB32(10, 10, 10));  // the same colour twice: 3 is its match
    palette.set_color(200, ZT_RGB32(250, 0, 0));
    const ZT_Color_Mapper* mapper = device.find_mapper(palette, palette);
    ASSERT_NE(mapper, nullptr);
    // A new mapper starts with no references. No entry takes it in this test, so both mappers are
    // deleted by hand at the end.
    EXPECT_EQ(mapper->refcount, 0);
    for (int i : {3, 9, 200}) {
        EXPECT_EQ(palette.entry(mapper->map[i]).color, palette.entry(i).color) << i;
    }
    EXPECT_EQ(mapper->map[9], 3);
    const ZT_Color_Mapper* second = device.find_mapper(palette, palette);
    EXPECT_NE(second, mapper);  // nothing is cached
    delete mapper;
    delete second;
}

}  // namespace
}  // namespace zt_test
