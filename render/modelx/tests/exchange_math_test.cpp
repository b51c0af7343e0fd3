// The vector math and the mapping matrices at the cases where a slip shows: identity shortcuts,
// degenerate input, the ends of the lens table, the examples of the mapping matrices.
#include <gtest/gtest.h>

#include <cmath>

#include "render/modelx/tests/exchange_host.h"
#include "render/modelx/xch.h"

namespace {

void expect_rows(const double (*actual)[3], const double (*expected)[3], int rows) {
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(actual[r][c], expected[r][c], 1e-15) << "row " << r << " column " << c;
        }
    }
}

TEST(ExchangeMath, AxisFrameOfTheZAxisIsTheIdentity) {
    const double z[3] = {0, 0, 1};
    double frame[3][3];
    xm_axis_frame(frame, z);
    expect_rows(frame, kGeoIdentity3, 3);
    // Past the 1/64 limit the base axis is z: the x row lies in the world's xy plane.
    const double tilted[3] = {0.6, 0.0, 0.8};
    xm_axis_frame(frame, tilted);
    const double expected[3][3] = {{0, 1, 0}, {-0.8, 0, 0.6}, {0.6, 0, 0.8}};
    expect_rows(frame, expected, 3);
}

TEST(ExchangeMath, UnitOfZeroAndIdentityDiagonalShortcutKeepTheirInput) {
    const double zero[3] = {0, 0, 0};
    double out[3] = {7, 8, 9};
    xm_unit(zero, out);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[2], 9);

    const double diagonal_ones[3][3] = {{1, 5, 5}, {5, 1, 5}, {5, 5, 1}};
    const double v[3] = {1, 2, 3};
    xm_apply33(out, diagonal_ones, v);
    EXPECT_EQ(out[1], 2);
    xm_apply33t(out, diagonal_ones, v);
    EXPECT_EQ(out[2], 3);
    xm_apply44(out, nullptr, v);
    EXPECT_EQ(out[0], 1);

    const double frame[3][3] = {{0, 1, 0}, {2, 0, 0}, {0, 0, 3}};
    xm_apply33(out, frame, v);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 2);
    xm_apply33t(out, frame, v);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[2], 9);
}

TEST(ExchangeMath, LensTableMeetsItsFormulasAtBothEnds) {
    EXPECT_DOUBLE_EQ(lens_from_fov(46), 50);
    EXPECT_DOUBLE_EQ(fov_from_lens(50), 46);
    EXPECT_DOUBLE_EQ(lens_from_fov(5), 500);
    EXPECT_DOUBLE_EQ(lens_from_fov(115), 15);
    EXPECT_DOUBLE_EQ(fov_from_lens(500), 5);
    EXPECT_DOUBLE_EQ(fov_from_lens(15), 115);
    EXPECT_DOUBLE_EQ(lens_from_fov(2.5), 1000);
    EXPECT_DOUBLE_EQ(lens_from_fov(54.5), 42.5);
}

TEST(ExchangeMath, SingularAndDegenerateCases) {
    const double singular[3][3] = {{1, 2, 3}, {2, 4, 6}, {0, 0, 1}};
    double out[3][3] = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
    EXPECT_EQ(xm_invert33(out, singular), 1);
    EXPECT_EQ(out[1][1], 9);

    const double a[3] = {0, 0, 0};
    const double b[3] = {1, 1, 1};
    const double c[3] = {2, 2, 2};
    const double d[3] = {1, 0, 0};
    EXPECT_TRUE(xm_collinear(a, b, c));
    EXPECT_FALSE(xm_collinear(a, b, d));
    const double e[3] = {0, 1, 0};
    const double f[3] = {1, 1, 0};
    const double g[3] = {1, 1, 1};
    EXPECT_TRUE(xm_coplanar(a, d, f, e));
    EXPECT_FALSE(xm_coplanar(a, d, f, g));
    EXPECT_NEAR(xm_line_dist(e, a, d), 1.0, 1e-15);

    // A camera on its target has no direction: the conversions answer a number, not a NaN.
    EXPECT_FALSE(std::isnan(xm_twist_from_roll(b, b, 0.3)));
    EXPECT_FALSE(std::isnan(xm_roll_from_twist(b, b, 0.3)));
}

TEST(ExchangeMath, IntersectionInThePlane) {
    double out[3] = {};
    const double p1[3] = {0, 0, 5};
    const double p2[3] = {2, 2, 5};
    const double vertical1[3] = {1, -3, 0};
    const double vertical2[3] = {1, 3, 0};
    EXPECT_FALSE(xm_intersect2d(out, p1, p2, vertical1, vertical2, 0.999));
    EXPECT_DOUBLE_EQ(out[0], 1);
    EXPECT_DOUBLE_EQ(out[1], 1);
    EXPECT_DOUBLE_EQ(out[2], 5);
    EXPECT_FALSE(xm_intersect2d(out, vertical1, vertical2, p1, p2, 0.999));
    EXPECT_DOUBLE_EQ(out[1], 1);
    const double q1[3] = {0, 2, 0};
    const double q2[3] = {2, 0, 0};
    EXPECT_FALSE(xm_intersect2d(out, p1, p2, q1, q2, 0.999));
    EXPECT_DOUBLE_EQ(out[0], 1);
    EXPECT_DOUBLE_EQ(out[1], 1);
    const double parallel1[3] = {0, 1, 0};
    const double parallel2[3] = {2, 3, 0};
    EXPECT_TRUE(xm_intersect2d(out, p1, p2, parallel1, parallel2, 0.999));
}

TEST(MappingMatrices, ApplyAndFromPointsExamples) {
    const float shift[12] = {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7};
    const double p[3] = {1, 2, 3};
    double out[3];
    mat43_apply(shift, p, out);
    EXPECT_EQ(out[0], 6);
    EXPECT_EQ(out[1], 8);
    EXPECT_EQ(out[2], 10);

    const double o[3] = {1, 1, 1};
    const double e1[3] = {2, 1, 1};
    const double e2[3] = {1, 3, 1};
    const double e3[3] = {1, 1, 4};
    float m[12];
    mat43_from_points(o, e1, e2, e3, m);
    const float expected[12] = {1, 0, 0, 1, 0, 2, 0, 1, 0, 0, 3, 1};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(m[i], expected[i]) << i;
    }
}

TEST(MappingMatrices, InverseOfSingularAndPermutationMatrices) {
    double result[4][4] = {};
    const double zero_column[4][4] = {{0, 1, 2, 3}, {0, 4, 5, 6}, {0, 7, 8, 9}, {0, 0, 0, 1}};
    EXPECT_EQ(mat44_invert(result, zero_column), 0);
    const double permutation[4][4] = {{0, 0, 1, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}, {0, 1, 0, 0}};
    ASSERT_NE(mat44_invert(result, permutation), 0);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(result[r][c], permutation[c][r]) << r << "," << c;
        }
    }
}

class InsertMatrixTest : public ExchangeHostTest {};

TEST_F(InsertMatrixTest, PlacesTheBlockAndRecordsAHeapRefusal) {
    const double insertion[3] = {10, 20, 30};
    const double normal[3] = {0, 0, 1};
    const double scale[3] = {2, 3, 4};
    const double base[3] = {1, 1, 1};
    double(*matrix)[4] = xm_insert_matrix(insertion, normal, scale, base, M_PI / 2);
    ASSERT_NE(matrix, nullptr);
    // The base point goes to the insertion point; x turns to y, scaled.
    double out[3];
    xm_apply44(out, matrix, base);
    EXPECT_NEAR(out[0], 10, 1e-12);
    EXPECT_NEAR(out[1], 20, 1e-12);
    EXPECT_NEAR(out[2], 30, 1e-12);
    const double along_x[3] = {2, 1, 1};
    xm_apply44(out, matrix, along_x);
    EXPECT_NEAR(out[0], 10, 1e-12);
    EXPECT_NEAR(out[1], 22, 1e-12);
    EXPECT_EQ(matrix[3][3], 1.0);
    rnd_free(matrix);

    host().refuse_malloc = true;
    EXPECT_EQ(xm_insert_matrix(insertion, normal, scale, base, 0), nullptr);
    EXPECT_EQ(xch_error_code(), kXchNoMemory);
    EXPECT_TRUE(host().printed.empty());
    EXPECT_FALSE(rnd_flags().quiet_alloc);
}

}  // namespace
