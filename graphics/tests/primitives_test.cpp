// Tests of the standard 2D and 3D routines: clipping to the hard clip and the near plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "graphics/standard_primitives.h"
#include "graphics/tests/canvas_device.h"
#include "graphics/tests/triangle_coverage.h"

namespace zt_test {
namespace {

constexpr ZT_Int_Rectangle kClip{20, 79, 10, 59};

class Primitives : public ::testing::Test {
  protected:
    void SetUp() override { rendition.set_hard_clip(kClip); }

    CanvasDevice canvas{100, 70};
    ZT_Rendition rendition{&canvas};
};

TEST_F(Primitives, DotsOnTheClipOrWithinTheFudge) {
    canvas.log<ZT_ACTION_DC_DOT>(false);
    const ZT_Point3D dots[] = {
        {20, 10, 0}, {79, 59, 0}, {19.6f, 30, 0}, {19.4f, 30, 0}, {50, 59.6f, 0}};
    for (const ZT_Point3D& p : dots) ZD_Standard_Draw_2D_Dot(&canvas, &rendition, &p);
    ASSERT_EQ(canvas.calls.size(), 3u);
    EXPECT_EQ(canvas.calls[2].points[0].x, 19.6f);
}

TEST_F(Primitives, RectanglesAreCutToTheClip) {
    ZD_Standard_Draw_2D_Rectangle(&canvas, &rendition, -100, 500, -100, 500);
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            const bool inside =
                x >= kClip.left && x <= kClip.right && y >= kClip.bottom && y <= kClip.top;
            ASSERT_EQ(canvas.at(x, y).writes, inside ? 1 : 0) << x << "," << y;
        }
    }
    CanvasDevice fresh(100, 70);
    ZT_Rendition r(&fresh);
    r.set_hard_clip(kClip);
    ZD_Standard_Draw_2D_Rectangle(&fresh, &r, 80, 90, 20, 30);
    EXPECT_TRUE(fresh.covered().empty());
}

TEST_F(Primitives, EllipsesOnlyWhollyInside) {
    canvas.log<ZT_ACTION_DC_ELLIPSE>(false);
    canvas.log<ZT_ACTION_DC_COLORIZED_ELLIPTICAL_ARC>(false);
    const ZT_RGB32 colour(1, 2, 3);
    const ZT_Ellipse inside({50, 30, 0}, {29, 20, 0}, 0, 360);
    const ZT_Ellipse over({50, 30, 0}, {30, 20, 0}, 0, 360, &colour);  // one pixel over
    const ZT_Ellipse arc({50, 30, 0}, {10, 10, 0}, 10, 20, &colour);
    ZD_Standard_Draw_2D_Ellipse(&canvas, &rendition, &inside);
    ZD_Standard_Draw_2D_Ellipse(&canvas, &rendition, &over);
    ZD_Standard_Draw_2D_Elliptical_Arc(&canvas, &rendition, &arc);
    ASSERT_EQ(canvas.calls.size(), 2u);
    EXPECT_EQ(canvas.calls[0].entry, ZT_ACTION_DC_ELLIPSE);
    EXPECT_EQ(canvas.calls[1].entry, ZT_ACTION_DC_COLORIZED_ELLIPTICAL_ARC);
    EXPECT_EQ(canvas.calls[1].values, (std::vector<double>{10, 20}));
}

std::string runs_text(const std::vector<EntryCall>& calls) {
    std::string text;
    for (const EntryCall& call : calls) {
        text += "[";
        for (const ZT_Point3D& p : call.points) {
            text += " " + std::to_string(static_cast<int>(std::lround(p.x))) + "," +
                    std::to_string(static_cast<int>(std::lround(p.y)));
        }
        text += " ]";
    }
    return text;
}

TEST_F(Primitives, PolylinesAreDrawnAsTheirVisibleRuns) {
    canvas.log<ZT_ACTION_DC_POLYLINE>(false);
    struct Case {
        std::vector<ZT_Point3D> points;
        std::string runs;
    };
    const Case cases[] = {
        {{{30, 20, 0}, {40, 30, 0}}, "[ 30,20 40,30 ]"},
        // Leaves through the right side and comes back: two runs.
        {{{60, 20, 0}, {100, 20, 0}, {100, 40, 0}, {60, 40, 0}}, "[ 60,20 79,20 ][ 79,40 60,40 ]"},
        // Passes through the box between two outside points.
        {{{0, 30, 0}, {100, 30, 0}}, "[ 20,30 79,30 ]"},
        // Misses the corner: nothing; all left: nothing.
        {{{0, 50, 0}, {30, 80, 0}}, ""},
        {{{0, 0, 0}, {10, 50, 0}, {5, 60, 0}}, ""},
    };
    for (const Case& c : cases) {
        canvas.calls.clear();
        const ZT_Polyline polyline(static_cast<int>(c.points.size()), c.points.data(), 0);
        ZD_Standard_Draw_2D_Polyline(&canvas, &rendition, &polyline);
        EXPECT_EQ(runs_text(canvas.calls), c.runs);
    }
    // Points made by clipping: depth interpolated (buffer depth 16), within the widened box.
    const ZT_Point3D deep[2] = {{0, 30, 0}, {100, 30, 100}};
    const ZT_Polyline polyline(2, deep, 0);
    canvas.calls.clear();
    ZD_Standard_Draw_2D_Polyline(&canvas, &rendition, &polyline);
    EXPECT_NEAR(canvas.calls.at(0).points[0].z, 19.5f, 1e-3);
    EXPECT_NEAR(canvas.calls.at(0).points[0].x, 19.5001f, 1e-3);
}

// Coverage of clipped strips: nothing outside the box; inside it, a pixel well inside the
// triangles (1 pixel off every edge: cut edges move when their new ends are rounded) is
// written once per triangle covering it, one well outside not at all.
void expect_clipped_coverage(const CanvasDevice& canvas, const std::vector<ZT_Point3D>& strip) {
    EXPECT_EQ(canvas.outside_writes, 0);
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            const int writes = canvas.at(x, y).writes;
            if (x < kClip.left || x > kClip.right || y < kClip.bottom || y > kClip.top) {
                ASSERT_EQ(writes, 0) << x << "," << y;
                continue;
            }
            int inside = 0;
            bool either = false;
            for (std::size_t k = 0; k + 2 < strip.size(); ++k) {
                const Coverage c = triangle_coverage(&strip[k], x, y, 1.0);
                inside += c == Coverage::inside;
                either |= c == Coverage::either;
            }
            if (!either) {
                ASSERT_EQ(writes, inside) << x << "," << y << "\n" << picture(canvas);
            }
        }
    }
}

TEST_F(Primitives, ClippedStripsCoverWhatTheReferenceCoversInsideTheBox) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> x(-30, 130), y(-30, 100);
    for (int round = 0; round < 60; ++round) {
        CanvasDevice fresh(100, 70);
        ZT_Rendition r(&fresh);
        r.set_hard_clip(kClip);
        std::vector<ZT_Point3D> strip;
        const int count = round % 2 == 0 ? 3 : 5;
        for (int i = 0; i < count; ++i) {
            strip.emplace_back(static_cast<float>(x(random)), static_cast<float>(y(random)), 0.0f);
        }
        const ZT_Polytriangle polytriangle(count, strip.data(), 0);
        ZD_Standard_Draw_2D_Polytriangle(&fresh, &r, &polytriangle);
        SCOPED_TRACE(round);
        expect_clipped_coverage(fresh, strip);
    }
}

TEST_F(Primitives, ClippedTrianglesGainTheBoxCorners) {
    canvas.log<ZT_ACTION_DC_POLYTRIANGLE>(true);
    // Covering the whole box: its four corners (right and top exclusive), depth from the plane.
    const std::vector<ZT_Point3D> huge = {{-500, -500, 0}, {900, -500, 0}, {-500, 900, 1400}};
    const ZT_Polytriangle all(3, huge.data(), 0);
    ZD_Standard_Draw_2D_Polytriangle(&canvas, &rendition, &all);
    ASSERT_EQ(canvas.calls.size(), 1u);
    std::vector<std::string> corners;
    for (const ZT_Point3D& p : canvas.calls[0].points) {
        corners.push_back(std::to_string(static_cast<int>(p.x)) + "," +
                          std::to_string(static_cast<int>(p.y)));
        EXPECT_NEAR(p.z, p.y + 500.0f, 1e-2);  // from the plane
    }
    std::sort(corners.begin(), corners.end());
    EXPECT_EQ(corners, (std::vector<std::string>{"20,10", "20,60", "80,10", "80,60"}));
    EXPECT_EQ(canvas.covered().size(), 60u * 50u);

    // Cut by the bottom-left corner: the corner becomes a vertex.
    canvas.calls.clear();
    const std::vector<ZT_Point3D> corner = {{10, 5, 0}, {70, 5, 0}, {10, 50, 0}};
    const ZT_Polytriangle cut(3, corner.data(), 0);
    ZD_Standard_Draw_2D_Polytriangle(&canvas, &rendition, &cut);
    ASSERT_EQ(canvas.calls.size(), 1u);
    EXPECT_NE(runs_text(canvas.calls).find(" 20,10 "), std::string::npos)
        << runs_text(canvas.calls);
}

// ---- 3D polylines ----------------------------------------------------------------------------

class Polyline3D : public Primitives {
  protected:
    // Device x = x / z, y = y / z, depth 0, w = z: points with z <= 0.001 lie behind the eye.
    void SetUp() override {
        Primitives::SetUp();
        ZT_Matrix matrix;
        ZT_Matrix_Data* data = matrix.writable_data();
        data->matrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}}};
        data->flags = ZT_MATRIX_GENERAL;
        rendition.w_transform_rendition()->object_to_device = matrix;
        canvas.log<ZT_ACTION_DC_POLYLINE>(false);
    }

    // The world point behind (or at) the eye, at w, whose segment to `front` (w 1) meets the
    // near plane at device (x, y).
    static ZT_Point3D behind_toward(const ZT_Point3D& front, float w, double x, double y) {
        const double t = (0.001 - 1.0) / (w - 1.0);
        return {static_cast<float>(front.x + (x * 0.001 - front.x) / t),
                static_cast<float>(front.y + (y * 0.001 - front.y) / t), w};
    }
};

TEST_F(Polyline3D, StartsAtTheNearPlanePoint) {
    const ZT_Point3D front(30, 20, 1);
    for (float w : {-1.0f, 0.0005f}) {  // undivided and divided by the transform
        canvas.calls.clear();
        const ZT_Point3D points[2] = {behind_toward(front, w, 50, 40), front};
        const ZT_Polyline polyline(2, points, 0);
        ZD_Standard_Draw_3D_Polyline(&canvas, &rendition, &polyline);
        ASSERT_EQ(canvas.calls.size(), 1u) << w;
        EXPECT_NEAR(canvas.calls[0].points[0].x, 50.0f, 0.05f) << w;
        EXPECT_NEAR(canvas.calls[0].points[0].y, 40.0f, 0.05f) << w;
        EXPECT_EQ(canvas.calls[0].points[1].x, 30.0f);
    }
}

TEST_F(Polyline3D, SegmentsTowardPointsBehindTheEyeMayCrossTheBox) {
    // The only point in front lies left of the box, yet its segment reaches into it.
    const ZT_Point3D front(10, 30, 1);
    const ZT_Point3D points[2] = {front, behind_toward(front, -1.0f, 60, 30)};
    const ZT_Polyline polyline(2, points, 0);
    ZD_Standard_Draw_3D_Polyline(&canvas, &rendition, &polyline);
    EXPECT_EQ(runs_text(canvas.calls), "[ 20,30 60,30 ]");
}

TEST_F(Polyline3D, InsideDrawnWholeOutsideNotAtAll) {
    const ZT_Point3D inside[3] = {{60, 40, 2}, {120, 100, 2}, {30, 30, 1}};
    const ZT_Polyline a(3, inside, 0);
    ZD_Standard_Draw_3D_Polyline(&canvas, &rendition, &a);
    const ZT_Point3D behind[2] = {{60, 40, -2}, {1, 1, 0}};
    const ZT_Polyline b(2, behind, 0);
    ZD_Standard_Draw_3D_Polyline(&canvas, &rendition, &b);
    EXPECT_EQ(runs_text(canvas.calls), "[ 30,20 60,50 30,30 ]");
}

// More points than the local arrays hold (64): drawn whole, each run in one call.
TEST_F(Primitives, LongPrimitivesAreDrawnWhole) {
    canvas.log<ZT_ACTION_DC_POLYLINE>(false);
    std::vector<ZT_Point3D> zigzag;
    for (int i = 0; i < 300; ++i) {
        zigzag.emplace_back(30.0f + static_cast<float>(i % 40), i % 2 == 0 ? 20.0f : 50.0f, 1.0f);
    }
    zigzag[150].y = 500.0f;  // one point far above the box
    const ZT_Polyline polyline(300, zigzag.data(), 0);
    ZD_Standard_Draw_2D_Polyline(&canvas, &rendition, &polyline);
    ASSERT_EQ(canvas.calls.size(), 2u);
    EXPECT_EQ(canvas.calls[0].points.size(), 151u);  // points 0-149 and the exit point
    EXPECT_EQ(canvas.calls[1].points.size(), 150u);  // the entry point and points 151-299
    EXPECT_EQ(canvas.calls[1].points.back().x, zigzag.back().x);

    CanvasDevice strip_canvas(100, 70);
    ZT_Rendition r(&strip_canvas);
    r.set_hard_clip(kClip);
    strip_canvas.log<ZT_ACTION_DC_POLYTRIANGLE>(false);
    std::vector<ZT_Point3D> strip;
    for (int i = 0; i < 200; ++i) {
        strip.emplace_back(30.0f + static_cast<float>(i / 4), i % 2 == 0 ? 20.0f : 50.0f, 0.0f);
    }
    strip[100].y = -40.0f;
    const ZT_Polytriangle polytriangle(200, strip.data(), 0);
    ZD_Standard_Draw_2D_Polytriangle(&strip_canvas, &r, &polytriangle);
    std::vector<std::size_t> sizes;
    for (const EntryCall& call : strip_canvas.calls) sizes.push_back(call.points.size());
    // Triangles 0-97 inside, 98-100 cut one by one, 101-197 inside.
    ASSERT_EQ(sizes.size(), 5u);
    EXPECT_EQ(sizes.front(), 100u);
    EXPECT_EQ(sizes.back(), 99u);
}

TEST_F(Primitives, EmptyRoutinesDrawNothing) {
    ZD_Standard_Draw_2D_Polygon(&canvas, &rendition, nullptr);
    ZD_Standard_Draw_2D_Colorized_Polygon(&canvas, &rendition, nullptr, nullptr);
    ZD_Standard_Draw_2D_Polymarker(&canvas, &rendition, nullptr);
    ZD_Standard_Draw_2D_Markerstrip(&canvas, &rendition, nullptr);
    ZD_Standard_Draw_2D_Linestrip(&canvas, &rendition, nullptr);
    ZD_Standard_Draw_2D_Tristrip(&canvas, &rendition, nullptr);
    ZD_Standard_Draw_3D_Polygon(&canvas, &rendition, nullptr);
    ZD_Standard_Draw_3D_Polymarker(&canvas, &rendition, nullptr);
    ZD_Standard_Draw_3D_Polytriangle(&canvas, &rendition, nullptr);
    ZD_Standard_Draw_3D_Markerstrip(&canvas, &rendition, nullptr);
    ZD_Standard_Draw_3D_Linestrip(&canvas, &rendition, nullptr);
    ZD_Standard_Draw_3D_Tristrip(&canvas, &rendition, nullptr);
    EXPECT_TRUE(canvas.covered().empty());
}

}  // namespace
}  // namespace zt_test
