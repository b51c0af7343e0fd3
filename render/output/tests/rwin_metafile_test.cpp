// Metafile children: recording an image as the render window device drives it, the comment and
// window records of the result, the replay into the backing bitmap with its "(%d%%)" caption,
// a cancelled replay, and painting from the copy.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/draw/bitmaps.h"
#include "platform/draw/device_context.h"
#include "platform/draw/filled_shapes.h"
#include "platform/draw/metafile.h"
#include "platform/endian.h"
#include "platform/messages.h"
#include "platform/syscalls.h"
#include "platform/window.h"
#include "render/output/rwin_maths.h"
#include "render/output/rwin_metafile.h"
#include "render/output/rwin_settings.h"
#include "render/output/tests/rwin_metafile_fixture.h"

namespace {

using rwin_testing::MetafileChildTest;

using rwin_testing::records_of;
using rwin_testing::Record;
using rwin_testing::watch;
using rwin_testing::watching_clock;

// Records scenes into child_, then checks the records themselves, the replay into the backing
// bitmap or the window, and painting from that bitmap. Progress is observed through the clock: a
// test installs watching_clock, the replay reads it, and each reading notes the window's caption
// in the global watch. A test that replays into the copy calls rwin_renew_backing first, so that
// there is a bitmap to draw into. The size calculation at the end needs no window and stands
// outside the fixture.
class RwinMetafileTest : public MetafileChildTest {
  protected:
    void SetUp() override {
        MetafileChildTest::SetUp();
        // watch is global, so captions and cancel_after from an earlier test must go; the window
        // it points to exists only after the base SetUp.
        watch = {};
        watch.child_window = window_;
        watch.child = &child_;
    }
    void TearDown() override {
        // The watching clock reads the window's title, so the real one is back before the base
        // destroys the window.
        platform::restore_syscalls();
        MetafileChildTest::TearDown();
    }
};

TEST_F(RwinMetafileTest, RecordingEndsWithTheCommentAndTheBoxInTheWindowRecords) {
    record_scene(2);
    EXPECT_EQ(child_.polygon_count, 4);
    const std::vector<Record> records = records_of(child_.metafile);
    ASSERT_FALSE(records.empty());
    // records_of walks everything after the metafile header, so the total counts every record, not
    // just the polygons.
    EXPECT_EQ(child_.records_total, static_cast<long>(records.size()));
    std::string comment;
    int origins = 0, extents = 0, brushes = 0, polygons = 0;
    for (const Record& r : records) {
        if (r.function == platform::meta_function::kEscape) {
            // An escape record holds the function, the byte count and then the data; the first two
            // are read without further checks.
            ASSERT_GE(r.params.size(), 2u);
            EXPECT_EQ(r.params[0], platform::kMfComment);
            for (std::size_t i = 0; i < r.params[1]; ++i) {
                // Two characters share a word, low byte first: i = 4 is the low byte of params[4],
                // i = 5 its high byte.
                comment += static_cast<char>(r.params[2 + i / 2] >> (8 * (i % 2)));
            }
        }
        if (r.function == platform::meta_function::kSetWindowOrg) {
            ++origins;
            // Metafile records store parameters in reverse, so y comes before x here and in the
            // extent below.
            EXPECT_EQ(r.params, (std::vector<std::uint16_t>{8125, 0}));  // left 0, top 8125
        }
        if (r.function == platform::meta_function::kSetWindowExt) {
            ++extents;
            // Parameters are unsigned words, so -8125 is stored as 65536 - 8125 = 57411.
            EXPECT_EQ(r.params, (std::vector<std::uint16_t>{static_cast<std::uint16_t>(-8125), 32500}));
        }
        brushes += r.function == platform::meta_function::kCreateBrushIndirect;
        polygons += r.function == platform::meta_function::kPolygon;
    }
    EXPECT_EQ(comment, "LUC Rendered Metafile <4>\n");
    EXPECT_EQ(origins, 1);
    EXPECT_EQ(extents, 1);
    // Four polygons use three colours: the second red strip finds the brush of the first.
    EXPECT_EQ(brushes, 3);  // one per colour, from the cache after that
    EXPECT_EQ(polygons, 4);
    EXPECT_EQ(child_.frame.origin_x, 0);
    EXPECT_EQ(child_.frame.origin_y, 8125);
    EXPECT_EQ(child_.frame.extent_x, 32500);
    EXPECT_EQ(child_.frame.extent_y, -8125);
}

// Colours 0 to 20 are one more than the cache holds. The oldest, 0, drops out and the others move
// down a slot, so the first slot has 1 and the last has 20.
TEST_F(RwinMetafileTest, TheBrushCacheHoldsTwentyBrushes) {
    ASSERT_TRUE(rwin_metafile_begin(child_, 32500, 8125));
    for (int colour = 0; colour < 21; ++colour) {
        const platform::Point p[] = {{colour, 0}, {colour + 1, 0}, {colour, 1}};
        rwin_metafile_polygon(child_, colour, p, true);
    }
    EXPECT_EQ(child_.brushes[0].colour_index, 1);
    EXPECT_EQ(child_.brushes[kRwinBrushSlots - 1].colour_index, 20);
    ASSERT_TRUE(rwin_metafile_end(child_));
    // Ending the recording must leave no brush handle behind in the slots.
    for (const RwinBrushSlot& slot : child_.brushes) EXPECT_EQ(slot.brush, platform::GdiObject{});
}

TEST_F(RwinMetafileTest, ReplayShowsProgressAndLeavesACompleteCopy) {
    // 600 strips plus blue and green give 602 polygons, enough records for several clock readings.
    // The strips share their edges without gaps, so the picture is the same as with two.
    record_scene(600);
    rwin_renew_backing(child_, window_);
    ASSERT_NE(child_.backing, platform::GdiObject{});
    platform::syscalls().clock_gettime = watching_clock;
    rwin_replay(child_, window_, true);
    platform::restore_syscalls();
    // The caption before the replay, then one renewal every 201 records, with the records
    // played before the 201st; each is seen at the next reading, so the third (at record 603
    // of about 620) is not.
    ASSERT_EQ(watch.captions.size(), 3u);
    // The window is created with an empty title, and the first reading comes before any renewal.
    EXPECT_EQ(watch.captions[0], "");
    for (std::size_t i = 1; i < watch.captions.size(); ++i) {
        // The first renewal has 200 records behind it and the second 401; of about 620 that is 32%
        // and 64%, rounded down.
        const long played = static_cast<long>(201 * i - 1);
        EXPECT_EQ(watch.captions[i],
                  "vista - 2 (" + std::to_string(played * 100 / child_.records_total) + "%)")
            << i;
    }
    // The finished replay takes the percentage off again.
    EXPECT_EQ(platform::window_title(window_).value(), "vista - 2");
    EXPECT_TRUE(child_.backing_complete);
    EXPECT_FALSE(child_.replaying);
    expect_scene_pixels(backing_pixels());
}

TEST_F(RwinMetafileTest, ACancelledReplayLeavesTheCopyIncomplete) {
    record_scene(600);
    // The empty caption counts as the first, so the clock clears child_.replaying when it sees the
    // first percentage.
    watch.cancel_after = 2;
    rwin_renew_backing(child_, window_);
    platform::syscalls().clock_gettime = watching_clock;
    rwin_replay(child_, window_, true);
    platform::restore_syscalls();
    EXPECT_FALSE(child_.backing_complete);
    // No further caption was noted, so the replay stopped instead of running on to the next
    // renewal.
    EXPECT_EQ(watch.captions.size(), 2u);
    auto dc = platform::get_dc(window_).value();
    // A partial copy must not be painted; the false result tells the caller that nothing usable
    // was there.
    EXPECT_FALSE(rwin_paint_from_backing(child_, dc, {0, 0, 200, 50}, true));
    (void)platform::release_dc(window_, dc);
}

TEST_F(RwinMetafileTest, WithoutBackingTheReplayDrawsIntoTheWindowAndPaintingCopiesTheCopy) {
    record_scene(2);
    // With bit_restore off, renewing leaves no bitmap, and the replay has to draw straight into
    // the window.
    rwin_settings().bit_restore = 0;
    rwin_renew_backing(child_, window_);
    EXPECT_EQ(child_.backing, platform::GdiObject{});
    rwin_replay(child_, window_, false);
    expect_scene_pixels(window_pixels());

    rwin_settings().bit_restore = 1;
    rwin_renew_backing(child_, window_);
    rwin_replay(child_, window_, true);
    // The window is blacked out first, so the scene found afterwards can only have come from the
    // copy.
    auto dc = platform::get_dc(window_).value();
    (void)platform::fill_rect(dc, {0, 0, 200, 50},
                              platform::stock_object(platform::StockObject::kBlackBrush));
    EXPECT_TRUE(rwin_paint_from_backing(child_, dc, {0, 0, 200, 50}, true));
    (void)platform::release_dc(window_, dc);
    expect_scene_pixels(window_pixels());
}

TEST(RwinMetafileSize, LongerSideIs32500) {
    int width = 0, height = 0;
    // The shorter side scales with the longer: 250 x 32500 / 1000 = 8125. The second call swaps
    // the sides to show that either may be the longer.
    mdidev_metafile_size(1000, 250, width, height);
    EXPECT_EQ(width, 32500);
    EXPECT_EQ(height, 8125);
    mdidev_metafile_size(250, 1000, width, height);
    EXPECT_EQ(width, 8125);
    EXPECT_EQ(height, 32500);
}

}  // namespace
