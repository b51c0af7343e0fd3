// Tests of filled shapes, hatch brushes and clipping: which dots the inside covers, the fill
// modes, shared edges, and the clip region's copy.
#include <gtest/gtest.h>

#include "platform/draw/filled_shapes.h"
#include "platform/draw/pens_brushes.h"
#include "platform/draw/raster_ops.h"
#include "platform/draw/regions.h"
#include "platform/tests/draw_fixture.h"

namespace platform {
namespace {

using testing::DrawTest;

using testing::kBlack;
using testing::kWhite;

// Lists the dots of a rectangle row by row, with right and bottom left out: block(2, 3, 6, 5) is 4
// by 2, or 8 dots. The order matters, because tests compare the list directly with the one from
// dots_other_than().
std::vector<Point> block(int left, int top, int right, int bottom) {
    std::vector<Point> dots;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) dots.push_back({x, y});
    }
    return dots;
}

// Each test starts on a white surface with a black brush and no pen, so the dots that are not
// white are exactly those the inside covers. Tests that select their own pen or brush put a stock
// one back before deleting theirs.
class ShapeTest : public DrawTest {
  protected:
    void SetUp() override {
        DrawTest::SetUp();
        make_surface(24);
        clear_white();
        black_ = stock_object(StockObject::kBlackBrush);
        EXPECT_TRUE(select_object(dc_, black_).ok());
        EXPECT_TRUE(select_object(dc_, stock_object(StockObject::kNullPen)).ok());
    }
    GdiObject black_{};
};

TEST_F(ShapeTest, WithoutPenRectanglesAndPolygonsLeaveOutRightAndBottomEdges) {
    ASSERT_EQ(rectangle(dc_, {2, 3, 6, 5}), Win32Error::kSuccess);
    EXPECT_EQ(dots_other_than(kWhite), block(2, 3, 6, 5));
    clear_white();
    ASSERT_EQ(rectangle(dc_, {6, 5, 2, 3}), Win32Error::kSuccess);  // corners in any order
    EXPECT_EQ(dots_other_than(kWhite), block(2, 3, 6, 5));
    clear_white();
    const Point square[] = {{2, 3}, {6, 3}, {6, 5}, {2, 5}};
    ASSERT_EQ(polygon(dc_, square), Win32Error::kSuccess);
    EXPECT_EQ(dots_other_than(kWhite), block(2, 3, 6, 5));
}

TEST_F(ShapeTest, TrianglesSharingAnEdgeShareNoDot) {
    ASSERT_TRUE(set_rop2(dc_, rop2::kNot).ok());  // a dot painted twice would be white again
    // The shared edge runs from (20, 1) to (1, 15). Under NOT, a dot painted by both triangles and
    // a dot painted by neither both end up white, so an overlap or a gap would each be missing
    // from the full 19 by 14 block.
    const Point first[] = {{1, 1}, {20, 1}, {1, 15}};
    const Point second[] = {{20, 1}, {20, 15}, {1, 15}};
    ASSERT_EQ(polygon(dc_, first), Win32Error::kSuccess);
    ASSERT_EQ(polygon(dc_, second), Win32Error::kSuccess);
    EXPECT_EQ(dots_other_than(kWhite), block(1, 1, 20, 15));
}

TEST_F(ShapeTest, FillModesDecideTheStarsMiddle) {
    // A five-pointed star drawn in one stroke: its middle is wound twice.
    const Point star[] = {{12, 1}, {19, 21}, {2, 8}, {22, 8}, {5, 21}};
    // Going right from (12, 12), two edges are crossed, near x = 15.9 and x = 16.8. An even count
    // is outside in this mode, so the middle stays white. From (12, 4) only one edge is crossed,
    // so that dot is inside.
    ASSERT_EQ(polygon(dc_, star), Win32Error::kSuccess);  // ALTERNATE
    EXPECT_EQ(pixel(12, 12), kWhite);
    EXPECT_EQ(pixel(12, 4), kBlack);  // a point of the star
    ASSERT_TRUE(set_poly_fill_mode(dc_, kWinding).ok());
    // The two edges right of the middle both run downwards, so the winding number there is 2, and
    // anything but 0 is inside. The star is drawn over the first one without clearing, as this
    // mode only adds dots.
    ASSERT_EQ(polygon(dc_, star), Win32Error::kSuccess);
    EXPECT_EQ(pixel(12, 12), kBlack);
    EXPECT_EQ(set_poly_fill_mode(dc_, 3).error(), Win32Error::kInvalidParameter);
}

TEST_F(ShapeTest, PenOutlinesTheRectangleOnItsBoundaryDots) {
    const GdiObject pen = create_pen(pen_style::kSolid, 1, rgb(255, 0, 0)).value();
    EXPECT_TRUE(select_object(dc_, pen).ok());
    ASSERT_EQ(rectangle(dc_, {2, 2, 7, 6}), Win32Error::kSuccess);
    for (const Point& dot : block(2, 2, 7, 6)) {
        // The outline lies within the rectangle: right 7 and bottom 6 put its last column at 6 and
        // its last row at 5.
        const bool edge = dot.x == 2 || dot.x == 6 || dot.y == 2 || dot.y == 5;
        EXPECT_EQ(pixel(dot.x, dot.y), edge ? 0xFF0000u : kBlack) << dot.x << "," << dot.y;
    }
    // Outline and inside together are 5 by 4 dots, so the pen adds nothing beyond the area.
    EXPECT_EQ(dots_other_than(kWhite).size(), 20u);
    EXPECT_TRUE(select_object(dc_, stock_object(StockObject::kNullPen)).ok());
    EXPECT_EQ(delete_object(pen), Win32Error::kSuccess);
}

TEST_F(ShapeTest, OneDotWideRectangleIsOutlinedOnce) {
    // White under XOR turns a white dot black, and a second pass turns it white again. A dot
    // outlined twice would therefore be missing from the result.
    const GdiObject pen = create_pen(pen_style::kSolid, 1, rgb(255, 255, 255)).value();
    EXPECT_TRUE(select_object(dc_, pen).ok());
    ASSERT_TRUE(set_rop2(dc_, rop2::kXorPen).ok());
    // With one column, the left and right edges fall on the same dots; in the next rectangle the
    // top and bottom edges do. The black brush cannot hide a mistake, since XOR with black changes
    // nothing.
    ASSERT_EQ(rectangle(dc_, {3, 2, 4, 9}), Win32Error::kSuccess);
    ASSERT_EQ(rectangle(dc_, {5, 12, 11, 13}), Win32Error::kSuccess);
    std::vector<Point> expected = block(3, 2, 4, 9);
    const std::vector<Point> row = block(5, 12, 11, 13);
    // Appending keeps the row-by-row order, because the column ends at row 8 and the other
    // rectangle lies in row 12.
    expected.insert(expected.end(), row.begin(), row.end());
    EXPECT_EQ(dots_other_than(kWhite), expected);
    EXPECT_TRUE(select_object(dc_, stock_object(StockObject::kNullPen)).ok());
    EXPECT_EQ(delete_object(pen), Win32Error::kSuccess);
}

TEST_F(ShapeTest, DiagonalCrossHatchPaintsItsPatternOverTheBackground) {
    const GdiObject hatch = create_hatch_brush(hatch_style::kDiagonalCross, rgb(0, 0, 255)).value();
    EXPECT_TRUE(select_object(dc_, hatch).ok());
    ASSERT_TRUE(set_background_color(dc_, rgb(0, 255, 0)).ok());
    ASSERT_EQ(rectangle(dc_, {0, 0, 16, 16}), Win32Error::kSuccess);
    for (const Point& dot : block(0, 0, 16, 16)) {
        // The pattern repeats every 8 dots from the surface's corner. Dot (10, 5) has u = 2 and v
        // = 5, which add up to 7, so it lies on the rising diagonal and is blue.
        const int u = dot.x % 8;
        const int v = dot.y % 8;
        EXPECT_EQ(pixel(dot.x, dot.y), u == v || u + v == 7 ? 0x0000FFu : 0x00FF00u);
    }
    clear_white();
    ASSERT_TRUE(set_background_mode(dc_, kTransparent).ok());
    ASSERT_EQ(rectangle(dc_, {0, 0, 8, 8}), Win32Error::kSuccess);
    // Each diagonal has 8 dots and they share none, as u == v and u + v == 7 would need u to be
    // 3.5. The gaps now keep the white beneath them.
    EXPECT_EQ(dots_other_than(kWhite).size(), 16u);  // the two diagonals only
    EXPECT_TRUE(select_object(dc_, black_).ok());
    EXPECT_EQ(delete_object(hatch), Win32Error::kSuccess);
    // The hatch styles run from 0 to 5, so 6 is the first value out of range.
    EXPECT_EQ(create_hatch_brush(6, 0).error(), Win32Error::kInvalidParameter);
}

TEST_F(ShapeTest, ClipRegionIsACopyAndLimitsEveryDot) {
    const GdiObject region = create_rect_region({4, 4, 10, 8}).value();
    ASSERT_EQ(select_clip_region(dc_, region).value(), RegionKind::kSimple);
    ASSERT_EQ(set_rect_region(region, {0, 0, 1, 1}), Win32Error::kSuccess);  // no effect on dc_
    ASSERT_EQ(rectangle(dc_, {0, 0, 32, 24}), Win32Error::kSuccess);
    EXPECT_EQ(dots_other_than(kWhite), block(4, 4, 10, 8));
    EXPECT_EQ(clip_box(dc_).value().box, (Rect{4, 4, 10, 8}));

    // get_clip_region fills a region that already exists, so one is created first; its own
    // rectangle does not matter.
    const GdiObject copy = create_rect_region({0, 0, 0, 0}).value();
    EXPECT_TRUE(get_clip_region(dc_, copy).value());
    EXPECT_EQ(region_box(copy).value(), (Rect{4, 4, 10, 8}));
    // A null region removes the clipping. get_clip_region then returns false, which is not an
    // error, and the clip box is the whole 32 by 24 surface.
    ASSERT_EQ(select_clip_region(dc_, GdiObject{}).value(), RegionKind::kSimple);
    EXPECT_FALSE(get_clip_region(dc_, copy).value());
    EXPECT_EQ(clip_box(dc_).value().box, (Rect{0, 0, 32, 24}));
    EXPECT_EQ(delete_object(region), Win32Error::kSuccess);
    EXPECT_EQ(delete_object(copy), Win32Error::kSuccess);
}

TEST_F(ShapeTest, FillRectCopiesWithTheGivenBrush) {
    // The XOR mode is set to show that fill_rect ignores it. If it applied, the first fill would
    // turn white into 0x00FFFF and the second would bring white back, yet the dot must stay red.
    ASSERT_TRUE(set_rop2(dc_, rop2::kXorPen).ok());
    const GdiObject red = create_solid_brush(rgb(255, 0, 0)).value();
    ASSERT_EQ(fill_rect(dc_, {1, 1, 3, 2}, red), Win32Error::kSuccess);
    ASSERT_EQ(fill_rect(dc_, {1, 1, 3, 2}, red), Win32Error::kSuccess);
    EXPECT_EQ(pixel(1, 1), 0xFF0000u);
    EXPECT_EQ(pixel(3, 1), kWhite);
    // A pen is a live handle of the wrong kind, and it is refused as an invalid handle.
    EXPECT_EQ(fill_rect(dc_, {1, 1, 3, 2}, stock_object(StockObject::kNullPen)),
              Win32Error::kInvalidHandle);
    EXPECT_EQ(delete_object(red), Win32Error::kSuccess);
}

}  // namespace
}  // namespace platform
