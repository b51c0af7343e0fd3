// The geometry module and the clipping to the view box on their own: each case against a value
// worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "programs/linewick/cnl_view.h"
#include "programs/linewick/support.h"

namespace linewick::testing {
namespace {

// Hand-computed cases call the geometry routines and the line clipper directly, with no host model
// set up. Table rows hold this small aggregate, while the routines take arrays of doubles, so the
// tests copy coordinates across before a call. Results are compared to 1e-9 or closer, except for
// the circle tangents, which get 1e-5 because equal radii are nudged apart by 1e-6. Several cases
// preset their outputs to recognisable values to show whether a failing call wrote to them.
struct Point {
    double x, y, z;
};

void expect_point(const double* actual, Point expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual[0], expected.x, tolerance);
    EXPECT_NEAR(actual[1], expected.y, tolerance);
    EXPECT_NEAR(actual[2], expected.z, tolerance);
}

// The distance of point p from the line through a and b, in XY.
double distance_from_line(const double* p, const double* a, const double* b) {
    // The cross product of p - a with the direction, divided by the direction's length. From (0,
    // 0) to the line through (0, -1) and (4, -1): |0 * 0 - 1 * 4| / 4 = 1. The points a and b must
    // differ in XY, or this is 0 / 0.
    const double dx = b[0] - a[0];
    const double dy = b[1] - a[1];
    return std::fabs((p[0] - a[0]) * dy - (p[1] - a[1]) * dx) / std::hypot(dx, dy);
}

TEST(CircleTangents, TwoEqualCirclesApartGiveTwoOuterLinesAndTwoInnerOnesThroughTheMiddle) {
    const double c1[3] = {0, 0, 0};
    const double c2[3] = {4, 0, 0};
    double t[8][3];
    ASSERT_EQ(sup_circle_tangents(c1, c2, 1.0, 1.0, t), 4);
    for (int line = 0; line < 4; ++line) {
        // Line i occupies entries 2i (on circle 1) and 2i + 1 (on circle 2), which is why four
        // lines need eight points.
        const double* p1 = t[2 * line];
        const double* p2 = t[2 * line + 1];
        EXPECT_NEAR(std::hypot(p1[0], p1[1]), 1.0, 1e-5) << "on circle 1, line " << line;
        EXPECT_NEAR(std::hypot(p2[0] - 4, p2[1]), 1.0, 1e-5) << "on circle 2, line " << line;
        // Tangent: each centre lies at its radius from the line.
        EXPECT_NEAR(distance_from_line(c1, p1, p2), 1.0, 1e-5);
        EXPECT_NEAR(distance_from_line(c2, p1, p2), 1.0, 1e-5);
        EXPECT_EQ(p1[2], 0.0);
    }
    // The outer lines run at y = -1 and y = 1 (the nudge keeps them almost parallel).
    EXPECT_NEAR(t[0][1], -1.0, 1e-5);
    // Both ends are checked, which fixes the order as well: the lower outer line comes first, then
    // the upper one, then the inner pair.
    EXPECT_NEAR(t[1][1], -1.0, 1e-5);
    EXPECT_NEAR(t[2][1], 1.0, 1e-5);
    EXPECT_NEAR(t[3][1], 1.0, 1e-5);
    // The inner ones cross the x axis at (2, 0), within the nudge.
    const double middle[3] = {2, 0, 0};
    // Inner tangents cross where the segment between the centres is divided in the ratio of the
    // radii, here 1 : 1, so at 4 / 2 = 2.
    EXPECT_NEAR(distance_from_line(middle, t[4], t[5]), 0.0, 1e-5);
    EXPECT_NEAR(distance_from_line(middle, t[6], t[7]), 0.0, 1e-5);
}

TEST(CircleTangents, TheCountFollowsHowTheCirclesLie) {
    // The count follows from the distance between centres: 0.5 is below 3 - 1 = 2, so no lines;
    // 1.5 lies between 1 - 1 = 0 and 1 + 1 = 2, so two; sqrt(109), about 10.44, exceeds 1 + 2 = 3,
    // so four.
    struct Case {
        const char* what;
        Point c2;
        double r1, r2;
        int lines;
    } const cases[] = {
        {"concentric", {0, 0, 0}, 1, 2, 0},
        {"concentric and equal", {0, 0, 0}, 1, 1, 0},
        {"one inside the other", {0.5, 0, 0}, 3, 1, 0},
        {"overlapping", {1.5, 0, 0}, 1, 1, 2},
        {"apart, different radii", {10, 3, 0}, 1, 2, 4},
    };
    for (const Case& c : cases) {
        const double c1[3] = {0, 0, 0};
        const double c2[3] = {c.c2.x, c.c2.y, c.c2.z};
        double t[8][3];
        const int n = sup_circle_tangents(c1, c2, c.r1, c.r2, t);
        EXPECT_EQ(n, c.lines) << c.what;
        // Bounded by the returned count, so the rows without tangents never read the uninitialised
        // points.
        for (int line = 0; line < n; ++line) {
            EXPECT_NEAR(distance_from_line(c1, t[2 * line], t[2 * line + 1]), c.r1, 1e-5) << c.what;
            EXPECT_NEAR(distance_from_line(c2, t[2 * line], t[2 * line + 1]), c.r2, 1e-5) << c.what;
        }
    }
}

TEST(CircleThroughThreePoints, ALevelTripleAndTheSameOnATiltedPlaneGiveTheSameCircle) {
    // The circle of radius 5 about (1, 2): points at 0, 90 and 216.87 degrees.
    const double p1[3] = {6, 2, 0};
    const double p2[3] = {1, 7, 0};
    // Seen from the centre this is (-4, -3), a 3-4-5 triangle, so the distance is 5 as for the
    // other two.
    const double p3[3] = {-3, -1, 0};
    double centre[3];
    double radius = 0;
    ASSERT_EQ(sup_circle_3points(p1, p2, p3, centre, &radius), 1);
    expect_point(centre, {1, 2, 0});
    EXPECT_NEAR(radius, 5.0, 1e-9);

    // Tilted: rotated by 30 degrees about the x axis and lifted by 2.
    const double c = std::cos(M_PI / 6);
    const double s = std::sin(M_PI / 6);
    // A rigid motion, so the radius stays 5 and the centre moves with the points. The output must
    // not be the input: p[1] is read again after out[1] is written.
    const auto tilt = [&](const double* p, double* out) {
        out[0] = p[0];
        out[1] = p[1] * c - p[2] * s;
        out[2] = p[1] * s + p[2] * c + 2;
    };
    double q1[3], q2[3], q3[3], expected[3];
    tilt(p1, q1);
    tilt(p2, q2);
    tilt(p3, q3);
    const double level_centre[3] = {1, 2, 0};
    // The expected centre goes through the same tilt: (1, 2 cos 30, 2 sin 30 + 2), about (1,
    // 1.732, 3).
    tilt(level_centre, expected);
    ASSERT_EQ(sup_circle_3points(q1, q2, q3, centre, &radius), 1);
    expect_point(centre, {expected[0], expected[1], expected[2]});
    EXPECT_NEAR(radius, 5.0, 1e-9);

    const double on_line[3] = {11, 2, 0};
    // All three points have y = 2, with x at 6, 8.5 and 11.
    const double between[3] = {8.5, 2, 0};
    EXPECT_EQ(sup_circle_3points(p1, between, on_line, centre, &radius), 0) << "collinear";
}

TEST(SmallGeometry, BulgeNormaliseMinimumAnglesAndRigidInverse) {
    const double a[3] = {0, 0, 0};
    const double b[3] = {2, 0, 0};
    double m[3];
    // The middle lies t times half the chord from the chord's midpoint, to the right of the
    // direction a to b when t is positive: 1 * 1 gives (1, -1), and -0.5 gives 0.5 on the left.
    ASSERT_EQ(sup_bulge_point(a, b, 1.0, m), 1);
    expect_point(m, {1, -1, 0});
    ASSERT_EQ(sup_bulge_point(a, b, -0.5, m), 1);
    expect_point(m, {1, 0.5, 0});

    // The squared length is 1e-14, under the 1e-12 limit, so the call fails and the nines in the
    // output must survive.
    const double tiny[3] = {1e-7, 0, 0};
    double unit[3] = {9, 9, 9};
    EXPECT_EQ(sup_normalize(tiny, unit), 0);
    expect_point(unit, {9, 9, 9});
    const double v[3] = {3, 0, 4};
    EXPECT_EQ(sup_normalize(v, unit), 1);
    expect_point(unit, {0.6, 0, 0.8});

    // The minimum occurs twice, at 1 and 2; the first index must win.
    const double values[3] = {3, 1, 1};
    int index = -1;
    EXPECT_EQ(sup_min_index(values, 3, &index), 1.0);
    EXPECT_EQ(index, 1);

    EXPECT_NEAR(sup_angle_0_2pi(-M_PI / 2), 1.5 * M_PI, 1e-12);
    // This takes off two full turns, 5 pi - 4 pi = pi, so a single subtraction would not be
    // enough.
    EXPECT_NEAR(sup_angle_0_2pi(5 * M_PI), M_PI, 1e-12);

    // The plane of three points and back.
    const double p0[3] = {1, 2, 3};
    // The differences from p0 are (1, 1, 0) and (0, 0, 2), so the plane stands upright and the
    // rotation is not the identity.
    const double p1[3] = {2, 3, 3};
    const double p2[3] = {1, 2, 5};
    SupMatrix plane;
    SupMatrix back;
    ASSERT_EQ(sup_plane_matrix(p0, p1, p2, plane), 1);
    sup_invert_rigid(plane, back);
    double mapped[3];
    sup_apply_matrix(plane, p2, mapped);
    EXPECT_NEAR(mapped[2], 0.0, 1e-12) << "p2 lies in the plane";
    // Input and output are the same array, which sup_apply_matrix allows.
    sup_apply_matrix(back, mapped, mapped);
    expect_point(mapped, {1, 2, 5});
}

// The ends a and b are compared whatever the result: the row with result 0 still expects both
// ends, cut to the box's x range at y = 20.
struct ClipCase {
    const char* what;
    CnlViewBox box;
    Point p, d;
    int result;
    Point a, b;
};

// The corner with the larger coordinates comes first.
const CnlViewBox kTenByTen = {{10, 10, 0}, {0, 0, 0}};

TEST(ClipLine, TheLineIsCutToTheBoxBorderInXYWithTheEndOfSmallerXFirst) {
    // For direction (1, 4) the line meets y = 0 and y = 10 at x = 5 -+ 5 / 4, so 3.75 and 6.25. A
    // vertical line has no smaller x, and its lower end comes first. Both ends take z from the
    // point, even when the direction has a z part.
    const ClipCase cases[] = {
        {"rising", kTenByTen, {5, 5, 0}, {1, 1, 0}, 1, {0, 0, 0}, {10, 10, 0}},
        {"falling", kTenByTen, {5, 5, 0}, {1, -1, 0}, 1, {0, 10, 0}, {10, 0, 0}},
        {"horizontal", kTenByTen, {5, 5, 0}, {1, 0, 0}, 1, {0, 5, 0}, {10, 5, 0}},
        {"vertical", kTenByTen, {5, 5, 0}, {0, 1, 0}, 1, {5, 0, 0}, {5, 10, 0}},
        {"backwards", kTenByTen, {5, 5, 0}, {-2, 0, 0}, 1, {0, 5, 0}, {10, 5, 0}},
        {"steep, leaving at the sides",
         kTenByTen,
         {5, 5, 0},
         {1, 4, 0},
         1,
         {3.75, 0, 0},
         {6.25, 10, 0}},
        {"shallow, leaving at the sides",
         kTenByTen,
         {5, 5, 0},
         {4, -1, 0},
         1,
         {0, 6.25, 0},
         {10, 3.75, 0}},
        {"on the border", kTenByTen, {0, 5, 0}, {0, 1, 0}, 1, {0, 0, 0}, {0, 10, 0}},
        {"z of the point", kTenByTen, {5, 5, 7}, {1, 0, 3}, 1, {0, 5, 7}, {10, 5, 7}},
        {"outside", kTenByTen, {20, 20, 0}, {1, 0, 0}, 0, {0, 20, 0}, {10, 20, 0}},
        {"box off the origin",
         {{30, 10, 0}, {20, 0, 0}},
         {5, 5, 0},
         {1, 0, 0},
         1,
         {20, 5, 0},
         {30, 5, 0}},
        {"not in plan", {{5, 5, 5}, {-5, -5, -5}}, {0, 0, 0}, {1, 1, 0}, 1, {-5, -5, 0}, {5, 5, 0}},
    };
    for (const ClipCase& c : cases) {
        const double p[3] = {c.p.x, c.p.y, c.p.z};
        const double d[3] = {c.d.x, c.d.y, c.d.z};
        double a[3] = {};
        double b[3] = {};
        EXPECT_EQ(cnl_clip_line(c.box, p, d, a, b), c.result) << c.what;
        // The trace names the row, since expect_point reports failures at its own lines.
        SCOPED_TRACE(c.what);
        expect_point(a, c.a);
        expect_point(b, c.b);
    }
}

TEST(ClipLine, ADirectionTooShortInXYWritesNoEnds) {
    const double p[3] = {5, 5, 0};
    // The XY length is only about 0.0007 although the whole vector is longer than 1, so z does not
    // count towards the length test.
    const double d[3] = {0.0005, 0.0005, 1};
    // These values lie outside the box, so an end written by the clipper would show.
    double a[3] = {-1, -1, -1};
    double b[3] = {-1, -1, -1};
    EXPECT_EQ(cnl_clip_line(kTenByTen, p, d, a, b), 0);
    expect_point(a, {-1, -1, -1});
    expect_point(b, {-1, -1, -1});
}

}  // namespace
}  // namespace linewick::testing
