// Tests of the standard DC dot, rectangle, arc, ellipse and polymarker routines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "graphics/dc_figures.h"
#include "graphics/tests/canvas_device.h"

namespace zt_test {
namespace {

// GoogleTest builds a new fixture for each TEST_F, so pixels, logging switches and recorded calls
// never carry over from one test to the next.
class Figures : public ::testing::Test {
  protected:
    // Must stay declared before the rendition, which takes its address: members are built in order
    // of declaration and destroyed in reverse.
    CanvasDevice canvas{64, 48};
    ZT_Rendition rendition{&canvas};
};

TEST_F(Figures, DotLightsTheRoundedPixel) {
    // The fractions fall on either side of a half, so cutting them off would give 10,20 instead of
    // 10,21.
    const ZT_Point3D p(10.4f, 20.6f, 0);
    ZD_Standard_Draw_DC_Dot(&canvas, &rendition, &p);
    EXPECT_EQ(canvas.covered(), std::vector<std::string>{"10,21"});
    const ZT_RGB32 colour(5, 6, 7);
    const ZT_Point3D q(3, 4, 0);
    ZD_Standard_Draw_DC_Colorized_Dot(&canvas, &rendition, &q, &colour);
    EXPECT_EQ(canvas.at(3, 4).colour, colour.word());
}

TEST_F(Figures, RectangleCoversRightAndTopExclusiveAtTheLargestDepth) {
    // The bounds are left, right, bottom, top: columns 0 to 3 times rows 0 to 2 make the 12
    // pixels, and column 4 stays untouched.
    ZD_Standard_Draw_DC_Rectangle(&canvas, &rendition, 0, 4, 0, 3);
    EXPECT_EQ(canvas.covered().size(), 12u);
    EXPECT_EQ(canvas.at(3, 2).writes, 1);
    EXPECT_EQ(canvas.at(4, 2).writes, 0);
    EXPECT_EQ(canvas.at(0, 0).depth, 65535.0f);  // buffer depth 16
}

TEST_F(Figures, ArcPoints) {
    // With false a call is recorded but goes no further, so these tests see the points handed over
    // and not pixels; true records it and still draws.
    canvas.log<ZT_ACTION_DC_POLYLINE>(false);
    canvas.log<ZT_ACTION_DC_DOT>(false);
    const ZT_Point3D c(32, 24, 5);
    const ZT_Point3D r16(16, 16, 0), r1(1, 0.5f, 0), big(2000, 300, 0);
    ZD_Standard_Draw_DC_Elliptical_Arc(&canvas, &rendition, &c, &r1, 0, 360);
    ZD_Standard_Draw_DC_Elliptical_Arc(&canvas, &rendition, &c, &r16, 0, 360);
    ZD_Standard_Draw_DC_Elliptical_Arc(&canvas, &rendition, &c, &r16, 0, 90);
    ZD_Standard_Draw_DC_Elliptical_Arc(&canvas, &rendition, &c, &big, 0, 360);
    ASSERT_EQ(canvas.calls.size(), 4u);
    EXPECT_EQ(canvas.calls[0].entry, ZT_ACTION_DC_DOT);  // larger radius 1
    EXPECT_EQ(canvas.calls[0].points[0].x, 32.0f);
    // 4 sqrt(16) = 16 steps for the full turn.
    EXPECT_EQ(canvas.calls[1].points.size(), 17u);  // N = 16, and the end point
    const auto& quarter = canvas.calls[2].points;
    // A quarter turn takes 4 of the 16 steps, hence 5 points 22.5 degrees apart. ASSERT stops the
    // test here, since the loop below indexes all five.
    ASSERT_EQ(quarter.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const double a = i * 22.5 * M_PI / 180.0;
        EXPECT_NEAR(quarter[i].x, 32 + 16 * std::cos(a), 1e-3) << i;
        EXPECT_NEAR(quarter[i].y, 24 + 16 * std::sin(a), 1e-3) << i;
        EXPECT_EQ(quarter[i].z, 5.0f);
    }
    // Radius 2000: N = trunc(4 sqrt(2000)) = 178, beyond the 128 points of a fixed array.
    EXPECT_EQ(canvas.calls[3].points.size(), 179u);
    // The last point comes back to angle 0, at 32 + 2000. The tolerance is wider than above
    // because float error grows with the radius.
    EXPECT_NEAR(canvas.calls[3].points[178].x, 2032.0f, 1e-2);
}

TEST_F(Figures, EllipsesAreClosedOrPieSlices) {
    canvas.log<ZT_ACTION_DC_POLYGON>(false);
    const ZT_Point3D c(32, 24, 0), r16(16, 16, 0), huge(20000, 10, 0);
    // A start of negative zero must still count as a full turn: a pie slice would add the centre
    // and give 18 points.
    ZD_Standard_Draw_DC_Ellipse(&canvas, &rendition, &c, &r16, -0.0f, 360);
    ZD_Standard_Draw_DC_Ellipse(&canvas, &rendition, &c, &r16, 0, 180);
    ZD_Standard_Draw_DC_Ellipse(&canvas, &rendition, &c, &huge, 0, 360);
    ASSERT_EQ(canvas.calls.size(), 3u);
    EXPECT_EQ(canvas.calls[0].points.size(), 17u);
    EXPECT_EQ(canvas.calls[1].points.size(), 10u);  // k = 8, the end and the centre
    EXPECT_EQ(canvas.calls[1].points.back().x, 32.0f);
    // 4 sqrt(20000) is 565.7, cut to 565 steps, plus the end point.
    EXPECT_EQ(canvas.calls[2].points.size(), 566u);  // beyond the 400 points of a fixed array

    // Drawn through to the pixels: a half disc lies above the centre row.
    CanvasDevice fresh(64, 48);
    // The fixture's canvas now stops polygons at the log, so pixels need a canvas without logging.
    const ZT_Rendition r(&fresh);
    ZD_Standard_Draw_DC_Ellipse(&fresh, &r, &c, &r16, 0, 180);
    EXPECT_EQ(fresh.at(32, 30).writes, 1);
    EXPECT_EQ(fresh.at(32, 20).writes, 0);
}

// The entries a marker is drawn through and the point count of each line or polygon:
// "35 39" is a circle and a dot, "23:5" an outline of 5 points.
std::string marker_calls(int symbol, int size) {
    CanvasDevice canvas(64, 48);
    ZT_Rendition rendition(&canvas);
    rendition.w_marker_rendition()->symbol = symbol;
    rendition.w_marker_rendition()->size = size;
    // Ellipses and arcs are stopped at their own entry too; otherwise a circle would show up as
    // the line or polygon it is broken into.
    for (auto log :
         {&CanvasDevice::log<ZT_ACTION_DC_POLYLINE>, &CanvasDevice::log<ZT_ACTION_DC_POLYGON>,
          &CanvasDevice::log<ZT_ACTION_DC_ELLIPSE>, &CanvasDevice::log<ZT_ACTION_DC_ELLIPTICAL_ARC>,
          &CanvasDevice::log<ZT_ACTION_DC_DOT>}) {
        (canvas.*log)(false);
    }
    // The count passed below is 1, so the second point must be ignored; drawing it would double
    // every expected string.
    const ZT_Point3D points[2] = {{20, 20, 0}, {40, 20, 0}};
    ZD_Standard_Draw_DC_Polymarker(&canvas, &rendition, 1, points);
    std::string text;
    for (const EntryCall& call : canvas.calls) {
        if (!text.empty()) text += ' ';
        text += std::to_string(call.entry);
        if (call.entry == ZT_ACTION_DC_POLYLINE || call.entry == ZT_ACTION_DC_POLYGON) {
            text += ':' + std::to_string(call.points.size());
        }
    }
    return text;
}

TEST(Marker, SymbolTable) {
    // Indexed by symbol. An outline repeats its first corner and a filled polygon does not, so a
    // triangle is "23:4" or "31:3" and a square "23:5" or "31:4".
    const char* const expected[38] = {
        "39",   "23:2 23:2", "23:2 23:2",      "23:2 23:2 23:2",                 // 0-3
        "35",   "35 39",     "35 23:2 23:2",   "35 23:2 23:2",   "35 35", "33",  // 4-9
        "23:5", "23:5 39",   "23:5 23:2 23:2", "31:4",                           // squares
        "23:5", "23:5 39",   "23:5 23:2 23:2", "31:4",                           // diamonds
        "23:4", "23:4 39",   "31:3",           "23:4",           "31:3",         // up
        "23:4", "23:4 39",   "31:3",           "23:4",           "31:3",         // down
        "23:4", "23:4 39",   "31:3",           "23:4",           "31:3",         // left
        "23:4", "23:4 39",   "31:3",           "23:4",           "31:3",         // right
    };
    for (int symbol = 0; symbol < 38; ++symbol) {
        EXPECT_EQ(marker_calls(symbol, 10), expected[symbol]) << symbol;
    }
    EXPECT_EQ(marker_calls(9, 4), "33 35");  // a small disc with its outline
    // 38 is one past the last symbol and draws nothing, yet at size 1 it still gives a dot.
    EXPECT_EQ(marker_calls(38, 10), "");
    EXPECT_EQ(marker_calls(38, 1), "39");  // size 1: a dot whatever the symbol
}

TEST(Marker, ShapesLieRoundThePixelCentreInTheMarkerColour) {
    CanvasDevice canvas(64, 48);
    ZT_Rendition rendition(&canvas);
    // Differs from the marker colour, so the pixel check at the end fails if the outline is drawn
    // in the line colour.
    rendition.set_line_color(ZT_RGB32(1, 1, 1));
    rendition.set_marker_color(ZT_RGB32(200, 100, 50));
    rendition.w_marker_rendition()->symbol = 21;  // apex at the point, base 1.5 s below
    rendition.w_marker_rendition()->size = 10;
    // Recorded and drawn, as both the points and a pixel are checked.
    canvas.log<ZT_ACTION_DC_POLYLINE>(true);
    const ZT_Point3D p(30, 40, 3);
    ZD_Standard_Draw_DC_Polymarker(&canvas, &rendition, 1, &p);
    const std::vector<ZT_Point3D> outline = canvas.calls_of(ZT_ACTION_DC_POLYLINE).at(0).points;
    EXPECT_EQ(outline[0].x, 30.5f);
    EXPECT_EQ(outline[0].y, 40.5f);
    // Half the base is 10 sqrt(3) / 2 = 8.66 and the height 1.5 * 10 = 15, which puts the base at
    // y 25.5; the pixel checked below is in row 26.
    EXPECT_NEAR(outline[1].x, 30.5f - 8.66f, 1e-4);
    EXPECT_NEAR(outline[1].y, 40.5f - 15.0f, 1e-4);
    EXPECT_EQ(outline[3].x, outline[0].x);                               // closed
    EXPECT_EQ(canvas.at(30, 26).colour, ZT_RGB32(200, 100, 50).word());  // on the base
}

}  // namespace
}  // namespace zt_test
