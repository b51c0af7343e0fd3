// Tests of the standard DC polyline routines: thin, dashed and wide lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/dc_polylines.h"
#include "graphics/tests/canvas_device.h"

namespace zt_test {
namespace {

std::string text(const ZT_Point3D& p) {
    return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
}

// "x,y-x,y" of each logged two-point call.
std::vector<std::string> pieces(const std::vector<EntryCall>& calls) {
    std::vector<std::string> result;
    for (const EntryCall& call : calls)
        result.push_back(text(call.points[0]) + "-" + text(call.points[1]));
    return result;
}

// "x,y" for every pixel of the rectangle, row by row from the bottom.
std::vector<std::string> block(int left, int right, int bottom, int top) {
    std::vector<std::string> pixels;
    for (int y = bottom; y <= top; ++y) {
        for (int x = left; x <= right; ++x)
            pixels.push_back(std::to_string(x) + "," + std::to_string(y));
    }
    return pixels;
}

class Polyline : public ::testing::Test {
  protected:
    ZT_Line_Rendition& line() { return *rendition.w_line_rendition(); }

    CanvasDevice canvas{64, 48};
    ZT_Rendition rendition{&canvas};
};

TEST_F(Polyline, DashesRunOnAcrossCorners) {
    struct Case {
        std::vector<ZT_Point3D> points;
        std::vector<std::string> dashes;
    };
    const Case cases[] = {
        {{{0, 0, 0}, {40, 0, 0}}, {"0,0-8,0", "16,0-24,0", "32,0-40,0"}},
        {{{0, 0, 0}, {5, 0, 0}, {5, 20, 0}}, {"0,0-5,0", "5,0-5,3", "5,11-5,19"}},
        {{{0, 0, 0}, {3, 0, 0}, {3, 0, 0}, {3, 4, 0}, {9, 4, 0}},
         {"0,0-3,0", "3,0-3,4", "3,4-4,4"}},
    };
    for (const Case& c : cases) {
        CanvasDevice fresh(64, 48);
        ZT_Rendition r(&fresh);
        r.w_line_rendition()->pattern = 1;
        fresh.log<ZT_ACTION_DC_POLYLINE>(false);
        ZD_Standard_Draw_DC_Polyline(&fresh, &r, static_cast<int>(c.points.size()),
                                     c.points.data());
        EXPECT_EQ(pieces(fresh.calls), c.dashes);
    }
    // The pixels of the corner case: the end of each dash is left out.
    line().pattern = 1;
    const ZT_Point3D corner[3] = {{0, 0, 0}, {5, 0, 0}, {5, 20, 0}};
    ZD_Standard_Draw_DC_Polyline(&canvas, &rendition, 3, corner);
    std::vector<std::string> expected = block(0, 4, 0, 0);
    for (int y = 0; y < 20; ++y) {
        if (y < 3 || (y >= 11 && y < 19)) expected.push_back("5," + std::to_string(y));
    }
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> covered = canvas.covered();
    std::sort(covered.begin(), covered.end());
    EXPECT_EQ(covered, expected);
}

TEST_F(Polyline, DashColours) {
    line().pattern = 1;
    canvas.log<ZT_ACTION_DC_COLORIZED_POLYLINE>(false);
    canvas.log<ZT_ACTION_DC_GOURAUD_POLYLINE>(false);
    const ZT_Point3D points[3] = {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}};
    const ZT_RGB32 colours[3] = {{0, 0, 0, 7}, {200, 0, 0, 9}, {0, 100, 0}};
    ZD_Standard_Draw_DC_Colorized_Polyline(&canvas, &rendition, 3, points, colours, 0);
    const auto colorized = canvas.calls_of(ZT_ACTION_DC_COLORIZED_POLYLINE);
    ASSERT_EQ(colorized.size(), 4u);  // 0-8, 16-20 | 20,0-20,4, 20,12-20,20
    EXPECT_EQ(colorized[0].colours[0], colours[0]);
    EXPECT_EQ(colorized[2].colours[0], colours[1]);  // the second segment's colour
    for (const EntryCall& call : colorized) EXPECT_EQ(call.values.back(), -1.0);

    ZD_Standard_Draw_DC_Gouraud_Polyline(&canvas, &rendition, 3, points, colours);
    const auto gouraud = canvas.calls_of(ZT_ACTION_DC_GOURAUD_POLYLINE);
    ASSERT_EQ(gouraud.size(), 4u);
    EXPECT_EQ(gouraud[0].colours[1], ZT_RGB32(80, 0, 0, 7));    // trunc(200 x 8 / 20)
    EXPECT_EQ(gouraud[1].colours[1], ZT_RGB32(200, 0, 0, 9));   // ends at b: b whole
    EXPECT_EQ(gouraud[2].colours[1], ZT_RGB32(160, 20, 0, 9));  // at 4 of 20 on the second
}

// Each segment leaves out its upper end, so the segments of a polyline rising through its
// corners meet without overlap.
TEST_F(Polyline, ThinSolidSegmentsMeetWithoutOverlap) {
    const ZT_Point3D rising[4] = {{2, 2, 0}, {30, 9, 0}, {12, 40, 0}, {50, 46, 0}};
    ZD_Standard_Draw_DC_Polyline(&canvas, &rendition, 4, rising);
    for (const CanvasPixel& p : canvas.pixels) ASSERT_LE(p.writes, 1);
    EXPECT_EQ(canvas.at(2, 2).writes, 1);
    EXPECT_EQ(canvas.at(30, 9).writes, 1);
    EXPECT_EQ(canvas.at(12, 40).writes, 1);
    EXPECT_EQ(canvas.at(50, 46).writes, 0);
}

TEST_F(Polyline, WideEndsFlushOrSquare) {
    const ZT_Point3D points[2] = {{10, 10, 0}, {30, 10, 0}};
    line().weight = 4;
    ZD_Standard_Draw_DC_Polyline(&canvas, &rendition, 2, points);
    EXPECT_EQ(canvas.covered(), block(10, 29, 8, 11));

    CanvasDevice square(64, 48);
    ZT_Rendition r(&square);
    r.w_line_rendition()->weight = 4;
    r.w_line_rendition()->cap = 1;
    ZD_Standard_Draw_DC_Polyline(&square, &r, 2, points);
    EXPECT_EQ(square.covered(), block(8, 31, 8, 11));
}

// The point counts of the polygons a wide line is made of, in drawing order.
std::vector<int> polygon_sizes(const CanvasDevice& canvas, int entry) {
    std::vector<int> sizes;
    for (const EntryCall& call : canvas.calls_of(entry))
        sizes.push_back(static_cast<int>(call.points.size()));
    return sizes;
}

TEST_F(Polyline, WideJoinsAndCaps) {
    struct Case {
        int weight, cap, join;
        std::vector<ZT_Point3D> points;
        std::vector<int> polygons;
    };
    const Case cases[] = {
        // A closed square: four quadrilaterals and four mitre joins, no caps.
        {6,
         1,
         0,
         {{10, 10, 0}, {40, 10, 0}, {40, 40, 0}, {10, 40, 0}, {10, 10, 0}},
         {4, 4, 4, 4, 4, 4, 4, 4}},
        // A turn of more than 170 degrees is bevelled; a bevel has no tip.
        {6, 0, 0, {{0, 0, 0}, {30, 0, 0}, {0, 1, 0}}, {4, 3, 4}},
        {6, 0, 1, {{0, 0, 0}, {30, 0, 0}, {30, 30, 0}}, {4, 3, 4}},
        // Round caps of n segments: max(4, trunc(weight / 4)).
        {10, 2, 1, {{10, 10, 0}, {40, 10, 0}}, {5, 4, 5}},
        {20, 2, 1, {{10, 10, 0}, {40, 10, 0}}, {6, 4, 6}},
        // A round join of a right angle: max(trunc(90 h / 360), 2) = 2 points: one in between.
        {6, 0, 2, {{0, 0, 0}, {30, 0, 0}, {30, 30, 0}}, {4, 4, 4}},
        // A segment whose ends coincide draws nothing and makes no join.
        {6, 0, 0, {{0, 0, 0}, {20, 0, 0}, {20, 0, 0}, {20, 20, 0}}, {4, 4}},
    };
    for (const Case& c : cases) {
        CanvasDevice fresh(64, 48);
        ZT_Rendition r(&fresh);
        r.w_line_rendition()->weight = c.weight;
        r.w_line_rendition()->cap = c.cap;
        r.w_line_rendition()->join = c.join;
        fresh.log<ZT_ACTION_DC_POLYGON>(false);
        ZD_Standard_Draw_DC_Polyline(&fresh, &r, static_cast<int>(c.points.size()),
                                     c.points.data());
        EXPECT_EQ(polygon_sizes(fresh, ZT_ACTION_DC_POLYGON), c.polygons)
            << c.weight << " " << c.cap << " " << c.join;
    }
}

TEST_F(Polyline, WideLinesFillInTheLineColourOrTheSegmentColours) {
    line().weight = 4;
    rendition.set_line_color(ZT_RGB32(9, 8, 7));
    const ZT_Point3D points[3] = {{5, 5, 0}, {40, 5, 0}, {40, 40, 0}};
    ZD_Standard_Draw_DC_Polyline(&canvas, &rendition, 3, points);
    EXPECT_EQ(canvas.at(20, 5).colour, ZT_RGB32(9, 8, 7).word());

    canvas.log<ZT_ACTION_DC_COLORIZED_POLYGON>(false);
    line().cap = 2;
    const ZT_RGB32 colours[3] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    ZD_Standard_Draw_DC_Colorized_Polyline(&canvas, &rendition, 3, points, colours, 0);
    std::vector<int> reds;
    for (const EntryCall& call : canvas.calls) reds.push_back(call.colours[0].red);
    // Start cap, segment 0, join, segment 1, end cap in colour count - 1.
    EXPECT_EQ(reds, (std::vector<int>{1, 1, 1, 2, 3}));
}

TEST_F(Polyline, WideGouraudLinesAreTrianglePairsWithoutSquareCaps) {
    line().weight = 4;
    line().cap = 1;
    canvas.log<ZT_ACTION_DC_GOURAUD_POLYTRIANGLE>(false);
    canvas.log<ZT_ACTION_DC_COLORIZED_POLYGON>(false);
    const ZT_Point3D points[3] = {{5, 5, 0}, {40, 5, 0}, {40, 40, 0}};
    const ZT_RGB32 colours[3] = {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}};
    ZD_Standard_Draw_DC_Gouraud_Polyline(&canvas, &rendition, 3, points, colours);
    const auto triangles = canvas.calls_of(ZT_ACTION_DC_GOURAUD_POLYTRIANGLE);
    ASSERT_EQ(triangles.size(), 4u);
    EXPECT_EQ(triangles[0].colours, (std::vector<ZT_RGB32>{colours[0], colours[0], colours[1]}));
    EXPECT_EQ(triangles[1].colours, (std::vector<ZT_RGB32>{colours[0], colours[1], colours[1]}));
    EXPECT_EQ(triangles[0].points[0].x, 5.0f);  // not lengthened
    EXPECT_TRUE(canvas.calls_of(ZT_ACTION_DC_COLORIZED_POLYGON).empty());

    // Round caps only at the end, in the last colour.
    canvas.calls.clear();
    line().cap = 2;
    ZD_Standard_Draw_DC_Gouraud_Polyline(&canvas, &rendition, 3, points, colours);
    const auto caps = canvas.calls_of(ZT_ACTION_DC_COLORIZED_POLYGON);
    ASSERT_EQ(caps.size(), 1u);
    EXPECT_EQ(caps[0].colours[0], colours[2]);
}

}  // namespace
}  // namespace zt_test
