// The render window's maths as tables: bitmap layout, scrolling, the replay order, captions,
// status lines, instance numbers, the bitmap sizes and the metafile's logical size.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "render/output/rout.h"
#include "render/output/rwin.h"
#include "render/output/rwin_maths.h"

namespace {

// Passed for both bar sizes, so the expected numbers can be followed: a 400 x 300 client keeps 384
// of its width beside a vertical bar and 284 of its height above a horizontal one.
constexpr int kBar = 16;  // the vertical bar's width and the horizontal bar's height

TEST(RwinBitmapLayout, BarsAppearOnlyWhereTheBitmapDoesNotFit) {
    struct Case {
        const char* what;
        int width, height, client_width, client_height;
        bool fit;
        bool horizontal, vertical;
        // Given as left, top, width and height, not as four edges.
        RwinRect view;
        int horizontal_range, vertical_range;
    };
    // The two bars depend on each other. A bitmap of 385 x 400 is too high for 300, so a vertical
    // bar leaves 384 columns; 385 no longer fits, and the horizontal bar leaves 284 rows. The
    // ranges are then 1 and 116. With `fit` there are no bars and the bitmap is scaled to the
    // tighter side: 200 x 800 becomes 75 x 300, centred at left 162.
    const Case cases[] = {
        {"fits: no bar, centred", 300, 200, 400, 300, false, false, false, {50, 50, 300, 200}, 0, 0},
        {"exactly the client", 400, 300, 400, 300, false, false, false, {0, 0, 400, 300}, 0, 0},
        {"taller: vertical bar only", 300, 500, 400, 300, false, false, true,
         {(400 - kBar - 300) / 2, 0, 300, 300}, 0, 200},
        // Wider only by the bar its height needs: both bars.
        {"wider by the vertical bar", 400 - kBar + 1, 400, 400, 300, false, true, true,
         {0, 0, 400 - kBar, 300 - kBar}, 1, 400 - 300 + kBar},
        {"wider and lower", 800, 100, 400, 300, false, true, false,
         {0, (300 - kBar - 100) / 2, 400, 100}, 400, 0},
        {"fit: wide bitmap keeps its aspect", 800, 200, 400, 300, true, false, false,
         {0, 100, 400, 100}, 0, 0},
        {"fit: tall bitmap keeps its aspect", 200, 800, 400, 300, true, false, false,
         {(400 - 75) / 2, 0, 75, 300}, 0, 0},
        {"fit: tiny bitmap grows", 4, 3, 400, 300, true, false, false, {0, 0, 400, 300}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RwinBitmapLayout layout = rwin_bitmap_layout(c.width, c.height, c.client_width,
                                                           c.client_height, c.fit, kBar, kBar);
        EXPECT_EQ(layout.horizontal_bar, c.horizontal);
        EXPECT_EQ(layout.vertical_bar, c.vertical);
        EXPECT_EQ(layout.view, c.view);
        EXPECT_EQ(layout.horizontal_range, c.horizontal_range);
        EXPECT_EQ(layout.vertical_range, c.vertical_range);
    }
    // With both bars each stops short of the other, which leaves a 16 x 16 corner at the bottom
    // right that belongs to neither.
    const RwinBitmapLayout both = rwin_bitmap_layout(800, 800, 400, 300, false, kBar, kBar);
    EXPECT_EQ(both.horizontal_rect, (RwinRect{0, 300 - kBar, 400 - kBar, kBar}));
    EXPECT_EQ(both.vertical_rect, (RwinRect{400 - kBar, 0, kBar, 300 - kBar}));
}

TEST(RwinScroll, StepsOfATenthAndNineTenths) {
    using namespace rwin_scroll_code;
    struct Case {
        int position, range, view;
        bool horizontal;
        int code, thumb, expected;
    };
    // A line is a tenth of the view and a page nine tenths, so a view of 200 moves by 20 or 180;
    // sideways the 20 becomes 16. Results stay between 0 and the range: 490 + 20 stops at 500 and
    // 100 - 180 at 0. Thumb codes take the thumb's position as it is, and a code that is not
    // handled, here 8, leaves the position at 7.
    const Case cases[] = {
        {0, 500, 200, false, kLineDown, 0, 20},   {0, 500, 200, true, kLineDown, 0, 16},
        {0, 500, 85, true, kLineDown, 0, 8},      {0, 500, 80, true, kLineDown, 0, 8},
        {0, 500, 50, true, kLineDown, 0, 5},      {490, 500, 200, false, kLineDown, 0, 500},
        {10, 500, 200, false, kLineUp, 0, 0},     {0, 500, 200, false, kPageDown, 0, 180},
        {400, 500, 200, false, kPageDown, 0, 500}, {100, 500, 200, false, kPageUp, 0, 0},
        {300, 500, 200, false, kPageUp, 0, 120},  {0, 500, 200, false, kThumbTrack, 333, 333},
        {7, 500, 200, false, kThumbPosition, 42, 42}, {7, 500, 200, false, 8, 42, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rwin_scroll_position(c.position, c.range, c.view, c.horizontal, c.code, c.thumb),
                  c.expected)
            << c.position << " code " << c.code << " view " << c.view;
    }
}

TEST(RwinReplayChoice, TheLowestRankedWaitingChildFirst) {
    struct Case {
        const char* what;
        std::vector<RwinReplayCandidate> children;
        int expected;
    };
    // The expected value is an index into the list, not a rank: ranks 3, 1, 2 give index 1. -1
    // means there is nothing to replay.
    const Case cases[] = {
        {"none waits", {{false, 1}, {false, 2}}, -1},
        {"lowest rank", {{true, 3}, {true, 1}, {true, 2}}, 1},
        {"never ranked counts as 0", {{true, 1}, {true, 0}}, 1},
        {"the later between equals", {{true, 2}, {true, 2}, {false, 1}}, 1},
        {"a rank above the count never wins", {{true, 4}, {false, 1}, {false, 2}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The count is also the highest rank that can be chosen, which is why rank 4 among three
        // children gives -1.
        EXPECT_EQ(rwin_replay_choice(c.children, static_cast<int>(c.children.size())), c.expected);
    }
}

TEST(RwinCaption, NumbersAndReplayProgress) {
    EXPECT_EQ(rwin_caption("scene.qdw", 0, false, 0, 0), "scene.qdw");
    EXPECT_EQ(rwin_caption("scene.qdw", 2, false, 0, 0), "scene.qdw - 2");
    EXPECT_EQ(rwin_caption("scene.qdw", 2, true, 50, 200), "scene.qdw - 2 (25%)");
    // The percentage is cut, not rounded: 199 of 200 is 99.5 and shows 99, so 100% does not appear
    // before the end. A total of 0 leaves the percentage out rather than dividing by it.
    EXPECT_EQ(rwin_caption("scene.qdw", 0, true, 199, 200), "scene.qdw (99%)");
    EXPECT_EQ(rwin_caption("scene.qdw", 0, true, 0, 0), "scene.qdw");  // no records counted
}

// rwin_next_instance returns the new child's number but does not add the child, so the test does
// that itself. It does change the existing ones: a lone child with 0 becomes 1, and its index goes
// into `renumbered` so that its caption can be renewed.
TEST(RwinInstances, TheFirstChildGetsOneWhenTheSecondComes) {
    std::vector<RwinNamedChild> children;
    std::vector<int> renumbered;
    EXPECT_EQ(rwin_next_instance(children, "a.qdw", renumbered), 0);
    children.push_back({"a.qdw", 0});
    EXPECT_EQ(rwin_next_instance(children, "a.qdw", renumbered), 2);
    EXPECT_EQ(children[0].instance, 1);
    EXPECT_EQ(renumbered, std::vector<int>{0});
    children.push_back({"a.qdw", 2});
    children.push_back({"b.qdw", 0});
    // Emptied by hand, so that anything found in it afterwards comes from the next call.
    renumbered.clear();
    EXPECT_EQ(rwin_next_instance(children, "a.qdw", renumbered), 3);
    EXPECT_TRUE(renumbered.empty());
    EXPECT_EQ(rwin_next_instance(children, "A.qdw", renumbered), 0);  // byte for byte
}

TEST(RwinStatusLine, TextsOf503And510To512) {
    // Plain records with no windows behind them are enough, as the line is made from the name,
    // kind, sizes and polygon count.
    RenderChild bitmap;
    std::strcpy(bitmap.name, "casa.bmp");
    bitmap.kind = kRwinBitmapChild;
    bitmap.width = 640;
    bitmap.height = 480;
    bitmap.bits_per_pixel = 24;
    RenderChild metafile;
    std::strcpy(metafile.name, "casa.qdw");
    metafile.kind = kRwinMetafileChild;
    EXPECT_EQ(rwin_status_line(&bitmap, false),
              "casa.bmp - Archivo BMP de tamaño 640 x 480, bits por píxel: 24");
    // The polygon count is still 0, which selects the GDI text; a count above 0 selects the text
    // with triangles.
    EXPECT_EQ(rwin_status_line(&metafile, false), "casa.qdw - Metaarchivo GDI.");
    metafile.polygon_count = 1234;
    EXPECT_EQ(rwin_status_line(&metafile, false),
              "casa.qdw - Metaarchivo de Lucenta con 1234 triángulos.");
    // A rendering in progress takes precedence over whatever the child would show.
    EXPECT_EQ(rwin_status_line(&metafile, true), "Render en curso...");
    EXPECT_EQ(rwin_status_line(nullptr, false), "");
    EXPECT_EQ(rwin_string(1), "lucenta");
}

TEST(RwinOptions, BitmapSidesAndSizes) {
    int side = -1;
    // Sides run from 1 to 4096, and the whole text must be a number, so "12x" is refused rather
    // than read as 12. A refused text leaves the caller's value alone, as the -1 below shows.
    for (const char* refused : {"0", "4097", "", "12x", "-5", " "}) {
        EXPECT_FALSE(rwin_parse_bitmap_side(refused, side)) << refused;
    }
    EXPECT_EQ(side, -1);
    EXPECT_TRUE(rwin_parse_bitmap_side("4096", side));
    EXPECT_EQ(side, 4096);
    EXPECT_TRUE(rwin_parse_bitmap_side("1", side));
    EXPECT_EQ(side, 1);
    // The same 300 x 200 is passed with every choice, but only choice 2 uses it; the others have
    // fixed sizes.
    const struct {
        int choice, width, height;
    } sizes[] = {{0, 640, 480}, {1, 1024, 768}, {2, 300, 200}, {3, 500, 500}};
    for (const auto& s : sizes) {
        int width = 0, height = 0;
        rwin_bitmap_size(s.choice, 300, 200, width, height);
        EXPECT_EQ(width, s.width);
        EXPECT_EQ(height, s.height);
    }
}

TEST(MdidevMetafileSize, TheLongerSideIs32500) {
    const struct {
        int width, height, logical_width, logical_height;
    } cases[] = {{1000, 250, 32500, 8125}, {250, 1000, 8125, 32500}, {640, 480, 32500, 24375},
                 {1, 1, 32500, 32500}, {0, 0, 32500, 32500}};
    for (const auto& c : cases) {
        int width = 0, height = 0;
        mdidev_metafile_size(c.width, c.height, width, height);
        EXPECT_EQ(width, c.logical_width) << c.width << " x " << c.height;
        EXPECT_EQ(height, c.logical_height) << c.width << " x " << c.height;
    }
}

TEST(RwinPlaceWindow, CentredOverTheParentAndKeptOnTheScreen) {
    const struct {
        RwinRect over;
        int width, height;
        RwinPlace place;
    } cases[] = {
        {{100, 100, 400, 300}, 200, 100, {200, 200}},   // centred
        {{-300, -200, 400, 300}, 200, 100, {0, 0}},     // never left of or above the origin
        {{900, 700, 400, 300}, 200, 100, {824, 668}},   // pulled back onto a 1024 x 768 screen
        {{0, 0, 100, 100}, 1100, 800, {-76, -32}},      // wider than the screen: pulled back last
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rwin_centred_place(c.over, c.width, c.height, 1024, 768), c.place)
            << c.over.left << "," << c.over.top;
    }
}

TEST(RwinModuleDir, TheModuleNameCutAfterItsLastSeparator) {
    const std::string long_name = "C:\\" + std::string(60, 'a') + "\\bbbb\\render.zlp";
    const struct {
        std::string file, directory;
    } cases[] = {
        {"C:\\QMRK\\RENDER\\render.zlp", "C:\\QMRK\\RENDER\\"},
        {"C:render.zlp", "C:"},
        {"render.zlp", ""},
        {"/usr/lib/quill/librender.so", "/usr/lib/quill/"},
        {long_name, long_name.substr(0, 64)},  // cut to 67 characters first, "\\bbb" last
    };
    for (const auto& c : cases) EXPECT_EQ(rwin_module_dir_of(c.file), c.directory) << c.file;
    EXPECT_FALSE(rwin_module_dir().empty()) << "the test program's own folder";
}

}  // namespace
