// The standard renderer and device option sets: defaults, typed views, the window clamp and the
// palette merge.
#include <gtest/gtest.h>

#include "graphics/renderer_options.h"

namespace zt_test {
namespace {

// Definitions and one table with a renderer view, and a second view for relations.
class RendererOptionsTest : public ::testing::Test {
  protected:
    // The definitions come first because the objects below are built on them: the renderer
    // definitions on this table, and the views on those and on an option table.
    ZT_Option_Definition_Table definitions;
    ZT_Renderer_Option_Definitions renderer_definitions{definitions};
    ZT_Option_Table table, other_table;
    ZT_Renderer_Options view{renderer_definitions, table};
    // Shares the definitions with view but has its own table, so the two hold separate values and
    // can stand for an upper and a lower renderer.
    ZT_Renderer_Options other{renderer_definitions, other_table};
};

TEST_F(RendererOptionsTest, FreshViewReportsTheDefaultsUnset) {
    EXPECT_EQ(view.window_size().x, 0);
    EXPECT_EQ(view.window_origin().y, 0);
    // The extent includes both ends, so origin 0 and size 0 give a right edge of 0 + 0 - 1 = -1.
    EXPECT_EQ(view.window_extent(), (ZT_Int_Rectangle{0, -1, 0, -1}));
    EXPECT_EQ(view.buffer_depth(), 0);
    EXPECT_EQ(view.pixel_aspect(), 1.0f);
    EXPECT_EQ(view.color_system(), ZT_COLOR_SYSTEM_DEFAULT);
    EXPECT_EQ(view.palette().first_available_block(256), 0);
    EXPECT_EQ(view.clipping_fudge(), (ZT_Float_Rectangle{-0.4999f, 0.4999f, -0.4999f, 0.4999f}));
    int options = 0;
    // The table itself keeps the place of the walk, as next takes no argument, so walks over one
    // table shouldn't be nested.
    for (ZT_Option* o = table.first(); o != nullptr; o = table.next(), ++options) {
        // The flags are 0 and -1, not 0 and 1, so a comparison with 1 would fail.
        EXPECT_EQ(o->is_set(), 0);
        EXPECT_EQ(o->is_global(), -1);
    }
    // Eight readers are checked above but there are seven options, since the extent is worked out
    // from origin and size.
    EXPECT_EQ(options, 7);
    ZT_Option_Definition* definition = definitions.find(ZT_String("Clipping Fudge"));
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->count, 4);
    EXPECT_EQ(definition->type, ZT_Option_Enum::TYPE_FLOAT);
}

TEST_F(RendererOptionsTest, WritersSetFreshValues) {
    // Sets origin and size together. Both ends count: 10 to 19 gives a width of 19 - 10 + 1 = 10,
    // and 5 to 9 a height of 5.
    view.set_window_extent({10, 19, 5, 9});
    EXPECT_EQ(view.window_origin().x, 10);
    EXPECT_EQ(view.window_origin().y, 5);
    EXPECT_EQ(view.window_size().x, 10);
    EXPECT_EQ(view.window_size().y, 5);
    EXPECT_EQ(view.window_extent(), (ZT_Int_Rectangle{10, 19, 5, 9}));
    EXPECT_EQ(view.window_size_option()->is_set(), -1);
    view.set_buffer_depth(24);
    view.set_pixel_aspect(1.5f);
    view.set_clipping_fudge({1, 2, 3, 4});
    EXPECT_EQ(view.buffer_depth(), 24);
    EXPECT_EQ(view.pixel_aspect(), 1.5f);
    EXPECT_EQ(view.clipping_fudge(), (ZT_Float_Rectangle{1, 2, 3, 4}));
    // Writing through view must not reach the other table, although both use the same definitions.
    EXPECT_EQ(other.buffer_depth(), 0);
}

struct ClampCase {
    ZT_Int_XY origin, size;
    ZT_Int_XY clamped_origin, clamped_size;
};

TEST_F(RendererOptionsTest, CheckClampsIntoTheBoundingWindow) {
    // The bounding window is 100 wide and 50 high, with its last pixel at 99, 49.
    other.set_window_extent({0, 99, 0, 49});
    // In the first case x runs from -10 to 19 and is cut to 0 to 19, so the width is 20; y runs
    // from 40 to 69 and is cut to 40 to 49, so the height is 10. A window wholly outside keeps a
    // width of 1 and doesn't become empty.
    const ClampCase cases[] = {
        {{-10, 40}, {30, 30}, {0, 40}, {20, 10}},     // cut at two edges
        {{10, 10}, {20, 20}, {10, 10}, {20, 20}},     // inside: unchanged
        {{200, 10}, {5, 5}, {99, 10}, {1, 5}},        // wholly right of it: collapses onto the edge
        {{-50, -50}, {300, 300}, {0, 0}, {100, 50}},  // larger: the bounding window
    };
    for (const ClampCase& c : cases) {
        // Writing the values also marks them as set, which check requires before it clamps.
        view.set_window_origin(c.origin);
        view.set_window_size(c.size);
        view.check(other);
        EXPECT_EQ(view.window_origin().x, c.clamped_origin.x);
        EXPECT_EQ(view.window_origin().y, c.clamped_origin.y);
        EXPECT_EQ(view.window_size().x, c.clamped_size.x);
        EXPECT_EQ(view.window_size().y, c.clamped_size.y);
    }
}

TEST_F(RendererOptionsTest, CheckLeavesAWindowThatWasNeverSet) {
    ZT_Option_Value size(ZT_Option_Enum::TYPE_INT, 2);
    size.set_as_int(0, 500);
    size.set_as_int(1, 500);
    // Inheriting stores the value without marking the option as set. At 500 it is far larger than
    // the bounding window's 100, so clamping would show.
    view.window_size_option()->inherit(size);  // a value, but not set
    other.set_window_extent({0, 99, 0, 49});
    view.check(other);
    EXPECT_EQ(view.window_size().x, 500);
    EXPECT_EQ(view.window_size_option()->is_set(), 0);
}

TEST_F(RendererOptionsTest, OptimizeMergesTheLowerPaletteUpward) {
    ZT_Palette upper, lower;
    upper.set_color(1, ZT_RGB32(1, 1, 1));
    lower.set_color(2, ZT_RGB32(2, 2, 2));
    view.set_palette(upper);
    // With nothing set in the lower view there is nothing to merge, and 0 is returned.
    EXPECT_EQ(view.optimize(other), 0);  // other's palette is not set
    other.set_palette(lower);
    // The palettes use different entries, 1 and 2, so they can be joined, and -1 reports success.
    EXPECT_EQ(view.optimize(other), -1);
    EXPECT_EQ(view.palette().entry(1).use_count, 1);
    EXPECT_EQ(view.palette().entry(2).use_count, 1);
    // Both views now share one palette's data; the lower option loses its set mark while the upper
    // keeps it.
    EXPECT_EQ(other.palette().data(), view.palette().data());
    EXPECT_EQ(other.palette_option()->is_set(), 0);
    EXPECT_EQ(view.palette_option()->is_set(), -1);
    EXPECT_EQ(upper.entry(2).use_count, 0);  // the handles given are untouched
}

// Both palettes claim entry 3 with different colours, so no merge is possible. The equal data
// pointers show that each view still holds the palette it was given, and the lower option stays
// set.
TEST_F(RendererOptionsTest, OptimizeOfContradictingPalettesChangesNeither) {
    ZT_Palette upper, lower;
    upper.set_color(3, ZT_RGB32(1, 1, 1));
    lower.set_color(3, ZT_RGB32(9, 9, 9));
    view.set_palette(upper);
    other.set_palette(lower);
    EXPECT_EQ(view.optimize(other), 0);
    EXPECT_EQ(view.palette().data(), upper.data());
    EXPECT_EQ(other.palette().data(), lower.data());
    EXPECT_EQ(other.palette_option()->is_set(), -1);
}

TEST(DeviceOptions, ThreeLocalLongsDefaultingToZero) {
    ZT_Option_Definition_Table definitions;
    const ZT_Device_Option_Definitions device_definitions(definitions);
    ZT_Option_Table table;
    ZT_Device_Options view(device_definitions, table);
    EXPECT_EQ(view.window_id(), 0);
    EXPECT_EQ(view.context_id(), 0);
    // The value needs more than 32 bits, so storing it as an int would lose its upper part.
    view.window_id(0x7FFF12345678L);
    view.context_id(-4);
    view.colormap_id(77);
    EXPECT_EQ(view.window_id(), 0x7FFF12345678L);
    EXPECT_EQ(view.context_id(), -4);
    EXPECT_EQ(view.colormap_id(), 77L);
    // Finds the option by name in the table, which shows that the view wrote through to it.
    ZT_Option* option = table.find(ZT_String("Colormap ID"));
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->is_local(), -1);
    EXPECT_EQ(option->is_set(), -1);
    EXPECT_EQ(option->type(), ZT_Option_Enum::TYPE_LONG);
}

}  // namespace
}  // namespace zt_test
