// Tests of raster operations, lines and pens: the last dot left out, styles, wide pens, and XOR
// drawing that cancels itself on palette and true-colour surfaces.
#include <gtest/gtest.h>

#include <functional>

#include "platform/draw/filled_shapes.h"
#include "platform/draw/lines.h"
#include "platform/draw/pens_brushes.h"
#include "platform/draw/raster_ops.h"
#include "platform/draw/text.h"
#include "platform/tests/draw_fixture.h"

namespace platform {
namespace {

using testing::DrawTest;
using testing::kBlack;
using testing::kWhite;
using testing::packed;

// Checks drawing from the bit level up: first the raster operations as pure functions, then lines
// and pens on a white 24-bit surface, then whole figures drawn twice with XOR at two depths. The
// line tests start from white and read back the dots that are no longer white, so the expected
// lists are in row order and not in drawing order. Several tests use a white XOR pen as a counter:
// a dot painted once turns black, a dot painted twice turns white again and drops out of the
// result.
TEST(RasterOps, EachCodeIsItsTruthTable) {
    using Formula = std::function<std::uint32_t(std::uint32_t, std::uint32_t)>;
    // Each formula gives the result from pen bits p and destination bits d, independently of how
    // combine_rop2 computes it.
    const std::pair<int, Formula> cases[] = {
        {rop2::kBlack, [](auto, auto) { return 0u; }},
        {rop2::kNotMergePen, [](auto p, auto d) { return ~(p | d); }},
        {rop2::kMaskNotPen, [](auto p, auto d) { return ~p & d; }},
        {rop2::kNotCopyPen, [](auto p, auto) { return ~p; }},
        {rop2::kMaskPenNot, [](auto p, auto d) { return p & ~d; }},
        {rop2::kNot, [](auto, auto d) { return ~d; }},
        {rop2::kXorPen, [](auto p, auto d) { return p ^ d; }},
        {rop2::kNotMaskPen, [](auto p, auto d) { return ~(p & d); }},
        {rop2::kMaskPen, [](auto p, auto d) { return p & d; }},
        {rop2::kNotXorPen, [](auto p, auto d) { return ~(p ^ d); }},
        {rop2::kNop, [](auto, auto d) { return d; }},
        {rop2::kMergeNotPen, [](auto p, auto d) { return ~p | d; }},
        {rop2::kCopyPen, [](auto p, auto) { return p; }},
        {rop2::kMergePenNot, [](auto p, auto d) { return p | ~d; }},
        {rop2::kMergePen, [](auto p, auto d) { return p | d; }},
        {rop2::kWhite, [](auto, auto) { return ~0u; }},
    };
    for (const auto& [code, formula] : cases) {
        // The values mix the bits so that all four pen and destination pairs occur. Pen 0xC3 on
        // 0xA5 has (1,1), (1,0), (0,1) and (0,0) in its top four bits; kMaskNotPen gives 0x3C &
        // 0xA5 = 0x24.
        for (const std::uint32_t pen : {0x00u, 0x5Au, 0xC3u, 0xFFu}) {
            for (const std::uint32_t dest : {0x00u, 0x0Fu, 0xA5u, 0xFFu}) {
                // The formulas work on 32 bits and ~ sets the upper ones, so the expected value is
                // cut to the 8 bits that the 0xFF mask allows.
                EXPECT_EQ(combine_rop2(code, pen, dest, 0xFF), formula(pen, dest) & 0xFF)
                    << "code " << code << " pen " << pen << " dest " << dest;
            }
        }
    }
}

class LineTest : public DrawTest {
  protected:
    // The surface must be white before each test, since dots_other_than(kWhite) is how the tests
    // find what was drawn.
    void SetUp() override {
        DrawTest::SetUp();
        make_surface(24);
        clear_white();
    }
};

TEST_F(LineTest, LinesLeaveOutTheirLastDot) {
    struct Case {
        Point from;
        Point to;
        std::vector<Point> dots;
    };
    // Dots are listed in row order, so the line from (5, 3) to (1, 3) reads left to right and
    // lacks (1, 3), its end. For (0, 0) to (4, 2) the exact y at x = 1 is 0.5, which rounds up to
    // 1, and at x = 3 it is 1.5, giving 2. A line of no length paints nothing.
    const Case cases[] = {
        {{1, 1}, {5, 1}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {{5, 3}, {1, 3}, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
        {{2, 1}, {2, 4}, {{2, 1}, {2, 2}, {2, 3}}},
        {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
        {{0, 0}, {4, 2}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},  // ties step the minor axis
        {{3, 3}, {3, 3}, {}},
    };
    for (const Case& c : cases) {
        clear_white();
        ASSERT_TRUE(move_to(dc_, c.from).ok());
        ASSERT_EQ(line_to(dc_, c.to), Win32Error::kSuccess);
        EXPECT_EQ(dots_other_than(kWhite), c.dots)
            << "(" << c.from.x << "," << c.from.y << ")-(" << c.to.x << "," << c.to.y << ")";
        // move_to returns the position it replaces, which shows that line_to left it at the end
        // point even though that dot was not painted.
        EXPECT_EQ(move_to(dc_, {}).value(), c.to);
    }
}

TEST_F(LineTest, XorPolylinePaintsEveryInnerVertexOnceAndLeavesOutTheLast) {
    ASSERT_TRUE(set_rop2(dc_, rop2::kXorPen).ok());
    const GdiObject pen = create_pen(pen_style::kSolid, 1, rgb(255, 255, 255)).value();
    const GdiObject old = select_object(dc_, pen).value();
    const Point points[] = {{1, 1}, {4, 1}, {4, 4}, {1, 4}};
    ASSERT_EQ(polyline(dc_, points), Win32Error::kSuccess);
    // XOR with white turns white dots black: a vertex painted twice would be white again.
    const std::vector<Point> expected = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2},
                                         {4, 3}, {2, 4}, {3, 4}, {4, 4}};
    EXPECT_EQ(dots_other_than(kWhite), expected);
    EXPECT_TRUE(select_object(dc_, old).ok());
    EXPECT_EQ(delete_object(pen), Win32Error::kSuccess);
}

TEST_F(LineTest, PolyPolylineDrawsEachPolylineAndChecksItsCounts) {
    const Point points[] = {{0, 0}, {3, 0}, {0, 2}, {0, 5}};
    const std::uint32_t counts[] = {2, 2};
    ASSERT_EQ(poly_polyline(dc_, points, counts), Win32Error::kSuccess);
    const std::vector<Point> expected = {{0, 0}, {1, 0}, {2, 0}, {0, 2}, {0, 3}, {0, 4}};
    EXPECT_EQ(dots_other_than(kWhite), expected);
    // The counts add up to 5 but there are only 4 points.
    const std::uint32_t too_many[] = {2, 3};
    EXPECT_EQ(poly_polyline(dc_, points, too_many), Win32Error::kInvalidParameter);
    // A polyline needs at least two points, so a count of 1 is refused, just as a single-point
    // polyline is below.
    const std::uint32_t too_short[] = {1, 2};
    EXPECT_EQ(poly_polyline(dc_, points, too_short), Win32Error::kInvalidParameter);
    EXPECT_EQ(polyline(dc_, std::span(points, 1)), Win32Error::kInvalidParameter);
    // The x of -16777217 is one past the limit of 1 << 24; the widest-pen test draws with exactly
    // that limit and succeeds.
    const Point far[] = {{-(1 << 24) - 1, 0}, {3, 3}};
    EXPECT_EQ(polyline(dc_, far), Win32Error::kInvalidParameter);
}

TEST_F(LineTest, DottedPenGapsFollowTheBackgroundMode) {
    const GdiObject pen = create_pen(pen_style::kDot, 1, rgb(0, 0, 0)).value();
    const GdiObject old = select_object(dc_, pen).value();
    ASSERT_TRUE(set_background_color(dc_, rgb(255, 0, 0)).ok());
    const Point line[] = {{0, 0}, {12, 0}};
    ASSERT_TRUE(set_background_mode(dc_, kTransparent).ok());
    ASSERT_EQ(polyline(dc_, line), Win32Error::kSuccess);
    // The dotted pen paints 3 dots and skips 3, so x = 0 to 2 are black and x = 3 to 5 keep the
    // white surface.
    const std::uint32_t transparent[] = {kBlack, kBlack, kBlack, kWhite, kWhite, kWhite,
                                         kBlack, kBlack, kBlack, kWhite, kWhite, kWhite};
    for (int x = 0; x < 12; ++x) EXPECT_EQ(pixel(x, 0), transparent[x]) << x;
    // In opaque mode the same line fills its gaps with the background colour, so the white dots
    // turn red while the black ones stay black.
    ASSERT_TRUE(set_background_mode(dc_, kOpaque).ok());
    ASSERT_EQ(polyline(dc_, line), Win32Error::kSuccess);
    for (int x = 0; x < 12; ++x) {
        EXPECT_EQ(pixel(x, 0), transparent[x] == kBlack ? kBlack : 0xFF0000u) << x;
    }
    EXPECT_TRUE(select_object(dc_, old).ok());
    EXPECT_EQ(delete_object(pen), Win32Error::kSuccess);
}

TEST_F(LineTest, DashedPenRunsEighteenOnSixOffAcrossTheFigure) {
    const GdiObject pen = create_pen(pen_style::kDash, 1, rgb(0, 0, 0)).value();
    const GdiObject old = select_object(dc_, pen).value();
    ASSERT_TRUE(set_background_mode(dc_, kTransparent).ok());
    // 10 dots on the first line, then the pattern goes on down the second.
    const Point points[] = {{0, 0}, {10, 0}, {10, 20}};
    ASSERT_EQ(polyline(dc_, points), Win32Error::kSuccess);
    for (int y = 0; y < 20; ++y) {
        // The pattern is not restarted at the vertex. The first line uses positions 0 to 9, so y =
        // 0 to 7 are black (10 to 17), y = 8 to 13 are gaps (18 to 23), and y = 14 starts the next
        // run at position 24.
        const int position = 10 + y;
        EXPECT_EQ(pixel(10, y), position % 24 < 18 ? kBlack : kWhite) << y;
    }
    EXPECT_TRUE(select_object(dc_, old).ok());
    EXPECT_EQ(delete_object(pen), Win32Error::kSuccess);
}

TEST_F(LineTest, WidePenCoversEachDotOnce) {
    ASSERT_TRUE(set_rop2(dc_, rop2::kXorPen).ok());
    const GdiObject pen = create_pen(pen_style::kDash, 3, rgb(255, 255, 255)).value();
    const GdiObject old = select_object(dc_, pen).value();
    const Point points[] = {{5, 5}, {10, 5}, {10, 10}};
    ASSERT_EQ(polyline(dc_, points), Win32Error::kSuccess);
    // Width 3 is solid whatever the style and covers the 3 x 3 dots round each dot of the centre
    // line, ends included; each is black, so none was painted twice.
    std::vector<Point> expected;
    for (int y = 4; y <= 11; ++y) {
        for (int x = 4; x <= 11; ++x) {
            // Rows 4 to 6 are the band around the horizontal line, columns 9 to 11 the band around
            // the vertical one. They share a 3 x 3 corner, which would show as white if each
            // segment were XORed separately.
            if (y <= 6 || x >= 9) expected.push_back({x, y});
        }
    }
    EXPECT_EQ(dots_other_than(kWhite), expected);
    EXPECT_TRUE(select_object(dc_, old).ok());
    EXPECT_EQ(delete_object(pen), Win32Error::kSuccess);
}

TEST_F(LineTest, TheWidestPenDrawsALongLineInTime) {
    const GdiObject pen = create_pen(pen_style::kSolid, 1024, rgb(0, 0, 0)).value();
    const GdiObject old = select_object(dc_, pen).value();
    // Close to x = 0 the line runs at about y = 11, so a pen 1024 dots wide covers the whole 32 x
    // 24 surface and no dot may stay white.
    const Point line[] = {{-3000, 10}, {3000, 12}};
    ASSERT_EQ(polyline(dc_, line), Win32Error::kSuccess);
    EXPECT_TRUE(dots_other_than(kBlack).empty());
    // Both ends lie on the coordinate limit; only acceptance of the call is checked here.
    const Point far_and_wide[] = {{-(1 << 24), 5}, {1 << 24, 6}};
    ASSERT_EQ(polyline(dc_, far_and_wide), Win32Error::kSuccess);
    EXPECT_TRUE(select_object(dc_, old).ok());
    EXPECT_EQ(delete_object(pen), Win32Error::kSuccess);
}

// The parameter is the display depth, so the surface is made in the test body instead of in SetUp.
class XorTest : public DrawTest, public ::testing::WithParamInterface<int> {};

TEST_P(XorTest, DrawingTwiceRestoresEveryDot) {
    make_surface(GetParam(), {40, 30});
    clear_white();
    const GdiObject brush = create_solid_brush(palette_index(3)).value();
    // A filled area and some text give the background several colours, so restoring it means more
    // than getting back to plain white.
    ASSERT_EQ(fill_rect(dc_, {5, 5, 30, 20}, brush), Win32Error::kSuccess);
    ASSERT_EQ(text_out(dc_, {2, 2}, "Xo"), Win32Error::kSuccess);
    const std::vector<std::uint32_t> before = pixels();

    ASSERT_TRUE(set_rop2(dc_, rop2::kXorPen).ok());
    const GdiObject pen = create_pen(pen_style::kSolid, 2, palette_index(9)).value();
    const GdiObject hatch =
        create_hatch_brush(hatch_style::kDiagonalCross, rgb(10, 200, 30)).value();
    const GdiObject old_pen = select_object(dc_, pen).value();
    const GdiObject old_brush = select_object(dc_, hatch).value();
    const Point lines[] = {{0, 0}, {39, 29}, {0, 29}, {20, 3}};
    const Point triangle[] = {{3, 25}, {35, 4}, {30, 28}};
    // An ASSERT inside the lambda leaves only the lambda, so after a failure the test goes on to
    // its comparisons.
    const auto draw = [&] {
        ASSERT_EQ(polyline(dc_, lines), Win32Error::kSuccess);
        ASSERT_EQ(polygon(dc_, triangle), Win32Error::kSuccess);
        ASSERT_EQ(rectangle(dc_, {8, 8, 16, 14}), Win32Error::kSuccess);
    };
    draw();
    // Without this check, drawing nothing at all would also pass the comparison after the second
    // draw.
    EXPECT_NE(pixels(), before);
    draw();
    // XORing the same value twice gives the old dot back, p ^ (p ^ d) = d, and overlaps between
    // the shapes cancel too because order does not matter.
    EXPECT_EQ(pixels(), before);

    // The pen and the hatch brush must be deselected first, since a selected object refuses
    // deletion.
    EXPECT_TRUE(select_object(dc_, old_pen).ok());
    EXPECT_TRUE(select_object(dc_, old_brush).ok());
    for (const GdiObject object : {pen, hatch, brush}) {
        EXPECT_EQ(delete_object(object), Win32Error::kSuccess);
    }
}

// At depth 8 the surface stores palette indices and at 24 it stores colours, so the XOR works on
// different kinds of values.
INSTANTIATE_TEST_SUITE_P(Depths, XorTest, ::testing::Values(8, 24));

}  // namespace
}  // namespace platform
