// The viewport's building of drawing: list selection, joining vectors into polylines, the
// deferred-draw queue, and drawing new drawables unless a repair will.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "dldriver/dl_graphics.h"
#include "dldriver/dl_list_selector.h"
#include "dldriver/dl_viewport.h"
#include "dldriver/tests/dl_list_fixture.h"

namespace {

TEST(DLListSelector, FlagsAndColourChooseTheList) {
    const struct {
        int flags, colour, list, mark_1000, mark_200;
    } cases[] = {
        {0x0, 3, 0, 0, 0},  {0x1, -1, 0, 0, 0},       {0x1000, 3, 0, 0, 0},  {0x3, 3, 3, 0, 0},
        {0x2, 3, 4, 0, 0},  {0x1202, 3, 4, 255, 255}, {0x1203, 3, 3, 0, 0},  {0x3, -1, 5, 0, 0},
        {0x2, -1, 6, 0, 0}, {0x8002, -1, 7, 0, 0},    {0x8003, -1, 5, 0, 0}, {0x8002, 4, 4, 0, 0},
    };
    for (const auto& c : cases) {
        const DL_List_Selector s = DL_List_Selector::select(c.flags, c.colour);
        EXPECT_EQ(s.list, c.list) << std::hex << c.flags << " " << c.colour;
        EXPECT_EQ(s.colour, c.colour);
        EXPECT_EQ(s.mark_1000, c.mark_1000) << std::hex << c.flags;
        EXPECT_EQ(s.mark_200, c.mark_200) << std::hex << c.flags;
    }
}

class DLViewportTest : public dl_test::ListTest {
  protected:
    DLViewportTest() {
        graphics.device = &device;
        graphics.window_rect = {0, 0, 499, 499};
        view->screen_rect = graphics.window_rect;
        for (int n = 0; n < DL_Viewport::kLists; ++n) {
            view->list(n).set_window_rect(graphics.window_rect);
            view->list(n).set_screen_rect(graphics.window_rect);
        }
        recording.drawings.clear();
    }

    // The point counts of the drawables stored in list n, in order.
    std::vector<int> stored_counts(int n) const {
        std::vector<int> out;
        for (const DL_Drawable* d : dl_test::leaves(view->list(n).root()))
            out.push_back(d->count());
        return out;
    }

    // n vectors, each starting where the one before ended.
    void joined_vectors(int n, int colour, int flags) {
        for (int i = 0; i < n; ++i) {
            view->add_vector(colour, flags, i * 10, (i % 2) * 10, (i + 1) * 10, ((i + 1) % 2) * 10);
        }
    }

    DL_Viewport* view = new DL_Viewport(graphics);
};

TEST_F(DLViewportTest, JoinedVectorsMakePolylinesOfAtMost32Points) {
    // 40 points: 31 vectors fill the first polyline, the 32nd starts the next at its end.
    joined_vectors(39, 3, 0);
    EXPECT_TRUE(recording.drawings.empty());  // still pending
    graphics.flush_all();
    EXPECT_EQ(stored_counts(0), (std::vector<int>{32, 9}));
    EXPECT_EQ(recording.drawings.size(), 2u);
    EXPECT_FALSE(view->has_pending_drawing());
}

TEST_F(DLViewportTest, VectorsJoinOnlyWithTheirColourFlagsAndLastPoint) {
    view->add_vector(3, 0, 0, 0, 10, 10);
    view->add_vector(4, 0, 10, 10, 20, 20);  // another colour
    view->add_vector(4, 2, 20, 20, 30, 30);  // other flags
    view->add_vector(4, 2, 31, 30, 40, 40);  // does not start at the last point
    view->add_vector(4, 2, 40, 40, 50, 50);  // joins
    graphics.flush_all();
    EXPECT_EQ(stored_counts(0), (std::vector<int>{2, 2}));
    EXPECT_EQ(stored_counts(4), (std::vector<int>{2, 3}));
}

TEST_F(DLViewportTest, ExclusiveOrVectorsJoinOnlyAsOverlayVectors) {
    joined_vectors(3, -1, 0x2);
    joined_vectors(3, -1, 0x8002);
    graphics.flush_all();
    EXPECT_EQ(stored_counts(6), (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(stored_counts(7), (std::vector<int>{4}));
}

TEST_F(DLViewportTest, AnImmediateViewportJoinsNothing) {
    view->immediate = true;
    joined_vectors(3, 3, 0);
    EXPECT_FALSE(view->has_pending_drawing());
    graphics.flush_queue();
    EXPECT_EQ(stored_counts(0), (std::vector<int>{2, 2, 2}));
}

TEST_F(DLViewportTest, AFullQueueIsDrawnAtOnce) {
    view->immediate = true;
    for (int i = 0; i < DL_Graphics::kQueueCapacity - 1; ++i) {
        view->add_vector(3 + i % 2, 0, i, 0, i, 100);
    }
    EXPECT_TRUE(recording.drawings.empty());
    view->add_vector(3, 0, 300, 0, 300, 100);
    EXPECT_EQ(recording.drawings.size(), static_cast<std::size_t>(DL_Graphics::kQueueCapacity));
}

TEST_F(DLViewportTest, NewDrawingInsideAnAreaARepairWillRedrawIsOnlyStored) {
    view->redraw_area = {0, 0, 100, 100};
    view->erase_area = {200, 200, 300, 300};
    view->add_vector(3, 0x2, 10, 10, 20, 20);      // temporary, inside the redraw area
    view->add_vector(3, 0x0, 210, 210, 220, 220);  // long-term, inside the erase area
    view->add_vector(4, 0x0, 400, 400, 410, 410);  // outside both
    graphics.flush_all();
    EXPECT_EQ(stored_counts(4), (std::vector<int>{2}));
    EXPECT_EQ(stored_counts(0), (std::vector<int>{2, 2}));
    ASSERT_EQ(recording.drawings.size(), 1u);
    EXPECT_EQ(recording.drawings[0].line_index, dl_test::index_of(4));

    // Without the erase-repair setting and with no repair asked for, everything is drawn.
    recording.drawings.clear();
    graphics.erase_repair = false;
    view->add_vector(3, 0x2, 30, 30, 40, 40);
    view->add_vector(3, 0x0, 230, 230, 240, 240);
    graphics.flush_all();
    EXPECT_EQ(recording.drawings.size(), 2u);
}

TEST_F(DLViewportTest, OnTheFrameBufferLongTermDrawingAlsoGoesStraightToTheDevice) {
    zt_test::Recording buffer_recording;
    zt_test::RecordingRenderer frame_buffer(device, buffer_recording);
    graphics.frame_buffer = &frame_buffer;
    graphics.threshold = 0;
    graphics.choose_target();
    view->add_vector(3, 0, 10, 10, 20, 20);
    view->redraw_area = {200, 200, 300, 300};
    view->add_vector(4, 0, 210, 210, 220, 220);  // the repair copies it to the screen
    graphics.flush_all();
    // Through list 0 into the frame buffer, then the first through list 4 onto the device.
    ASSERT_EQ(recording.drawings.size(), 3u);
    EXPECT_EQ(view->list(4).count(), 0);
    delete view;  // before the frame buffer goes
}

TEST_F(DLViewportTest, ADeletedViewportLeavesItsScreenToBeRepaired) {
    view->add_vector(3, 0x2, 10, 10, 20, 20);  // pending: entered before it goes
    delete view;
    EXPECT_EQ(graphics.erase_rect, (DL_Extent{0, 0, 499, 499}));
    EXPECT_EQ(graphics.redraw_rect, kDL_Empty_Extent);  // no long-term drawing
    EXPECT_EQ(graphics.first_viewport(), nullptr);
}

}  // namespace

namespace {

// Cancelling: what a new drawable erases instead of being stored.
class DLCancelTest : public DLViewportTest {
  protected:
    // The recorded drawings' points, one vector per call.
    std::vector<dl_test::Points> drawn_points() const { return drawn(); }
};

TEST_F(DLCancelTest, AnExclusiveOrVectorDrawnTwiceLeavesNothingStored) {
    view->add_vector(-1, 0x2, 10, 10, 100, 60);
    graphics.flush_all();
    EXPECT_EQ(stored_counts(6), (std::vector<int>{2}));
    view->add_vector(-1, 0x2, 10, 10, 100, 60);
    graphics.flush_all();
    EXPECT_TRUE(stored_counts(6).empty());
    // Drawn twice in exclusive-or: the screen is as before.
    const auto calls = drawn_points();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], calls[1]);
}

TEST_F(DLCancelTest, ABackgroundVectorCutsTheLongTermVectorAndTheRepairRedrawsWhatItCrossed) {
    // One polyline of three segments; the background retraces the middle one.
    view->add_vector(3, 0, 0, 50, 50, 50);
    view->add_vector(3, 0, 50, 50, 100, 50);
    view->add_vector(3, 0, 100, 50, 200, 50);
    view->add_vector(4, 0, 75, 0, 75, 100);  // crosses the cut
    view->add_vector(5, 0, 300, 0, 300, 100);  // far from it
    graphics.flush_all();
    view->add_vector(0, 0, 50, 50, 100, 50);
    graphics.flush_all();
    std::vector<int> counts = stored_counts(0);
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, (std::vector<int>{2, 2, 2, 2}));  // two pieces and the others
    EXPECT_EQ(view->erase_area, (DL_Extent{50, 50, 100, 50}));
    recording.drawings.clear();
    graphics.update();
    std::vector<int> colours;
    for (const zt_test::DrawingCall& call : recording.drawings) colours.push_back(call.line_index);
    // The pieces and the crossing vector, not the far one.
    EXPECT_EQ(std::count(colours.begin(), colours.end(), dl_test::index_of(4)), 1);
    EXPECT_EQ(std::count(colours.begin(), colours.end(), dl_test::index_of(5)), 0);
    EXPECT_GE(std::count(colours.begin(), colours.end(), dl_test::index_of(3)), 1);
}

TEST_F(DLCancelTest, ATemporarySolidVectorRemovesTheSameDottedOneAndIsNotStored) {
    view->add_vector(3, 0x3, 10, 10, 100, 10);
    graphics.flush_all();
    EXPECT_EQ(stored_counts(3), (std::vector<int>{2}));
    view->add_vector(3, 0x2, 10, 10, 100, 10);
    graphics.flush_all();
    EXPECT_TRUE(stored_counts(3).empty());
    EXPECT_TRUE(stored_counts(4).empty());
    // A different solid vector is stored.
    view->add_vector(3, 0x2, 10, 20, 100, 20);
    graphics.flush_all();
    EXPECT_EQ(stored_counts(4), (std::vector<int>{2}));
}

TEST_F(DLCancelTest, TheOverlayIsShownAndTakenAwayByDrawingItAgain) {
    view->window_rect = view->screen_rect;
    view->overlay_suspend();
    view->overlay_begin();
    EXPECT_TRUE(graphics.drag_mark);
    EXPECT_TRUE(view->overlay_visible());
    view->overlay_add_vector(10, 10, 20, 10);
    view->overlay_add_vector(20, 10, 20, 30);  // joins
    view->overlay_show();  // drawn as it arrived, then again: gone
    EXPECT_FALSE(view->overlay_visible());
    EXPECT_EQ(stored_counts(7), (std::vector<int>{3}));
    view->overlay_show_shifted(5, 7);
    EXPECT_TRUE(view->overlay_visible());
    view->overlay_show_shifted(9, 9);  // visible: nothing
    view->overlay_show();
    const auto calls = drawn_points();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], calls[1]);
    EXPECT_EQ(calls[2], calls[3]);
    EXPECT_EQ(calls[2][0], (DL_Point{calls[0][0].x + 5, calls[0][0].y + 7}));
}

}  // namespace
