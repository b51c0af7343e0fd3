// Object snaps against a line, a circle, an arc, a polyline, a point and a text.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "standins/host/model/host_model.h"
#include "standins/host/model/object_snap.h"

namespace quillhost::model {
namespace {

// Builds one small drawing, asks snap_point for the snap near a pick under a comma-separated mode
// string, and compares each answer with a table row. The perpendicular and tangent modes also need
// the last point, which the other rows leave at the origin. The tangent is checked after the table
// because its expected point is computed from an angle.
TEST(ObjectSnapTest, Modes) {
    HostModel model;
    model.make_entity({{0, std::string("LINE")}, {10, Point{0, 0, 0}}, {11, Point{10, 0, 0}}});
    // Crosses the first line at (5, 0, 0), the midpoint of both, so the MID and INT rows expect
    // the same point.
    model.make_entity({{0, std::string("LINE")}, {10, Point{5, -5, 0}}, {11, Point{5, 5, 0}}});
    model.make_entity({{0, std::string("CIRCLE")}, {10, Point{20, 0, 0}}, {40, 2.0}});
    model.make_entity({{0, std::string("ARC")},
                       {10, Point{0, 20, 0}},
                       {40, 1.0},
                       {50, 0.0},
                       {51, std::numbers::pi / 2}});
    model.make_entity({{0, std::string("POINT")}, {10, Point{30, 30, 0}}});
    model.make_entity(
        {{0, std::string("TEXT")}, {10, Point{40, 0, 0}}, {40, 1.0}, {1, std::string("t")}});
    struct Case {
        const char* what;
        Point pick;
        const char* modes;
        Point last;
        std::optional<Point> snapped;
    };
    // The 0.5 passed below does not cap the distance to the snapped point: the MID pick is about
    // 0.81 from (5, 0, 0), and the CEN pick lies on the circle, 2 from its centre.
    const Case cases[] = {
        {"end", {9.5, 0.2, 0}, "END", {}, Point{10, 0, 0}},
        {"mid", {4.2, 0.1, 0}, "_MID", {}, Point{5, 0, 0}},
        {"nearest of two modes", {9.5, 0.2, 0}, "MID,END", {}, Point{10, 0, 0}},
        {"intersection", {5.2, 0.2, 0}, "INT", {}, Point{5, 0, 0}},
        {"centre", {22, 0, 0}, "CEN", {}, Point{20, 0, 0}},
        {"quadrant", {21.9, 0.5, 0}, "QUA", {}, Point{22, 0, 0}},
        {"arc end", {0.1, 21, 0}, "END", {}, Point{0, 21, 0}},
        {"quadrant outside the arc", {-1, 20.1, 0}, "QUA", {}, std::nullopt},
        {"node", {30.2, 30, 0}, "NOD", {}, Point{30, 30, 0}},
        {"insertion", {40.2, 0, 0}, "INS", {}, Point{40, 0, 0}},
        {"perpendicular", {3, 0.1, 0}, "PER", {3, 7, 0}, Point{3, 0, 0}},
        {"nearest", {2, 0.3, 0}, "NEA", {}, Point{2, 0, 0}},
        {"nothing near", {50, 50, 0}, "END", {}, std::nullopt},
        {"unknown mode", {9.5, 0, 0}, "XYZ", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = snap_point(model.drawing(), c.pick, c.modes, 0.5, c.last);
        // Must stop the test on a mismatch, since the loop below dereferences both optionals.
        ASSERT_EQ(got.has_value(), c.snapped.has_value()) << c.what;
        if (!got) continue;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR((*got)[i], (*c.snapped)[i], 1e-9) << c.what;
    }
    // Tangents from (20, 4) to the circle of radius 2 around (20, 0) touch at 30 degrees up.
    const auto tangent = snap_point(model.drawing(), {21.8, 1.1, 0}, "TAN", 0.5, {20, 4, 0});
    // The other tangent point mirrors this one at 150 degrees; the pick at (21.8, 1.1) selects the
    // one near (21.73, 1).
    ASSERT_TRUE(tangent);
    EXPECT_NEAR((*tangent)[0], 20 + 2 * std::cos(std::numbers::pi / 6), 1e-9);
    EXPECT_NEAR((*tangent)[1], 2 * std::sin(std::numbers::pi / 6), 1e-9);
}

}  // namespace
}  // namespace quillhost::model
