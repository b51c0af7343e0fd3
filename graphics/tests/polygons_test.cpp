// Tests of the DC polygon and polytriangle routines.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "graphics/dc_polygons.h"
#include "graphics/tests/canvas_device.h"
#include "graphics/tests/triangle_coverage.h"

namespace zt_test {
namespace {

// Checks the canvas against the reference coverage of the strip's triangles (integer vertices):
// every pixel not on an edge is written once by each triangle that covers it.
void expect_coverage(const CanvasDevice& canvas, const std::vector<ZT_Point3D>& strip) {
    EXPECT_EQ(canvas.outside_writes, 0);
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            int inside = 0;
            bool either = false;
            // Every three consecutive points form a triangle, so 6 points give 4. Adding 2 to k,
            // and not subtracting it from the unsigned size, keeps strips of fewer than three
            // points from wrapping round.
            for (std::size_t k = 0; k + 2 < strip.size(); ++k) {
                const Coverage c = triangle_coverage(&strip[k], x, y, 1.0 / 64);
                // Counts the triangles over the pixel, since overlapping triangles of a strip each
                // write it again.
                inside += c == Coverage::inside;
                either |= c == Coverage::either;
            }
            // One triangle with the pixel on its edge makes the total uncertain, so the pixel is
            // skipped. A failed ASSERT leaves only this helper; the calling test goes on.
            if (!either) {
                ASSERT_EQ(canvas.at(x, y).writes, inside) << x << "," << y;
            }
        }
    }
}

// The rendition takes the canvas's address, so the canvas is declared, and thus constructed,
// first. Each test gets a new fixture and starts with zero write counts.
class Polytriangle : public ::testing::Test {
  protected:
    CanvasDevice canvas{96, 160};
    ZT_Rendition rendition{&canvas};
};

TEST_F(Polytriangle, RandomStripsCoverWhatTheReferenceCovers) {
    // The fixed seed repeats the same strips on every run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> x(0, 95), y(0, 159);
    for (int round = 0; round < 40; ++round) {
        // Write counts add up over draws, so each round needs its own canvas to compare with its
        // own strip.
        CanvasDevice fresh(96, 160);
        const ZT_Rendition r(&fresh);
        std::vector<ZT_Point3D> strip;
        for (int i = 0; i < 6; ++i) {
            strip.emplace_back(static_cast<float>(x(random)), static_cast<float>(y(random)), 0.0f);
        }
        ZD_Standard_Draw_DC_Polytriangle(&fresh, &r, static_cast<int>(strip.size()), strip.data());
        expect_coverage(fresh, strip);
    }
}

TEST_F(Polytriangle, RowsAreHalfOpenSoNeighboursMeetWithoutOverlap) {
    // Two triangles meeting along the row y = 20; a flat one draws nothing.
    const std::vector<ZT_Point3D> lower = {{10, 0, 0}, {60, 20, 0}, {0, 20, 0}};
    const std::vector<ZT_Point3D> upper = {{0, 20, 0}, {60, 20, 0}, {30, 90, 0}};
    const ZT_Point3D flat[3] = {{0, 100, 0}, {50, 100, 0}, {80, 100, 0}};
    ZD_Standard_Draw_DC_Polytriangle(&canvas, &rendition, 3, lower.data());
    ZD_Standard_Draw_DC_Polytriangle(&canvas, &rendition, 3, upper.data());
    ZD_Standard_Draw_DC_Polytriangle(&canvas, &rendition, 3, flat);
    // The starting values lie outside the rows looked for, so a triangle that draws nothing fails
    // the checks below.
    int lower_top = -1, upper_bottom = 1000;
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            ASSERT_LE(canvas.at(x, y).writes, 1);
            if (canvas.at(x, y).writes == 0) continue;
            // A row belongs to a triangle from its lowest y up to, but not including, its highest.
            // Row 20 is therefore left out by the lower triangle and drawn by the upper one, and
            // no pixel is written twice.
            if (y < 20) lower_top = std::max(lower_top, y);
            if (y >= 20) upper_bottom = std::min(upper_bottom, y);
        }
    }
    EXPECT_EQ(lower_top, 19);
    EXPECT_EQ(upper_bottom, 20);
    EXPECT_EQ(canvas.at(30, 85).writes, 1);
    EXPECT_EQ(canvas.at(30, 90).writes, 0);  // the apex's row is not drawn
    EXPECT_EQ(canvas.at(30, 100).writes, 0);
}

TEST_F(Polytriangle, TallTrianglesAreDrawnInBatchesAtTheirRows) {
    // Logging with true still lets the images reach the canvas, which the coverage check needs.
    canvas.log<ZT_ACTION_DC_RGB32_IMAGE>(true);
    const std::vector<ZT_Point3D> tall = {{5, 3, 0}, {90, 150, 0}, {2, 140, 0}};
    ZD_Standard_Draw_DC_Polytriangle(&canvas, &rendition, 3, tall.data());
    expect_coverage(canvas, tall);
    const auto images = canvas.calls_of(ZT_ACTION_DC_RGB32_IMAGE);
    ASSERT_FALSE(images.empty());
    EXPECT_EQ(images.front().points[0].y, 4.0f);  // row 3 has no pixel: the apex
    // The highest vertex is at 150, and that row is left out, so the last image sits at 149.
    EXPECT_EQ(images.back().points[0].y, 149.0f);
}

TEST_F(Polytriangle, ColoursPerTriangleByFlagAndDepthBias) {
    // The strip is a square cut along x + y = 40: (5, 5) lies in the first triangle and (35, 35)
    // in the second.
    const ZT_Point3D strip[4] = {{0, 0, 10}, {40, 0, 10}, {0, 40, 10}, {40, 40, 10}};
    const ZT_RGB32 colours[2] = {{200, 0, 0}, {0, 200, 0}};
    // The bias is added to the interpolated depth: 10 + 5 gives the 15 checked below.
    rendition.w_face_rendition()->depth_bias = 5;
    ZD_Standard_Draw_DC_Colorized_Polytriangle(&canvas, &rendition, 4, strip, colours, 0);
    EXPECT_EQ(canvas.at(5, 5).colour, ZT_RGB32(200, 0, 0).word());
    EXPECT_EQ(canvas.at(35, 35).colour, ZT_RGB32(0, 200, 0).word());
    EXPECT_EQ(canvas.at(5, 5).depth, 15.0f);
    // With flag 1 the second triangle takes colours[0] instead of its own colour. The canvas is
    // not cleared, so its pixels now count two writes.
    ZD_Standard_Draw_DC_Colorized_Polytriangle(&canvas, &rendition, 4, strip, colours, 1);
    EXPECT_EQ(canvas.at(35, 35).colour, ZT_RGB32(200, 0, 0).word());
    EXPECT_EQ(canvas.at(35, 35).writes, 2);
}

TEST_F(Polytriangle, NearlyFlatGouraudTrianglesAreDrawnFlat) {
    canvas.log<ZT_ACTION_DC_RGB32_IMAGE>(true);
    const ZT_Point3D triangle[3] = {{0, 0, 0}, {30, 0, 0}, {0, 30, 0}};
    // No channel differs by more than 3 between the vertices, so the triangle is filled with the
    // first vertex's colour, its fourth component 9 included. In the shaded set below blue spans
    // 4, which is enough for interpolation.
    const ZT_RGB32 flat[3] = {{10, 10, 10, 9}, {13, 7, 10}, {10, 10, 12}};
    ZD_Standard_Draw_DC_Gouraud_Polytriangle(&canvas, &rendition, 3, triangle, flat);
    EXPECT_EQ(canvas.at(20, 5).colour, ZT_RGB32(10, 10, 10, 9).word());
    const ZT_RGB32 shaded[3] = {{10, 10, 10}, {13, 7, 10}, {10, 10, 14}};
    ZD_Standard_Draw_DC_Gouraud_Polytriangle(&canvas, &rendition, 3, triangle, shaded);
    EXPECT_EQ(canvas.at(0, 0).colour, ZT_RGB32(10, 10, 10, 255).word());  // opaque
    EXPECT_EQ(canvas.at(0, 28).colour & 255, 14u);                        // blue 10.5 + 28 x 4 / 30
}

TEST_F(Polytriangle, GouraudChannelsGoldenValues) {
    // A right triangle; red runs along x from 0 to 255 over 8 columns.
    const ZT_Point3D triangle[3] = {{0, 0, 0}, {8, 0, 0}, {0, 8, 0}};
    const ZT_RGB32 colours[3] = {{0, 0, 0}, {255, 0, 0}, {0, 0, 0}};
    ZD_Standard_Draw_DC_Gouraud_Polytriangle(&canvas, &rendition, 3, triangle, colours);
    // Row 0: the edges carry red 0.5 and 255.5; across 8 pixels red 0 + k x 31.875.
    const unsigned row0[8] = {0, 32, 64, 96, 128, 159, 191, 223};
    // The starting half makes truncation round to nearest: pixel 4 has 0.5 + 127.5 = 128, pixel 5
    // has 0.5 + 159.375 = 159.875 and so 159. Red is in bits 16 to 23 of the word.
    for (int x = 0; x < 8; ++x) EXPECT_EQ(canvas.at(x, 0).colour >> 16 & 255, row0[x]) << x;
    // Row 4: 4 pixels from red 0 to the short edge's red 128 (255.5 - 4 x 31.875).
    const unsigned row4[4] = {0, 32, 64, 96};
    // The row is half as long and its red range half as wide, so the step per pixel, and with it
    // the first four values, equal those of row 0.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(canvas.at(x, 4).colour >> 16 & 255, row4[x]) << x;
}

// ---- Polygons --------------------------------------------------------------------------------

TEST_F(Polytriangle, PolygonsAreCutIntoTrianglesDrawnThroughEntry26) {
    canvas.log<ZT_ACTION_DC_POLYTRIANGLE>(true);
    const ZT_Point3D two[2] = {{0, 0, 0}, {5, 5, 0}};
    // Two points enclose no area, so no triangle may reach the logged entry.
    ZD_Standard_Draw_DC_Polygon(&canvas, &rendition, 2, two);
    EXPECT_TRUE(canvas.calls.empty());
    const ZT_Point3D three[3] = {{0, 0, 0}, {9, 0, 0}, {0, 9, 0}};
    ZD_Standard_Draw_DC_Polygon(&canvas, &rendition, 3, three);
    ASSERT_EQ(canvas.calls.size(), 1u);
    EXPECT_EQ(canvas.calls[0].points[1].x, 9.0f);

    // A comb of 20 points (beyond the local face list), no three on a line: 18 triangles, no
    // overlap.
    CanvasDevice comb(96, 96);
    comb.log<ZT_ACTION_DC_COLORIZED_POLYTRIANGLE>(true);
    const ZT_Rendition r(&comb);
    std::vector<ZT_Point3D> points = {{0, 0, 0}, {90, 0, 0}};
    // Each tooth adds a peak at y 90 and the notch to its left, from right to left: tooth 0 gives
    // (90, 90) and (85, 40), tooth 8 gives (10, 90) and (5, 56). With the two base corners that
    // makes 20 points.
    for (int tooth = 0; tooth < 9; ++tooth) {
        const float x = 90.0f - 10.0f * static_cast<float>(tooth);
        points.emplace_back(x, 90.0f, 0.0f);
        points.emplace_back(x - 5.0f, 40.0f + 2.0f * static_cast<float>(tooth), 0.0f);
    }
    const ZT_RGB32 colour(1, 2, 3);
    ZD_Standard_Draw_DC_Colorized_Polygon(&comb, &r, static_cast<int>(points.size()), points.data(),
                                          &colour);
    // Cutting a simple polygon of n points takes n - 2 triangles, here 20 - 2, each passed on in a
    // call of its own.
    EXPECT_EQ(comb.calls.size(), 18u);
    for (const EntryCall& call : comb.calls) EXPECT_EQ(call.values.back(), 0.0);  // flag 0
    // The triangles share edges inside the comb; a pixel on such an edge must go to one of them
    // only.
    for (const CanvasPixel& p : comb.pixels) ASSERT_LE(p.writes, 1);
    EXPECT_EQ(comb.at(79, 60).writes, 1);  // inside the tooth of peak 80
    EXPECT_EQ(comb.at(85, 60).writes, 0);  // in the notch down to (85, 40)
    EXPECT_EQ(comb.at(45, 20).writes, 1);  // in the back
}

}  // namespace
}  // namespace zt_test
