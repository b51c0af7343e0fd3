// The shared routines by small tables: texture coordinates with the seam fix, the ring, the
// viewing frame and the n-vector steps.
#include <gtest/gtest.h>

#include <cmath>

#include "render/frame/rnd.h"
#include "render/pipeline/shared_math.h"
#include "render/pipeline/tile_palette.h"

namespace {

TEST(SharedMathTest, TextureCoordinatesAndTheSeam) {
    struct Case {
        int kind;
        double points[3][3];
        double uv[3][2];
    };
    const Case cases[] = {
        // Planar: x and y.
        {1, {{1, 2, 3}, {4, 5, 6}, {-1, 0, 2}}, {{1, 2}, {4, 5}, {-1, 0}}},
        // Cylindrical: u = atan2(-x, y) / 360, v = z; no seam between them.
        {2, {{0, 1, 0}, {-1, 0, 1}, {0, -1, 2}}, {{0, 0}, {0.25, 1}, {0.5, 2}}},
        // Across the seam: 0.875 and 0.0625 are more than 0.5 apart, so 0.0625 becomes 1.0625.
        {2,
         {{1, 1, 0}, {-0.1, 1, 0}, {0.2, 1, 0}},
         {{0.875, 0},
          {std::atan2(0.1, 1.0) / (2 * M_PI) + 1.0, 0},
          {1.0 - std::atan2(0.2, 1.0) / (2 * M_PI), 0}}},
        // Spherical: v = acos(-z/|p|) / pi, 0 at the origin.
        {3, {{0, 0, -2}, {0, 0, 0}, {0, 1, 0}}, {{0, 0}, {0, 0}, {0, 0.5}}},
    };
    for (const Case& c : cases) {
        double uv[3][2];
        uv_for_triangle(c.kind, c.points, uv);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(uv[i][0], c.uv[i][0], 1e-12) << "kind " << c.kind << " point " << i;
            EXPECT_NEAR(uv[i][1], c.uv[i][1], 1e-12) << "kind " << c.kind << " point " << i;
        }
    }
    EXPECT_EQ(uv_angle(0.0, 0.0), 0.0);
    EXPECT_DOUBLE_EQ(uv_angle(-1.0, 0.0), 270.0);
    EXPECT_DOUBLE_EQ(uv_angle(0.0, -1.0), 180.0);
}

TEST(SharedMathTest, TheRing) {
    RingNode head, a, b, c;
    ring_init(&head);
    EXPECT_EQ(ring_pop(&head), nullptr);
    EXPECT_EQ(head.next, &head);
    EXPECT_EQ(head.previous, &head);
    ring_insert(&head, &a);
    ring_insert(&head, &b);
    ring_insert(&head, &c);
    EXPECT_EQ(head.next, &a);
    EXPECT_EQ(ring_next(&head, &a), &b);
    EXPECT_EQ(ring_next(&head, &b), &c);
    EXPECT_EQ(ring_next(&head, &c), nullptr);
    EXPECT_EQ(head.previous, &c);
    EXPECT_EQ(ring_pop(&head), &a);
    EXPECT_EQ(head.next, &b);
    EXPECT_EQ(b.previous, &head);
    EXPECT_EQ(ring_pop(&head), &b);
    EXPECT_EQ(ring_pop(&head), &c);
    EXPECT_EQ(ring_pop(&head), nullptr);
    EXPECT_EQ(head.previous, &head);
}

TEST(SharedMathTest, TheViewingFrameAndVectors) {
    // The frame at (1, 2, 3) with X = (0, 2, 0), Y = (-1, 0, 0) and Z = X × Y = (0, 0, 2).
    const double eye[3] = {1, 2, 3}, x[3] = {0, 2, 0}, y[3] = {-1, 0, 0};
    double m[4][4];
    ASSERT_EQ(mat4_view(eye, x, y, m), 1);
    const double p[3] = {-2, 4, 5};  // eye + 1·X + 3·Y + 1·Z
    double out[3];
    for (int column = 0; column < 3; ++column) {
        out[column] =
            p[0] * m[0][column] + p[1] * m[1][column] + p[2] * m[2][column] + m[3][column];
    }
    EXPECT_NEAR(out[0], 1.0, 1e-12);
    EXPECT_NEAR(out[1], 3.0, 1e-12);
    EXPECT_NEAR(out[2], 1.0, 1e-12);
    EXPECT_EQ(mat4_view(eye, x, x, m), 0) << "parallel axes";

    const double square[4][3] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    double normal[3];
    poly_normal(4, square, normal);
    EXPECT_EQ(normal[2], 8.0);  // twice the area, along +Z for a counter-clockwise polygon
    const double tiny[3] = {1e-7, 0, 0};
    double unit[3] = {9, 9, 9};
    EXPECT_EQ(vec_normalize(tiny, unit), 0);
    EXPECT_EQ(unit[0], 9.0) << "left unwritten";
    const double a[2] = {3, 4}, b[2] = {0, 0}, near_a[2] = {3.0005, 4};
    double diff[2] = {7, 7};
    EXPECT_EQ(vecn_unit_diff(2, a, b, diff), 1);
    EXPECT_DOUBLE_EQ(diff[0], 0.6);
    EXPECT_EQ(vecn_unit_diff(2, a, near_a, diff), 0);
    EXPECT_DOUBLE_EQ(diff[0], 0.6) << "unchanged";
    double zero[2] = {1, 1};
    EXPECT_EQ(vecn_normalize(2, b, zero), 0);
    EXPECT_EQ(zero[0], 0.0);
    double cofactors[3][3];
    mat3_cofactors(kGeoIdentity3, cofactors);
    EXPECT_EQ(cofactors[1][1], 1.0);
    EXPECT_EQ(cofactors[0][1], 0.0);
}

// The tiles' entries come one after another from the caller's counter.
TEST(SharedMathTest, TilePaletteEntriesAreReservedInTurn) {
    int flags = 7, next = 10, entry = -1;
    std::int32_t handle = 0;
    EXPECT_EQ(tilepal_reserve(&flags, &next, 8, &entry, &handle), 1);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(entry, 10);
    EXPECT_EQ(next, 18);
    tilepal_reserve(&flags, &next, 4, &entry, &handle);
    EXPECT_EQ(entry, 18);
    EXPECT_EQ(next, 22);
}

}  // namespace
