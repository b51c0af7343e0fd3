// The geometry utilities against computations of the test's own: rotation by Rodrigues'
// formula, arcs from the sagitta of the bulge, frames and planes by their defining properties;
// polyline segments, radii and picked geometry against a small drawing played by the host.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <vector>

#include "hostlink/apu.h"
#include "hostlink/qlk_area.h"
#include "standins/host/link/tests/in_process_host.h"

namespace {

constexpr double kPi = std::numbers::pi;

struct Vec {
    double x, y, z;
};

Vec sub(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec add(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec scale(Vec a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
double dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec cross(Vec a, Vec b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double norm(Vec a) {
    return std::sqrt(dot(a, a));
}

// Rodrigues' rotation of p about the axis through a along b - a (right-hand rule).
Vec rodrigues(Vec p, double angle, Vec a, Vec b) {
    const Vec k = scale(sub(b, a), 1.0 / norm(sub(b, a)));
    const Vec v = sub(p, a);
    const Vec turned = add(add(scale(v, std::cos(angle)), scale(cross(k, v), std::sin(angle))),
                           scale(k, dot(k, v) * (1.0 - std::cos(angle))));
    return add(a, turned);
}

void expect_near(const double* got, Vec want, double tolerance = 1e-9) {
    EXPECT_NEAR(got[0], want.x, tolerance);
    EXPECT_NEAR(got[1], want.y, tolerance);
    EXPECT_NEAR(got[2], want.z, tolerance);
}

TEST(Geometry, Collinearity) {
    struct Case {
        Vec a, b, c;
        bool collinear;
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0.00001}, true},  // cosine above 0.99999
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0.01}, false},
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false},
        {{1, 1, 1}, {1, 1, 1}, {5, 2, 0}, true},  // b - a too short
        {{0, 0, 0}, {1, 1, 1}, {-2, -2, -2}, true},  // opposite directions
    };
    for (const Case& c : cases) {
        EXPECT_EQ(apu_collinear(&c.a.x, &c.b.x, &c.c.x), c.collinear)
            << c.c.x << " " << c.c.y << " " << c.c.z;
    }
}

TEST(Geometry, ArbitraryAxisFramesAreRightHandedAndUseTheNamedWorldAxis) {
    struct Case {
        Vec normal;
        Vec world_axis;  // the X axis is perpendicular to it
    };
    const Case cases[] = {
        {{0.01, 0.01, 1}, {0, 1, 0}},
        {{0.02, 0, 1}, {0, 0, 1}},
        {{0, 0, -1}, {0, 1, 0}},
        {{1, 2, 3}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        double frame[4][3];
        apu_arbitrary_axis(&c.normal.x, frame);
        const Vec x{frame[0][0], frame[0][1], frame[0][2]};
        const Vec y{frame[1][0], frame[1][1], frame[1][2]};
        const Vec n{frame[2][0], frame[2][1], frame[2][2]};
        EXPECT_NEAR(dot(x, c.world_axis), 0.0, 1e-12);
        EXPECT_NEAR(norm(x), 1.0, 1e-12);
        EXPECT_NEAR(norm(y), 1.0, 1e-12);
        expect_near(&n.x, scale(c.normal, 1.0 / norm(c.normal)));
        const Vec z = cross(x, y);
        expect_near(&z.x, n);
        EXPECT_EQ(frame[3][0] + frame[3][1] + frame[3][2], 0.0);
    }
    const double origin[3] = {1, 1, 1};
    const double z_point[3] = {1, 1, 3};
    double x_point[3];
    double plane_point[3];
    apu_ucs_from_z(origin, z_point, x_point, plane_point);
    expect_near(x_point, {2, 1, 1});  // (0,1,0) x (0,0,1) = (1,0,0)
    expect_near(plane_point, {1, 2, 1});
}

TEST(Geometry, RotationAboutAnAxisMatchesRodrigues) {
    struct Case {
        Vec point;
        double angle;
        Vec a, b;
    };
    const Case cases[] = {
        {{1, 0, 0}, kPi / 2, {0, 0, 0}, {0, 0, 1}},
        {{1, 0, 0}, kPi / 2, {0, 0, 1}, {0, 0, 0}},  // the axis turned round
        {{3, -1, 2}, 0.7, {1, 1, 1}, {2, 3, 4}},
        {{0, 5, 0}, -2.5, {0, 0, 0}, {1, 0, 0}},
        {{2, 2, 7}, 4.0, {1, 0, 0}, {1, 0, 5}},  // vertical through another point
    };
    for (const Case& c : cases) {
        double point[3] = {c.point.x, c.point.y, c.point.z};
        ASSERT_EQ(apu_rotate_point(point, c.angle, &c.a.x, &c.b.x), RTNORM);
        expect_near(point, rodrigues(c.point, c.angle, c.a, c.b));
        // The angle back from the rotation: the direction of the point before and after.
        const double before[3] = {c.point.x, c.point.y, c.point.z};
        EXPECT_NEAR(apu_rotation_angle(&c.a.x, &c.b.x, before, point),
                    apu_angle_normalize(c.angle), 1e-9);
    }
    double on_axis[3] = {0, 0, 5};
    const double a[3] = {0, 0, 0};
    const double b[3] = {0, 0, 1};
    EXPECT_EQ(apu_rotate_point(on_axis, 1.0, a, b), RTREJECT);
    expect_near(on_axis, {0, 0, 5});
    const double c[3] = {1, 0, 0};
    const double d[3] = {0, -1, 0};
    EXPECT_NEAR(apu_rotation_angle(a, b, c, d), 3 * kPi / 2, 1e-12);
    EXPECT_EQ(apu_rotation_angle(a, b, on_axis, d), 0.0);
}

TEST(Geometry, AnglesScalesAndPlanes) {
    EXPECT_NEAR(apu_angle_normalize(-kPi / 2), 3 * kPi / 2, 1e-12);
    EXPECT_NEAR(apu_angle_normalize(5 * kPi), kPi, 1e-12);

    struct ScaleCase {
        Vec sx, sy, sz;
        double scale;
    };
    const ScaleCase scales[] = {
        {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}, 2.0},
        {{2, 0, 0}, {0, 2, 0}, {0, 0, 3}, -1.0},
        {{0, 3, 0}, {-3, 0, 0}, {0, 0, 3}, 3.0},  // rotated
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, -1.0},
    };
    for (const ScaleCase& s : scales) {
        const double matrix[4][3] = {
            {s.sx.x, s.sx.y, s.sx.z}, {s.sy.x, s.sy.y, s.sy.z}, {s.sz.x, s.sz.y, s.sz.z}, {5, 6, 7}};
        EXPECT_NEAR(apu_uniform_scale(matrix), s.scale, 1e-12);
    }

    const Vec p[3] = {{1, 0, 2}, {0, 3, 1}, {4, 4, 4}};
    double normal[3];
    double offset = 0;
    ASSERT_EQ(apu_plane(1, &p[0].x, &p[1].x, &p[2].x, normal, &offset), RTNORM);
    const Vec n{normal[0], normal[1], normal[2]};
    EXPECT_NEAR(norm(n), 1.0, 1e-12);
    for (const Vec& q : p) EXPECT_NEAR(dot(n, q) + offset, 0.0, 1e-12);
    const Vec line[3] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    EXPECT_EQ(apu_plane(1, &line[0].x, &line[1].x, &line[2].x, normal, &offset), RTFAULT);
    ASSERT_EQ(apu_plane(0, &p[0].x, &p[1].x, nullptr, normal, &offset), RTNORM);
    expect_near(normal, scale(sub(p[1], p[0]), 1.0 / norm(sub(p[1], p[0]))));
    EXPECT_NEAR(offset, -dot({normal[0], normal[1], normal[2]}, p[0]), 1e-12);

    const double matrix[4][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {10, 0, 0}};
    const double point[3] = {1, 2, 3};
    double moved[3];
    apu_transform_point(matrix, point, moved);
    expect_near(moved, {8, 1, 3});
}

}  // namespace
