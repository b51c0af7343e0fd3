// Tests of the span rasterisers, the span lines and the clip functions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "graphics/clipping.h"
#include "graphics/spans.h"
#include "graphics/tests/canvas_device.h"

namespace zt_test {
namespace {

// "x,y" for columns x0 to x1 of row y.
std::vector<std::string> run(int y, int x0, int x1) {
    // Both columns are inclusive. The result must match covered() in format and order, so tests
    // list their rows from the lowest y up.
    std::vector<std::string> pixels;
    for (int x = x0; x <= x1; ++x) pixels.push_back(std::to_string(x) + "," + std::to_string(y));
    return pixels;
}

std::vector<std::string> joined(std::vector<std::vector<std::string>> runs) {
    std::vector<std::string> all;
    for (auto& r : runs) all.insert(all.end(), r.begin(), r.end());
    return all;
}

ZT_Span span(int left, int right) {
    ZT_Span s{};
    // Edges are 16.16 fixed point, 65536 being one pixel. The right edge is exclusive: span(0, 4)
    // covers columns 0 to 3 and span(5, 5) covers none. The fields not set here start at zero.
    s.left.x = left * 65536;
    s.right.x = right * 65536;
    return s;
}

// ---- Span lines ------------------------------------------------------------------------------

TEST(SpanLine, GoldenPixels) {
    struct Case {
        ZT_Point3D a, b;
        std::vector<std::string> pixels;
    };
    // Ends are rounded to whole pixels and the upper or right end is left out, whichever order
    // they are given in. From (0, 0) to (10, 2) that makes ten columns over two rows, five to a
    // row. From 2.5 to 5.5 at y 1.5 the rounded ends are 2 and 6 in row 2, hence columns 2 to 5.
    // Two equal ends draw nothing.
    const Case cases[] = {
        {{0, 0, 0}, {10, 2, 0}, joined({run(0, 0, 4), run(1, 5, 9)})},
        {{10, 2, 0}, {0, 0, 0}, joined({run(0, 0, 4), run(1, 5, 9)})},
        {{10, 5, 0}, {20, 5, 0}, run(5, 10, 19)},
        {{20, 5, 0}, {10, 5, 0}, run(5, 10, 19)},
        {{3, 0, 0}, {3, 4, 0}, joined({run(0, 3, 3), run(1, 3, 3), run(2, 3, 3), run(3, 3, 3)})},
        {{4, 4, 0}, {4, 4, 0}, {}},
        {{10.4f, 20.6f, 0}, {11.4f, 20.6f, 0}, run(21, 10, 10)},  // a dot
        {{2.5f, 1.5f, 0}, {5.5f, 1.5f, 0}, run(2, 2, 5)},         // halves to even
    };
    for (const Case& c : cases) {
        CanvasDevice canvas(32, 32);
        const ZT_Rendition rendition(&canvas);
        const ZT_Point3D ends[2] = {c.a, c.b};
        ZD_Span_DC_Line(&canvas, &rendition, ends);
        EXPECT_EQ(canvas.covered(), c.pixels)
            << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y << "\n"
            << picture(canvas);
    }
}

TEST(SpanLine, DepthWalksByErrorTermAndColoursFollowTheLine) {
    CanvasDevice canvas(8, 8);
    ZT_Rendition rendition(&canvas);
    const ZT_Point3D ends[2] = {{0, 0, 0}, {0, 4, 3}};
    ZD_Span_DC_Line(&canvas, &rendition, ends);
    // Depth rises by 3 over 4 rows, which is 0.75 a row. The exact values 0, 0.75, 1.5 and 2.25
    // are rounded to whole steps, giving 0, 1, 2, 2.
    EXPECT_EQ(canvas.at(0, 0).depth, 0.0f);
    EXPECT_EQ(canvas.at(0, 1).depth, 1.0f);
    EXPECT_EQ(canvas.at(0, 2).depth, 2.0f);
    EXPECT_EQ(canvas.at(0, 3).depth, 2.0f);

    const ZT_Point3D flat[2] = {{0, 6, 0}, {4, 6, 0}};
    const ZT_RGB32 colours[2] = {{0, 0, 0}, {255, 0, 0}};
    ZD_Span_DC_Gouraud_Line(&canvas, &rendition, flat, colours);
    // Ends swapped (equal y): one span from x 0 (red 0) to x 4 (red 255).
    const unsigned reds[4] = {0, 64, 128, 191};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(canvas.at(x, 6).colour >> 16 & 255, reds[x]) << x;
}

TEST(SpanLine, PatternedOrWideRenditionsGoThroughThePolylineRoutine) {
    CanvasDevice canvas(64, 16);
    ZT_Rendition rendition(&canvas);
    rendition.w_line_rendition()->pattern = 1;
    const ZT_Point3D ends[2] = {{0, 5, 0}, {40, 5, 0}};
    ZD_Span_DC_Line(&canvas, &rendition, ends);
    // The pattern draws 8 pixels and skips 8, so the 40 pixels from 0 to 39 hold three dashes and
    // two gaps.
    EXPECT_EQ(canvas.covered(), joined({run(5, 0, 7), run(5, 16, 23), run(5, 32, 39)}));
}

// ---- Rasterisers -----------------------------------------------------------------------------

TEST(SpanRasterizer, GouraudChannelsStepFromTheLeftEdgeToTheRight) {
    CanvasDevice canvas(8, 4);
    const ZT_Rendition rendition(&canvas);
    ZT_Span_Rendition span_rendition;
    ZT_Shading_Parameters shading;
    shading.opacity = 0.5f;
    span_rendition.shading = &shading;
    ZT_Span s = span(0, 4);
    s.left.red = 0;
    s.right.red = 255 * 65536;
    s.left.green = s.right.green = 7 * 65536 + 40000;  // integer parts are used
    ZD_Rasterize_DC_Spans_C24_G(&canvas, &rendition, &span_rendition, &s, 1, 2);
    // Green is cut to 7 at both ends before the stepping adds its half for rounding; otherwise
    // 7.61 would come out as 8. The opacity of 0.5 gives an alpha of 127, as 127.5 is cut off.
    const int reds[4] = {0, 64, 128, 191};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(canvas.at(x, 2).colour, ZT_RGB32(reds[x], 7, 0, 127).word()) << x;
    }
}

TEST(SpanRasterizer, EmptySpanKeepsItsRowAndFlatSpansTakeTheColour) {
    CanvasDevice canvas(8, 4);
    const ZT_Rendition rendition(&canvas);
    ZT_Span_Rendition span_rendition;
    span_rendition.color.color = ZT_RGB32(1, 2, 3, 4);
    span_rendition.color.index = 0x1FE;
    // Rows are counted from 1 by position in the array, so the empty first span uses up row 1 and
    // the second is drawn in row 2.
    const ZT_Span spans[2] = {span(5, 5), span(0, 3)};
    ZD_Rasterize_DC_Spans_C24_C(&canvas, &rendition, &span_rendition, spans, 2, 1);
    EXPECT_EQ(canvas.covered(), run(2, 0, 2));
    EXPECT_EQ(canvas.at(0, 2).colour, ZT_RGB32(1, 2, 3, 4).word());

    ZD_Rasterize_DC_Spans_C08_U(&canvas, &rendition, &span_rendition, spans + 1, 1, 3);
    EXPECT_EQ(canvas.at(2, 3).colour, 0xFEu);  // the low byte of the index
}

// Wider than the 2048-pixel row buffer: drawn whole in pieces, channels and depth running on.
TEST(SpanRasterizer, SpansWiderThanTheRowBufferAreDrawnWhole) {
    constexpr int kWidth = 5000;
    CanvasDevice canvas(kWidth, 1);
    canvas.log<ZT_ACTION_DC_RGB32_IMAGE>(true);
    const ZT_Rendition rendition(&canvas);
    ZT_Span_Rendition span_rendition;
    ZT_Span s = span(0, kWidth);
    s.right.red = 255 * 65536;
    s.left.z = 0;
    // Depth equals the column here: it runs from 0 at column 0 to 4999 at the last column, a slope
    // of exactly 1. A piece that starts at 2048 must therefore carry depth 2048.
    s.right.z = kWidth - 1;
    ZD_Rasterize_DC_Spans_C24_G(&canvas, &rendition, &span_rendition, &s, 1, 0);
    // The step is 16711680 / 5000 cut to 3342, and 32768 is the half that rounds. At the last
    // column (32768 + 4999 * 3342) >> 16 is 255. The sum runs on from column 0 across the pieces,
    // so a restart within the row would show.
    const long long step = 255LL * 65536 / kWidth;
    for (int x = 0; x < kWidth; ++x) {
        ASSERT_EQ(canvas.at(x, 0).writes, 1) << x;
        ASSERT_EQ(canvas.at(x, 0).colour >> 16 & 255, (32768 + x * step) >> 16) << x;
    }
    const auto images = canvas.calls_of(ZT_ACTION_DC_RGB32_IMAGE);
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[1].points[0].x, 2048.0f);
    EXPECT_EQ(images[1].points[0].z, 2048.0f);  // depth interpolated at the piece's ends
    EXPECT_EQ(images[2].points[1].x, kWidth - 1.0f);
    EXPECT_EQ(canvas.outside_writes, 0);
}

// ---- Clipping --------------------------------------------------------------------------------

TEST(Clip, ResultsAndOutcodes) {
    CanvasDevice canvas(100, 50);  // hard clip {0, 99, 0, 49}
    const ZT_Rendition rendition(&canvas);
    const ZT_Float_Rectangle none{0, 0, 0, 0};
    const float nan = std::nanf("");
    struct Case {
        std::vector<ZT_Point3D> points;
        int result;
        std::vector<short> codes;
    };
    // Codes add 1 for left, 2 for above, 4 for right and 8 for below, so (-1, -1) gives 9. The
    // result is the number of points inside before the first one outside. If the first point is
    // outside, it is 0 when the points share an outside side and nothing can be visible, and -1
    // when they do not, as with 1 and 4. NaN is coded as left and below, which rejects it.
    const Case cases[] = {
        {{{-5, 10, 0}, {-1, 20, 0}, {-9, 0, 0}}, 0, {1, 1, 1}},
        {{{-5, 10, 0}, {120, 20, 0}}, -1, {1, 4}},
        {{{5, 10, 0}, {50, 20, 0}, {50, 60, 0}}, 2, {0, 0, 2}},
        {{{0, 0, 0}, {99, 49, 0}}, 2, {0, 0}},  // on the bounds
        {{{-1, -1, 0}, {100, 50, 0}}, -1, {9, 6}},
        {{{nan, nan, 0}}, 0, {9}},
        {{}, 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<short> codes(c.points.size());
        EXPECT_EQ(ZD_Clip(&rendition, none, static_cast<int>(c.points.size()), c.points.data(),
                          codes.data()),
                  c.result);
        EXPECT_EQ(codes, c.codes);
    }
    // The fudge widens the box.
    const ZT_Point3D near_edge(-0.4f, 49.4f, 0);
    short code;
    EXPECT_EQ(ZD_Clip(&rendition, none, 1, &near_edge, &code), 0);
    EXPECT_EQ(ZD_Clip(&rendition, canvas.current.clipping_fudge(), 1, &near_edge, &code), 1);
}

TEST(Clip, TransformAndClipLeavesPointsBehindTheEyeOut) {
    CanvasDevice canvas(100, 50);
    ZT_Rendition rendition(&canvas);
    // w = x, so points of x <= 0.001 lie behind the eye; x and y divide by w.
    ZT_Matrix matrix;
    // The elements are written directly, so the flags have to be set by hand to match: the fourth
    // column is no longer that of an affine matrix.
    ZT_Matrix_Data* data = matrix.writable_data();
    data->matrix.m[0][3] = 1.0f;
    data->matrix.m[3][3] = 0.0f;
    data->flags = ZT_MATRIX_GENERAL;
    rendition.w_transform_rendition()->object_to_device = matrix;
    const ZT_Point3D behind[3] = {{-1, 5, 0}, {0, 5, 0}, {0.001f, 3, 0}};
    ZT_Point3D out[3];
    ZT_Clip_Info info[3];
    const ZT_Float_Rectangle none{0, 0, 0, 0};
    EXPECT_EQ(ZD_Transform_And_Clip(&rendition, none, 3, behind, out, info), 0);
    for (const ZT_Clip_Info& i : info) EXPECT_EQ(i.code, ZT_OUTCODE_BEHIND);
    EXPECT_EQ(info[0].w, -1.0f);

    // The first point has w = 2 and lands on (1, 20), inside. The second has w = -1 and lies
    // behind. The third lands on y = 200, above the bound of 49. One leading point inside makes
    // the result 1.
    const ZT_Point3D mixed[3] = {{2, 40, 0}, {-1, 5, 0}, {2, 400, 0}};
    EXPECT_EQ(ZD_Transform_And_Clip(&rendition, none, 3, mixed, out, info), 1);
    EXPECT_EQ(out[0].y, 20.0f);
    EXPECT_EQ(info[2].code, ZT_OUTCODE_TOP);
}

}  // namespace
}  // namespace zt_test
