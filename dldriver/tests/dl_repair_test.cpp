// The graphics object's repair passes: which rectangles are cleared, copied and drawn again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dldriver/dl_graphics.h"
#include "dldriver/dl_viewport.h"
#include "dldriver/tests/dl_list_fixture.h"

namespace {

using Calls = std::vector<std::string>;

// Runs the graphics object's repair passes over two viewports side by side and compares the calls
// and line colours recorded with those expected. Rectangle calls are kept as text in the order
// left, right, bottom, top, while a DL_Extent is written min x, min y, max x, max y: the extent
// {10, 40, 60, 60} appears as "fill 10 60 40 60". The tests set the damage fields by hand, run a
// pass and then read the recording.
std::string rect_text(const char* what, int left, int right, int bottom, int top) {
    return std::string(what) + " " + std::to_string(left) + " " + std::to_string(right) + " " +
           std::to_string(bottom) + " " + std::to_string(top);
}

// The cast relies on the constructor installing this entry on `device` and nowhere else.
void record_device_fill(const ZT_Renderer* r, const ZT_Rendition*, int left, int right, int bottom,
                        int top) {
    static_cast<const zt_test::RecordingDevice*>(r)->recording.calls.push_back(
        rect_text("fill", left, right, bottom, top));
}

// The "child" prefix keeps fills of the frame buffer apart from fills of the device in the one
// recording they share.
void record_frame_buffer_fill(const ZT_Renderer* r, const ZT_Rendition*, int left, int right,
                              int bottom, int top) {
    static_cast<const zt_test::RecordingRenderer*>(r)->recording.calls.push_back(
        rect_text("child fill", left, right, bottom, top));
}

// Two viewports side by side, each a pixel window onto the drawing, with a long-term vector
// and a temporary one each.
class DLRepairTest : public dl_test::ListTest {
  protected:
    // The base constructor has already made the device the target; a test that wants the frame
    // buffer sets both graphics.frame_buffer and graphics.target itself. Each viewport gets a
    // cross: in the left one, colour 1 runs from (10, 50) to (90, 50) and colour 2 from (50, 10)
    // to (50, 90); the right one has the same 100 pixels further on.
    DLRepairTest() {
        device.actions[ZT_ACTION_DC_RECTANGLE].set<ZT_ACTION_DC_RECTANGLE>(&device,
                                                                           &record_device_fill);
        frame_buffer.actions[ZT_ACTION_DC_RECTANGLE].set<ZT_ACTION_DC_RECTANGLE>(
            &frame_buffer, &record_frame_buffer_fill);
        graphics.device = &device;
        graphics.window_rect = {0, 0, 199, 99};
        place(*left, {0, 0, 99, 99});
        place(*right, {100, 0, 199, 99});
        for (DL_Viewport* v : {left, right}) {
            const int x = v->screen_rect.min_x;
            dl_test::add(v->list(0), 1, {{x + 10, 50}, {x + 90, 50}});
            dl_test::add(v->list(4), 2, {{x + 50, 10}, {x + 50, 90}});
        }
        // Drops whatever the setup recorded, so each test compares its own calls alone.
        recording.calls.clear();
        recording.drawings.clear();
    }

    // Window and screen rectangle are equal for every list, so drawing coordinates are pixel
    // coordinates and the expected rectangles can be read straight from the extents.
    static void place(DL_Viewport& v, const DL_Extent& r) {
        v.screen_rect = r;
        for (int n = 0; n < DL_Viewport::kLists; ++n) {
            v.list(n).set_window_rect(r);
            v.list(n).set_screen_rect(r);
        }
    }

    // The line colour index of every drawing call, in order.
    std::vector<int> drawn_colours() const {
        std::vector<int> out;
        for (const zt_test::DrawingCall& call : recording.drawings) out.push_back(call.line_index);
        return out;
    }

    zt_test::RecordingRenderer frame_buffer{device, recording};
    DL_Viewport* left = new DL_Viewport(graphics);
    // Declared after `left` and therefore created after it, which makes it the newest viewport;
    // the expected order of repairs, right before left, depends on that.
    DL_Viewport* right = new DL_Viewport(graphics);
};

TEST_F(DLRepairTest, AnErasedAreaIsClearedOnTheDeviceAndItsViewportDrawnAgain) {
    // The area contains the crossing at (50, 50), so both of the left viewport's vectors have to
    // be drawn again, and it ends well before the right viewport's x = 100.
    left->erase_area = {10, 40, 60, 60};
    graphics.update();
    EXPECT_EQ(recording.calls,
              (Calls{"begin", "fill 10 60 40 60", "end", "begin", "update 0 1023 0 767", "end"}));
    // The left viewport's long-term then temporary vector; nothing of the right one.
    EXPECT_EQ(drawn_colours(), (std::vector<int>{dl_test::index_of(1), dl_test::index_of(2)}));
    // All three extents must end empty, or the next update would repeat this repair.
    EXPECT_EQ(left->erase_area, kDL_Empty_Extent);
    EXPECT_EQ(left->pending_screen, kDL_Empty_Extent);
    EXPECT_EQ(left->screen_erase, kDL_Empty_Extent);
}

TEST_F(DLRepairTest, OverlappingRectanglesMergeIntoOneRepair) {
    left->pending_screen = {0, 0, 10, 10};
    right->pending_screen = {150, 0, 160, 10};
    // Overlaps the left rectangle over x 5 to 10 and the right one over x 150 to 151. The two do
    // not touch each other, yet through this one all three become x 0 to 160, y 0 to 10.
    graphics.erase_rect = {5, 5, 151, 6};  // joins both
    graphics.redraw_pass();
    EXPECT_EQ(recording.calls, (Calls{"begin", "fill 0 160 0 10", "end"}));

    recording.calls.clear();
    left->pending_screen = {0, 0, 10, 10};
    right->pending_screen = {150, 0, 160, 10};
    // With the joining rectangle used up by the first pass, the two stay apart and each gets its
    // own begin and end.
    graphics.redraw_pass();
    EXPECT_EQ(recording.calls,
              (Calls{"begin", "fill 150 160 0 10", "end", "begin", "fill 0 10 0 10", "end"}));
}

TEST_F(DLRepairTest, WithoutEraseRepairOnlyARequestedRepairIsDrawn) {
    graphics.erase_repair = false;
    left->erase_area = {10, 40, 30, 60};
    right->erase_area = {110, 40, 130, 60};
    // The request is good for one repair: the pass that serves it also clears it.
    right->repair_requested = true;
    graphics.erase_pass();
    graphics.redraw_pass();
    EXPECT_EQ(recording.calls, (Calls{"begin", "fill 110 130 40 60", "end"}));
    EXPECT_FALSE(right->repair_requested);
    EXPECT_EQ(left->screen_erase, (DL_Extent{10, 40, 30, 60}));  // kept for a later repair
}

TEST_F(DLRepairTest, TheFrameBufferIsClearedAndRedrawnThenCopied) {
    graphics.frame_buffer = &frame_buffer;
    graphics.target = &frame_buffer;
    left->erase_area = {10, 40, 30, 60};
    // The clip cuts x 95 to 130 down to 100 to 130, so nothing reaches into the left viewport.
    right->erase_area = {95, 40, 130, 60};  // clipped to the right viewport, touching the left
    right->redraw_area = {150, 0, 160, 5};
    graphics.erase_pass();
    // The newest viewport first.
    EXPECT_EQ(recording.calls, (Calls{"child fill 100 130 40 60", "child fill 10 30 40 60"}));
    recording.calls.clear();
    // The right viewport's cleared x 100 to 130, y 40 to 60 and its redraw area x 150 to 160, y 0
    // to 5 are copied as one rectangle around both, x 100 to 160, y 0 to 60. The left one's stays
    // separate.
    graphics.redraw_pass();
    EXPECT_EQ(recording.calls, (Calls{"begin", "child update 100 160 0 60", "end", "begin",
                                      "child update 10 30 40 60", "end"}));
}

TEST_F(DLRepairTest, TimerWorkOnTheFrameBufferShowsItAndMarksTheWholeScreen) {
    graphics.frame_buffer = &frame_buffer;
    graphics.target = &frame_buffer;
    graphics.deferred_update();
    // An ASSERT, because the lines below index into the calls.
    ASSERT_EQ(recording.calls.size(), 4u);
    EXPECT_EQ(recording.calls[0], "begin");
    // rfind with position 0 tests for a prefix, leaving the copied rectangle open.
    EXPECT_EQ(recording.calls[1].rfind("child update", 0), 0u);
    EXPECT_EQ(recording.calls[2], "update 0 1023 0 767");
    EXPECT_EQ(graphics.erase_rect, kDL_Full_Extent);
    EXPECT_EQ(left->redraw_area, kDL_Full_Extent);
    EXPECT_EQ(right->redraw_area, kDL_Full_Extent);
    EXPECT_TRUE(recording.drawings.empty());  // nothing drawn before the next repair
}

TEST_F(DLRepairTest, AHiddenLongTermListIsNotDrawnAgain) {
    left->long_term_hidden = true;
    // The damage stops at x = 99, so the right viewport adds no colours and the left one's
    // temporary vector is the only one expected.
    graphics.add_damage({0, 0, 99, 99});
    graphics.update();
    EXPECT_EQ(drawn_colours(), (std::vector<int>{dl_test::index_of(2)}));
}

}  // namespace
