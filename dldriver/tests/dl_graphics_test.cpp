// The graphics object: its colour map, its viewport list and how damage rectangles merge.
#include <gtest/gtest.h>

#include <vector>

#include "dldriver/dl_graphics.h"
#include "dldriver/dl_viewport.h"
#include "dldriver/tests/dl_list_fixture.h"

namespace {

using platform::PaletteEntry;

PaletteEntry rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return {r, g, b, 0};
}
// With this flag the first byte is an index into the device palette and not an amount of red.
PaletteEntry explicit_index(std::uint8_t index) {
    return {index, 0, 0, platform::palette_flag::kExplicit};
}

class DLColourMapTest : public ::testing::Test {
  protected:
    // The device gets black at 4, red at 9, green at 12 and white at 33. The host colours are near
    // these without always being equal, as (250,5,5) is to red, so the mapping has to look for the
    // closest.
    DLColourMapTest() {
        device.set_color(4, ZT_RGB32(0, 0, 0, 255));
        device.set_color(9, ZT_RGB32(255, 0, 0, 255));
        device.set_color(12, ZT_RGB32(0, 255, 0, 255));
        device.set_color(33, ZT_RGB32(255, 255, 255, 255));
        // Host colours 0..9; 2..4 and 6 are never used by the specials.
        host = {rgb(250, 5, 5),  explicit_index(77), rgb(0, 0, 0), rgb(0, 0, 0),
                rgb(0, 0, 0),    rgb(0, 250, 0),     rgb(0, 0, 0), rgb(255, 255, 255),
                rgb(10, 10, 10), explicit_index(200)};
        // Comes last, because the map is worked out from both palettes as they stand at this call.
        graphics.map_colours(host, device);
    }

    ZT_Palette device;
    std::vector<PaletteEntry> host;
    DL_Graphics graphics;
};

TEST_F(DLColourMapTest, HostColoursTakeTheClosestOrTheExplicitIndex) {
    const struct {
        int colour, index;
    } cases[] = {
        {0, 9}, {1, 77},  {5, 12}, {7, 33},
        {8, 4}, {9, 200}, {10, 2}, {255, 2},  // beyond the host palette
    };
    // Colour 10 is the first past the ten host entries and gets 2, as does 255. The explicit 77
    // and 200 are taken as they are, without a search for a close colour.
    for (const auto& c : cases) EXPECT_EQ(graphics.palette_index(c.colour), c.index) << c.colour;
}

TEST_F(DLColourMapTest, SpecialColoursFollowTheirHostColours) {
    const struct {
        int colour, index;
    } cases[] = {
        {-1, 0},   {-2, 9},  {-3, 12},   {-4, 33},  {-5, 4},  {-6, 33},
        {-7, 77},  {-8, 4},  {-9, 33},   {-10, 12}, {-11, 4}, {-12, 33},
        {-13, 12}, {-14, 4}, {-15, 200}, {-16, 9},  {-17, 4}, {-18, 4},
    };
    // Colour -1 is always 0. The others take the index of a host colour, also when that is
    // explicit: -7 gets 77 like host colour 1, and -15 gets 200 like host colour 9.
    for (const auto& c : cases) EXPECT_EQ(graphics.palette_index(c.colour), c.index) << c.colour;
}

TEST(DLColourMap, AnEmptyDevicePaletteLeavesOnlyExplicitIndexes) {
    DL_Graphics graphics;
    const std::vector<PaletteEntry> host = {rgb(1, 2, 3), explicit_index(40)};
    graphics.map_colours(host, ZT_Palette());
    // With no device colours there is no closest one, so ordinary host colours fall back to 2. The
    // special colours follow: -2 gets 2 with host colour 0, and -7 gets 40 with host colour 1.
    EXPECT_EQ(graphics.palette_index(0), 2);
    EXPECT_EQ(graphics.palette_index(1), 40);
    EXPECT_EQ(graphics.palette_index(-2), 2);
    EXPECT_EQ(graphics.palette_index(-7), 40);
    EXPECT_EQ(graphics.palette_index(-1), 0);
}

// Three viewports: A and B side by side below, C across the top.
class DLDamageTest : public dl_test::ListTest {
  protected:
    // The rectangles include both ends, so A ends at 99 and B begins at 100, and none of the three
    // overlap.
    DLDamageTest() {
        a->screen_rect = {0, 0, 99, 99};
        b->screen_rect = {100, 0, 199, 99};
        c->screen_rect = {0, 100, 199, 199};
    }

    // A viewport is marked when its area is the full extent, so partial areas do not count here.
    static bool redraw_marked(const DL_Viewport* v) { return v->redraw_area == kDL_Full_Extent; }
    static bool erase_marked(const DL_Viewport* v) { return v->erase_area == kDL_Full_Extent; }

    // The constructor links each viewport into the graphics object, which deletes those still
    // linked when it goes. A test may delete one earlier, since that unlinks it. They are made in
    // the order declared, so `c` is the newest.
    DL_Viewport* a = new DL_Viewport(graphics);
    DL_Viewport* b = new DL_Viewport(graphics);
    DL_Viewport* c = new DL_Viewport(graphics);
};

TEST_F(DLDamageTest, DamageGrowsAndMarksTheViewportsItCovers) {
    graphics.add_damage({0, 0, 50, 50});
    EXPECT_EQ(graphics.erase_rect, (DL_Extent{0, 0, 50, 50}));
    EXPECT_FALSE(redraw_marked(a));

    // Neither rectangle covers A alone, but the grown one from (0,0) to (120,99) does. B reaches
    // to 199 and is not covered yet.
    graphics.add_damage({40, 40, 120, 99});
    EXPECT_EQ(graphics.erase_rect, (DL_Extent{0, 0, 120, 99}));
    EXPECT_TRUE(redraw_marked(a));
    EXPECT_FALSE(erase_marked(a));  // damage marks the redraw area only
    EXPECT_FALSE(redraw_marked(b));
    EXPECT_FALSE(redraw_marked(c));
    EXPECT_EQ(graphics.redraw_rect, kDL_Empty_Extent);

    // Inside what is already damaged, or empty: nothing is marked again.
    a->redraw_area = kDL_Empty_Extent;
    graphics.add_damage({10, 10, 20, 20});
    graphics.add_damage(kDL_Empty_Extent);
    EXPECT_EQ(graphics.erase_rect, (DL_Extent{0, 0, 120, 99}));
    EXPECT_FALSE(redraw_marked(a));

    // Growing marks every viewport inside the grown rectangle, old ones too.
    graphics.add_damage({150, 0, 199, 10});
    EXPECT_TRUE(redraw_marked(a));
    EXPECT_TRUE(redraw_marked(b));
    EXPECT_FALSE(redraw_marked(c));
}

TEST_F(DLDamageTest, RedrawDamageMarksBothAreas) {
    // The rectangle is exactly C's, which shows that touching edges count as covered.
    graphics.add_redraw({0, 100, 199, 199});
    EXPECT_EQ(graphics.redraw_rect, (DL_Extent{0, 100, 199, 199}));
    EXPECT_EQ(graphics.erase_rect, kDL_Empty_Extent);
    EXPECT_TRUE(redraw_marked(c) && erase_marked(c));
    EXPECT_FALSE(redraw_marked(a) || erase_marked(a) || redraw_marked(b));
}

TEST_F(DLDamageTest, ViewportsLinkNewestFirstAndUnlinkWhenDeleted) {
    // Walks the list forwards and checks each back link on the way, so an unlinking that repairs
    // only one direction is noticed.
    const auto order = [&] {
        std::vector<DL_Viewport*> out;
        for (DL_Viewport* v = graphics.first_viewport(); v != nullptr; v = v->next) {
            if (v->next != nullptr) {
                EXPECT_EQ(v->next->previous, v);
            }
            out.push_back(v);
        }
        return out;
    };
    EXPECT_EQ(order(), (std::vector<DL_Viewport*>{c, b, a}));
    // First one from the middle is deleted, then the head, since the head also has to move the
    // list's first pointer.
    delete b;
    EXPECT_EQ(order(), (std::vector<DL_Viewport*>{c, a}));
    delete c;
    EXPECT_EQ(order(), (std::vector<DL_Viewport*>{a}));
    EXPECT_EQ(a->previous, nullptr);
    // `a` goes with the graphics object.
}

// The long-term lists draw into the device or the frame buffer after the threshold.
class DLTargetTest : public dl_test::ListTest {
  protected:
    DLTargetTest() {
        // The recording is declared before the device, which is built on a reference to it.
        frame_buffer_device.record_drawing();
        zt_test::establish_window(frame_buffer_device, 0, 0, 1024, 768);
        graphics.device = &device;
        graphics.frame_buffer = &frame_buffer_device;
        for (DL_Viewport* v : {quiet, busy}) {
            v->list(0).set_window_rect(dl_test::kWindow);
            v->list(0).set_screen_rect(dl_test::kScreen);
        }
        // One long-term drawable in `quiet` is enough to make it a viewport that has something to
        // draw again after a move.
        dl_test::add(quiet->list(0), 1, {{0, 0}, {10, 10}});
    }

    // n long-term vectors, none joining another; alternate colours keep them out of groups.
    void fill_busy(int n) {
        // x runs through 0 to 199 and y goes up by one every 200 vectors, so starting points
        // differ within one call. A second call starts again at 0.
        for (int i = 0; i < n; ++i)
            dl_test::add(busy->list(0), 1 + i % 2, {{i % 200, i / 200}, {i % 200, 219}});
    }

    zt_test::Recording frame_buffer_recording;
    zt_test::RecordingDevice frame_buffer_device{frame_buffer_recording};
    DL_Viewport* quiet = new DL_Viewport(graphics);
    DL_Viewport* busy = new DL_Viewport(graphics);
};

TEST_F(DLTargetTest, TheThresholdDecidesTheTarget) {
    fill_busy(3001);
    const struct {
        // The target moves to the frame buffer when one viewport has more long-term drawables than
        // this. The viewports are not added up: `quiet` holds one more, 3002 in all, and 3001
        // still gives the device.
        int threshold;
        bool aerial;
        ZT_Renderer* expected;
    } cases[] = {
        {0, false, &frame_buffer_device},
        {3000, false, &frame_buffer_device},  // 3001 drawables
                                              // are more
        {3001, false, &device},
        {0x40000000, false, &device},
        {0, true, &device},
    };
    for (const auto& c : cases) {
        graphics.threshold = c.threshold;
        graphics.aerial = c.aerial;
        // Set before every choice so that the check below can show choose_target clearing it.
        graphics.target_choice_due = true;
        graphics.choose_target();
        EXPECT_EQ(graphics.target, c.expected) << c.threshold;
        EXPECT_FALSE(graphics.target_choice_due);
        EXPECT_EQ(busy->list(0).renderer(), c.expected) << c.threshold;
        // `quiet` has a single drawable and moves all the same: the target is chosen for the
        // graphics object, not viewport by viewport.
        EXPECT_EQ(quiet->list(0).renderer(), c.expected) << c.threshold;
        EXPECT_EQ(busy->list(4).renderer(), &device) << "temporary lists stay on the device";
    }
}

TEST_F(DLTargetTest, AMoveAsksTheViewportsWithLongTermDrawingForARepair) {
    // The target already is the device and 3000 drawables are not more than 3000, so the first
    // choice changes nothing and must ask for no repair.
    graphics.target = &device;
    graphics.threshold = 3000;
    fill_busy(3000);
    graphics.choose_target();
    EXPECT_EQ(graphics.target, &device);
    EXPECT_FALSE(quiet->repair_requested);

    // One vector more makes 3001 and moves the target. What was drawn so far is on the old target,
    // so both viewports are marked to be drawn again in full.
    fill_busy(1);
    graphics.choose_target();
    EXPECT_EQ(graphics.target, &frame_buffer_device);
    EXPECT_TRUE(quiet->repair_requested && busy->repair_requested);
    EXPECT_EQ(quiet->erase_area, kDL_Full_Extent);

    // Made after the first move, so only the move back to the device could mark it, and it has no
    // drawables.
    DL_Viewport* empty = new DL_Viewport(graphics);
    graphics.threshold = 0x40000000;
    graphics.choose_target();
    EXPECT_FALSE(empty->repair_requested);  // nothing of it to draw again
    EXPECT_EQ(empty->erase_area, kDL_Empty_Extent);
}

}  // namespace

namespace {

TEST_F(DLTargetTest, AMoveWaitsForTheNextUpdateAfterAChoiceFellDue) {
    graphics.target = &device;
    graphics.threshold = 3000;
    // No move is needed yet, and the choice is no longer due afterwards. That is why the update
    // after filling leaves the target alone although 3001 is over the threshold.
    graphics.choose_target();
    fill_busy(3001);
    graphics.update();  // no choice due
    EXPECT_EQ(graphics.target, &device);
    graphics.target_choice_due = true;
    graphics.update();
    EXPECT_EQ(graphics.target, &frame_buffer_device);
    // Deleting a viewport unlinks it, so the graphics object will not delete these two again.
    delete busy;
    delete quiet;
}

}  // namespace
