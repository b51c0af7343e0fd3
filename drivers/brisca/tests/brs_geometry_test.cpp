// Tests of brisca's viewport geometry: world-to-pixel mapping, segment clipping to the window
// and polygon clipping to a rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "drivers/brisca/brs_geometry.h"

namespace brisca {
namespace {

// The expected values here are worked out by hand from small windows. Mapping and the ordinary
// segment cases share the window built below, where 200 world units cover 100 pixels, so two units
// make one pixel. The int-limit test fills in its own world rectangle, and the polygon clipper
// takes its rectangle as an argument. No state passes from one test to another.
BrsViewportGeometry square_window() {
    BrsViewportGeometry g;
    g.x0 = 10;
    g.y0 = 20;
    g.x1 = 109;
    g.y1 = 119;
    g.width = 100;
    g.height = 100;
    g.wx0 = -100;
    g.wy0 = -100;
    g.wx1 = 100;
    g.wy1 = 100;
    g.window_width = 200;
    g.window_height = 200;
    return g;
}

TEST(BrsGeometry, MapsWorldToWindowPixels) {
    const BrsViewportGeometry g = square_window();
    // The lower world corner has offset 0, so it lands on the window's own origin; y is then
    // subtracted from 479, which turns the axis over.
    EXPECT_EQ(brs_map_point(g, 479, {-100, -100}), (platform::Point{10, 479 - 20}));
    // (100 + 100) * 100 / 200 + 10 = 110, one past x1 = 109: the far world edge maps to the end of
    // the window, not to its last pixel.
    EXPECT_EQ(brs_map_point(g, 479, {100, 100}), (platform::Point{110, 479 - 120}));
    // Products beyond 32 bits are carried in 64 and clamped.
    EXPECT_EQ(brs_map_point(g, 479, {INT32_MAX, 0}).x, (std::int64_t{INT32_MAX} + 100) / 2 + 10);
    BrsViewportGeometry flat = g;
    flat.window_width = 0;  // counts as 1: no division by zero
    // (-99 + 100) * 100 / 1 + 10 = 110.
    EXPECT_EQ(brs_map_point(flat, 479, {-99, 0}).x, 110);
}

TEST(BrsGeometry, SegmentsAreClippedToTheWindow) {
    const BrsViewportGeometry g = square_window();
    struct Case {
        BrsWorldPoint a, b;
        std::optional<std::pair<BrsWorldPoint, BrsWorldPoint>> expected;
    };
    // The cases cover a segment wholly inside, cuts at both ends, a cut at one end, a diagonal
    // through two corners, and two segments wholly beyond one side, which give no value.
    const Case cases[] = {
        {{-50, 0}, {50, 0}, {{{-50, 0}, {50, 0}}}},
        {{-300, 0}, {300, 0}, {{{-100, 0}, {100, 0}}}},
        {{0, -300}, {0, 50}, {{{0, -100}, {0, 50}}}},
        {{-300, -300}, {300, 300}, {{{-100, -100}, {100, 100}}}},
        {{150, 0}, {300, 50}, std::nullopt},
        {{-300, 150}, {300, 150}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto clipped = brs_clip_segment(g, c.a, c.b);
        // A mismatch ends the test here, so the expected pair below is read only when both sides
        // hold a value.
        ASSERT_EQ(clipped.has_value(), c.expected.has_value()) << c.a.x << "," << c.a.y;
        if (!clipped) continue;
        EXPECT_EQ(clipped->a, c.expected->first);
        EXPECT_EQ(clipped->b, c.expected->second);
    }
}

TEST(BrsGeometry, ClippingFromTheIntLimitsKeepsItsProductsInRange) {
    // The crossing's product (b - a) * (at - a) needs more than 64 bits here.
    BrsViewportGeometry g;
    // The window is a thin strip in x and unbounded in y, so only its left edge cuts the diagonal;
    // since y = x there, both coordinates become INT32_MAX - 1000.
    g.wx0 = INT32_MAX - 1000;
    g.wx1 = INT32_MAX;
    g.wy0 = INT32_MIN;
    g.wy1 = INT32_MAX;
    const auto clipped = brs_clip_segment(g, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX});
    ASSERT_TRUE(clipped.has_value());
    EXPECT_EQ(clipped->a, (BrsWorldPoint{INT32_MAX - 1000, INT32_MAX - 1000}));
    EXPECT_EQ(clipped->b, (BrsWorldPoint{INT32_MAX, INT32_MAX}));

    // The part of the square 100..200 above the diagonal y = x.
    const std::vector<platform::Point> huge = {
        {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}};
    const std::vector<platform::Point> polygon = brs_clip_polygon(huge, {100, 100, 200, 200});
    for (const platform::Point& corner :
         {platform::Point{100, 100}, platform::Point{200, 200}, platform::Point{100, 200}}) {
        EXPECT_NE(std::find(polygon.begin(), polygon.end(), corner), polygon.end())
            << corner.x << "," << corner.y;
    }
    // Equality is allowed for corners on the diagonal; a crossing rounded to the wrong side would
    // fail.
    for (const platform::Point& p : polygon) EXPECT_GE(p.y, p.x) << p.x << "," << p.y;
}

TEST(BrsGeometry, PolygonsAreClippedToTheRectangle) {
    const platform::Rect area{0, 0, 100, 100};
    const std::vector<platform::Point> inside = {{10, 10}, {50, 10}, {50, 50}};
    EXPECT_EQ(brs_clip_polygon(inside, area), inside);
    const std::vector<platform::Point> across = {{50, 50}, {150, 50}, {150, 80}, {50, 80}};
    const std::vector<platform::Point> expected = {{50, 50}, {100, 50}, {100, 80}, {50, 80}};
    const std::vector<platform::Point> clipped = brs_clip_polygon(across, area);
    // Four vertices, with each of four distinct expected points found, prove the same set without
    // fixing the starting vertex.
    ASSERT_EQ(clipped.size(), 4u);
    for (const platform::Point& p : expected) {
        EXPECT_NE(std::find(clipped.begin(), clipped.end(), p), clipped.end()) << p.x << "," << p.y;
    }
    const std::vector<platform::Point> outside = {{200, 200}, {300, 200}, {300, 300}};
    // Fewer than three vertices enclose no area, so an empty result and a degenerate one both
    // pass.
    EXPECT_LT(brs_clip_polygon(outside, area).size(), 3u);
}

}  // namespace
}  // namespace brisca
