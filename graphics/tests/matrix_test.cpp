// Matrices against a double-precision reference computed here, their flag and uniform-scale
// bookkeeping, the adjoint transforms, and the table trigonometry against the C library.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include "graphics/matrix.h"
#include "graphics/trig.h"

namespace zt_test {
namespace {

// An independent 4x4 in doubles, row-vector convention (p' = p x M).
using Reference = std::array<std::array<double, 4>, 4>;

Reference identity() {
    Reference m{};
    for (int i = 0; i < 4; ++i) m[i][i] = 1.0;
    return m;
}

// With row vectors the left factor acts first, so product(a, b) means a and then b. The sums rely
// on m starting at zero.
Reference product(const Reference& a, const Reference& b) {
    Reference m{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            for (int k = 0; k < 4; ++k) m[r][c] += a[r][k] * b[k][c];
        }
    }
    return m;
}

// The offset sits in the fourth row, where a point's w of 1 picks it up.
Reference translation(double x, double y, double z) {
    Reference m = identity();
    m[3] = {x, y, z, 1.0};
    return m;
}

Reference scaling(double x, double y, double z) {
    Reference m = identity();
    m[0][0] = x, m[1][1] = y, m[2][2] = z;
    return m;
}

double tangent(double degrees) {
    return std::tan(degrees * std::numbers::pi / 180.0);
}

// A tolerance of 0.0 demands exact equality, which the callers use where the elements are small
// whole numbers.
void expect_near(const ZT_Matrix& matrix, const Reference& reference, double tolerance) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(matrix.element(r, c), reference[r][c], tolerance) << r << "," << c;
        }
    }
}

// Each call appends its transform on the right, so the scale acts first and the shear last. The
// point (1, 1, 1) becomes (2, 3, 4), then (3, 1, 9), and finally x = 3 + 9 tan(20) = 6.28.
TEST(Matrix, AppendedTransformsMatchTheReferenceProduct) {
    ZT_Matrix m;
    m.scale(2.0f, 3.0f, 4.0f);
    m.translate(1.0f, -2.0f, 5.0f);
    m.shear_z(10.0f, 20.0f);  // x += tan(20) z, y += tan(10) z
    Reference shear = identity();
    // The row is the source axis and the column the axis that moves. The arguments are crossed:
    // the second angle of shear_z drives x and the first drives y.
    shear[2][0] = tangent(20.0);
    shear[2][1] = tangent(10.0);
    const Reference expected = product(product(scaling(2, 3, 4), translation(1, -2, 5)), shear);
    expect_near(m, expected, 1e-3);  // tangents from the five-place tables
    EXPECT_EQ(m.flags(),
              ZT_MATRIX_ROTATION | ZT_MATRIX_SCALE | ZT_MATRIX_TRANSLATION | ZT_MATRIX_DEPTH);
    // Zero stands for "no uniform scale", not for a scale of zero.
    EXPECT_EQ(m.uniform_scale(), 0.0f);

    ZT_Point3D out;
    float w = 0.0f;
    m.transform(ZT_Point3D(1.0f, 1.0f, 1.0f), out, &w);
    const double x = 1 * expected[0][0] + 1 * expected[1][0] + 1 * expected[2][0] + expected[3][0];
    EXPECT_NEAR(out.x, x, 1e-3);
    EXPECT_EQ(w, 1.0f);
}

// The depth flag depends on whether the z column is touched: sx writes element (0, 2), whereas the
// zero first angle of sy leaves z alone.
TEST(Matrix, ShearsXAndYMoveTheirTargetColumns) {
    ZT_Matrix sx, sy;
    sx.shear_x(30.0f, 45.0f);  // y += tan(45) x; z += tan(30) x
    sy.shear_y(0.0f, 45.0f);   // x += tan(45) y only
    EXPECT_NEAR(sx.element(0, 1), 1.0, 1e-4);
    EXPECT_NEAR(sx.element(0, 2), tangent(30.0), 1e-4);
    EXPECT_NEAR(sy.element(1, 0), 1.0, 1e-4);
    EXPECT_EQ(sy.flags(), ZT_MATRIX_ROTATION);
    EXPECT_EQ(sx.flags(), ZT_MATRIX_ROTATION | ZT_MATRIX_DEPTH);
}

// Comparing the body pointers shows that no product is computed, whichever side the identity is
// on.
TEST(Matrix, ProductWithAnIdentitySharesTheOtherBody) {
    ZT_Matrix a, identity_matrix, result;
    a.translate(1.0f, 2.0f, 3.0f);
    a.multiply(identity_matrix, result);
    EXPECT_EQ(result.data(), a.data());
    identity_matrix.multiply(a, result);
    EXPECT_EQ(result.data(), a.data());
}

// The raw product has the fourth row (4, 0, 0, 2) and 2 at (2, 2). Multiplying everything by 1/2
// gives (2, 0, 0, 1) and 1.
TEST(Matrix, ProductIsNormalisedToUnitW) {
    ZT_Matrix a, b, result;
    a.scale(1.0f, 1.0f, 2.0f);
    // Writing elements directly bypasses the bookkeeping, so the flags and the uniform scale have
    // to be set by hand to agree with them.
    ZT_Matrix_Data* d = b.writable_data();
    d->matrix.m[3][3] = 2.0f;
    d->matrix.m[3][0] = 4.0f;
    d->flags = ZT_MATRIX_GENERAL;
    d->uniform_scale = 0.0f;
    a.multiply(b, result);
    EXPECT_EQ(result.element(3, 3), 1.0f);
    EXPECT_EQ(result.element(3, 0), 2.0f);
    EXPECT_EQ(result.element(2, 2), 1.0f);  // scaled by 0.5 throughout
    EXPECT_EQ(result.flags(), ZT_MATRIX_GENERAL);

    // The pointer is fetched again for the second edit, since a body may have become shared since
    // the first one.
    d = b.writable_data();
    d->matrix.m[3][3] = -2.0f;
    // The divisor is the magnitude of the corner element, so -2 becomes -1 and the sign of w
    // survives.
    a.multiply(b, result);
    EXPECT_EQ(result.element(3, 3), -1.0f);
}

// The rotation accumulates in place, which needs multiply to cope with a result that is also its
// left operand. After 51 turns of 30 degrees row 0 must be (0, 1, 0).
TEST(Matrix, ProductIntoAnOperandAndRenormalisedRotationRows) {
    ZT_Matrix rotation;
    const double angle = 30.0 * std::numbers::pi / 180.0;
    rotation.basis_x(ZT_Vector3D(std::cos(angle), std::sin(angle), 0.0f));
    rotation.basis_y(ZT_Vector3D(-std::sin(angle), std::cos(angle), 0.0f));
    ZT_Matrix_Data* d = rotation.writable_data();
    d->uniform_scale = 1.0f;  // mark it a similarity
    ZT_Matrix m = rotation;
    for (int i = 0; i < 50; ++i) m.multiply(rotation, m);  // 51 x 30 degrees = 1530 = 90 mod 360
    EXPECT_NEAR(m.element(0, 0), 0.0, 1e-4);
    EXPECT_NEAR(m.element(0, 1), 1.0, 1e-4);
    for (int r = 0; r < 3; ++r) {
        // The tight 1e-6 bound on the row lengths would expose rounding drift piling up over the
        // 50 products.
        const double length = std::hypot(m.element(r, 0), m.element(r, 1), m.element(r, 2));
        EXPECT_NEAR(length, 1.0, 1e-6) << r;
    }
}

// Equal factors keep the uniform scale, here 2. The unequal second call makes the diagonal (2, 6,
// 2) and resets it to 0.
TEST(Matrix, ScaleBookkeeping) {
    ZT_Matrix m;
    m.scale(2.0f, 2.0f, 2.0f);
    EXPECT_EQ(m.uniform_scale(), 2.0f);
    m.scale(1.0f, 3.0f, 1.0f);
    expect_near(m, scaling(2, 6, 2), 0.0);
    EXPECT_EQ(m.uniform_scale(), 0.0f);
    EXPECT_EQ(m.flags(), ZT_MATRIX_SCALE | ZT_MATRIX_DEPTH);

    ZT_Matrix plain;
    ZT_Matrix shared = plain;
    // A zero offset and unit factors add no flags, yet the calls still detach the body from the
    // one plain holds.
    shared.translate(0.0f, 0.0f, 0.0f);
    shared.scale(1.0f, 1.0f, 1.0f);
    EXPECT_EQ(shared.flags(), 0);
    EXPECT_NE(shared.data(), plain.data());  // made unshared all the same
    expect_near(shared, identity(), 0.0);
}

// With a nonzero fourth column, a translation adds m[r][3] times the offset to each row. Row 0
// becomes (1 + 0.5 x 2, 0.5 x 4, 0.5 x 6, 0.5) = (2, 2, 3, 0.5). In the affine case below, that
// column is zero in rows 0 to 2, so only row 3 changes.
TEST(Matrix, TranslateOfAGeneralMatrixAlsoMovesRowsZeroAndOne) {
    ZT_Matrix m;
    ZT_Matrix_Data* d = m.writable_data();
    d->matrix.m[0][3] = 0.5f;
    d->flags = ZT_MATRIX_GENERAL;
    m.translate(2.0f, 4.0f, 6.0f);
    Reference start = identity();
    start[0][3] = 0.5;
    expect_near(m, product(start, translation(2, 4, 6)), 1e-6);

    ZT_Matrix affine;
    affine.scale(2.0f, 2.0f, 2.0f);
    affine.translate(1.0f, 1.0f, 1.0f);
    expect_near(affine, product(scaling(2, 2, 2), translation(1, 1, 1)), 0.0);
}

// The return value is -1 on success and 0 on refusal. A successful result is flagged general with
// no uniform scale, even though this input is affine.
TEST(Matrix, InverseMatchesTheReferenceAndRefusesSingularMatrices) {
    ZT_Matrix m;
    m.scale(2.0f, 4.0f, 0.5f);
    m.shear_x(0.0f, 30.0f);
    m.translate(3.0f, -1.0f, 2.0f);
    ZT_Matrix inverse;
    ASSERT_EQ(m.inverse(inverse), -1);
    EXPECT_EQ(inverse.flags(), ZT_MATRIX_GENERAL);
    EXPECT_EQ(inverse.uniform_scale(), 0.0f);
    Reference forward{}, backward{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            forward[r][c] = m.element(r, c);
            backward[r][c] = inverse.element(r, c);
        }
    }
    // Multiplying the matrix by its inverse checks every element without an inverse worked out by
    // hand.
    const Reference one = product(forward, backward);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(one[r][c], r == c ? 1.0 : 0.0, 1e-5);
    }

    // A zero y factor makes the determinant zero. The destination must then keep its earlier
    // translation and flags, so a caller can rely on its old contents after a 0.
    ZT_Matrix singular;
    singular.scale(1.0f, 0.0f, 1.0f);
    ZT_Matrix kept;
    kept.translate(7.0f, 0.0f, 0.0f);
    EXPECT_EQ(singular.inverse(kept), 0);
    EXPECT_EQ(kept.element(3, 0), 7.0f);
    EXPECT_EQ(kept.flags(), ZT_MATRIX_TRANSLATION);
}

// Flags follow from where the new row has nonzero elements: (1, 0, 3) reaches into z and adds only
// depth, (2, 1, 0) mixes x and y and adds rotation. The last row makes the diagonal 1, 1, 2, which
// ends the uniform scale.
TEST(Matrix, BasesReplaceOneRowAndAddTheirFlags) {
    ZT_Matrix m;
    m.basis_z(ZT_Vector3D(0.0f, 0.0f, 1.0f));  // the identity's own row
    EXPECT_EQ(m.flags(), 0);
    EXPECT_EQ(m.uniform_scale(), 1.0f);
    m.basis_x(ZT_Vector3D(1.0f, 0.0f, 3.0f));
    EXPECT_EQ(m.flags(), ZT_MATRIX_DEPTH);
    EXPECT_EQ(m.uniform_scale(), 1.0f);  // m11 and m22 still equal v.x
    m.basis_y(ZT_Vector3D(2.0f, 1.0f, 0.0f));
    EXPECT_EQ(m.flags(), ZT_MATRIX_DEPTH | ZT_MATRIX_ROTATION);
    m.basis_z(ZT_Vector3D(0.0f, 0.0f, 2.0f));
    EXPECT_EQ(m.uniform_scale(), 0.0f);
    Reference expected = identity();
    expected[0] = {1, 0, 3, 0};
    expected[1] = {2, 1, 0, 0};
    expected[2] = {0, 0, 2, 0};
    expect_near(m, expected, 0.0);
}

// For width 2, height 2 and depth 5 the factors are 2/2, 2/2 and 1/5, and the 1/5 at row 2, column
// 3 makes w = 1 + z/5.
TEST(Matrix, Projections) {
    ZT_Matrix perspective;
    perspective.perspective_projection(2.0f, 2.0f, 5.0f);
    Reference expected = scaling(1, 1, 0.2);
    expected[2][3] = 0.2;
    expect_near(perspective, expected, 1e-7);
    EXPECT_EQ(perspective.flags(), ZT_MATRIX_SCALE | ZT_MATRIX_DEPTH | ZT_MATRIX_PERSPECTIVE);
    EXPECT_EQ(perspective.uniform_scale(), 0.0f);

    // A projection replaces the matrix instead of being appended: the translation is gone, and
    // 2/2, 2/2, 1/1 leave a plain identity.
    ZT_Matrix parallel;
    parallel.translate(1.0f, 1.0f, 1.0f);
    parallel.parallel_projection(2.0f, 2.0f, 1.0f);
    expect_near(parallel, identity(), 0.0);
    EXPECT_EQ(parallel.flags(), 0);
    EXPECT_EQ(parallel.uniform_scale(), 1.0f);

    ZT_Matrix uniform;
    uniform.parallel_projection(-4.0f, 4.0f, 2.0f);  // |sx| = |sy| = |sz| = 0.5
    EXPECT_EQ(uniform.flags(), ZT_MATRIX_SCALE | ZT_MATRIX_DEPTH);
    EXPECT_EQ(uniform.uniform_scale(), 0.5f);
}

// Here w = 1 + z/5, so z = 5, -5 and -10 give 2, 0 and -1. Only the first point is divided; the
// others come out with their undivided coordinates, and a caller has to look at w to tell.
TEST(Matrix, TransformDividesByPositiveWOnly) {
    ZT_Matrix perspective;
    perspective.perspective_projection(2.0f, 2.0f, 5.0f);
    const ZT_Point3D in[3] = {{1.0f, 2.0f, 5.0f}, {1.0f, 2.0f, -5.0f}, {1.0f, 2.0f, -10.0f}};
    ZT_Point3D out[3];
    float w[3];
    perspective.transform(3, in, out, w);
    EXPECT_EQ(w[0], 2.0f);
    EXPECT_EQ(out[0].x, 0.5f);
    EXPECT_EQ(out[0].z, 0.5f);
    EXPECT_EQ(w[1], 0.0f);  // undivided
    EXPECT_EQ(out[1].x, 1.0f);
    EXPECT_EQ(w[2], -1.0f);
    EXPECT_EQ(out[2].y, 2.0f);
    // A null w pointer is accepted and the division still happens: y = 2/2 = 1.
    perspective.transform(in[0], out[0], nullptr);
    EXPECT_EQ(out[0].y, 1.0f);
}

// Planes and normals need the inverse transpose, not the matrix itself. Under this scale and shift
// x + y - 2 = 0 becomes x/2 + y - 2 = 0, which the moved points (2, 1, 3) and (4, 0, 3) satisfy.
TEST(MatrixAdjoint, NormalsAndPlanesFollowThePoints) {
    ZT_Matrix m;
    m.scale(2.0f, 1.0f, 1.0f);
    m.translate(0.0f, 0.0f, 3.0f);
    const ZT_Matrix_Adjoint* adjoint = m.adjoint();
    ASSERT_NE(adjoint, nullptr);
    EXPECT_EQ(m.adjoint(), adjoint);  // kept until the next change

    // The plane x + y - 2 = 0 through (1, 1, 0) and (2, 0, 0).
    ZT_Plane plane{1.0f, 1.0f, 0.0f, -2.0f}, moved;
    adjoint->transform(plane, moved);
    for (const ZT_Point3D& p : {ZT_Point3D(1.0f, 1.0f, 0.0f), ZT_Point3D(2.0f, 0.0f, 0.0f)}) {
        ZT_Point3D q;
        m.transform(p, q, nullptr);
        EXPECT_NEAR(moved.a * q.x + moved.b * q.y + moved.c * q.z + moved.d, 0.0, 1e-5);
    }
    EXPECT_NEAR(std::hypot(moved.a, moved.b, moved.c), 1.0, 1e-5);

    // The x part is divided by the scale of 2, giving (0.5, 1, 0), which has unit form (1, 2, 0) /
    // sqrt(5).
    ZT_Vector3D normal(1.0f, 1.0f, 0.0f), turned;
    adjoint->transform(normal, turned);
    EXPECT_NEAR(turned.x, 1.0 / std::sqrt(5.0), 1e-4);
    EXPECT_NEAR(turned.y, 2.0 / std::sqrt(5.0), 1e-4);

    // A plane without a normal cannot be brought to unit length; its d comes out as 0.
    ZT_Plane zero{0.0f, 0.0f, 0.0f, 1.0f};
    adjoint->transform(zero, moved);
    EXPECT_EQ(moved.d, 0.0f);

    // Even a scale by one drops the kept adjoint, so it has to be requested again after any such
    // call.
    m.scale(1.0f, 1.0f, 1.0f);
    EXPECT_EQ(m.data()->adjoint, nullptr);
}

// The zero vector stays zero instead of turning into NaN, and a vector along an axis comes out
// exact.
TEST(Vector, NormalizeToFivePlaces) {
    ZT_Vector3D zero(0.0f, 0.0f, 0.0f);
    zero.normalize();
    EXPECT_EQ(zero.x, 0.0f);
    ZT_Vector3D axis(0.0f, 0.0f, -3.0f);
    axis.normalize();
    EXPECT_EQ(axis.z, -1.0f);
    EXPECT_EQ(axis.x, 0.0f);
    for (const ZT_Vector3D& v :
         {ZT_Vector3D(1, 2, 3), ZT_Vector3D(-5, 0.1f, 4), ZT_Vector3D(1, 1, 1),
          ZT_Vector3D(7, -7, 0), ZT_Vector3D(0.001f, 0, 0)}) {
        ZT_Vector3D n = v;
        n.normalize();
        const double length = std::hypot(v.x, v.y, v.z);
        EXPECT_NEAR(n.x, v.x / length, 2e-5);
        EXPECT_NEAR(n.y, v.y / length, 2e-5);
        EXPECT_NEAR(n.z, v.z / length, 2e-5);
    }
}

// ---- Trigonometry ----------------------------------------------------------------------------

TEST(Trig, CosineAndSineWithinTheTablesPrecision) {
    // The step of 0.37 lands mostly between whole degrees, where interpolation is at work, and the
    // range spans several turns of either sign.
    for (float degrees = -1000.0f; degrees <= 1000.0f; degrees += 0.37f) {
        float sine, cosine;
        ZD_SinCos(degrees, &sine, &cosine);
        const double radians = degrees * std::numbers::pi / 180.0;
        // Five-place tables and a linear step within one degree.
        EXPECT_NEAR(cosine, std::cos(radians), 2e-4) << degrees;
        EXPECT_NEAR(sine, std::sin(radians), 2e-4) << degrees;
        // Exact equality: both functions must give the same cosine for the same angle.
        EXPECT_EQ(ZD_Cos(degrees), cosine);
    }
}

TEST(Trig, RangeReductionAndLimits) {
    EXPECT_EQ(ZD_Cos(-360.0f), 1.0f);
    EXPECT_EQ(ZD_Cos(720.5f), ZD_Cos(0.5f));
    // Beyond the limit the angle counts as 0 rather than being reduced: 2e7 is 200 degrees past a
    // full turn, whose cosine is about -0.94, yet the result is 1. NaN is handled the same way.
    EXPECT_EQ(ZD_Cos(2e7f), 1.0f);
    EXPECT_EQ(ZD_Cos(NAN), 1.0f);
    float sine, cosine;
    ZD_SinCos(-2e7f, &sine, &cosine);
    EXPECT_EQ(sine, 0.0f);
    // A whole degree returns its table entry unchanged, hence the exact five-place value.
    EXPECT_EQ(ZD_Cos(1.0f), 0.99985f);
    ZD_SinCos(90.0f, &sine, &cosine);
    EXPECT_EQ(sine, 1.0f);
    EXPECT_EQ(cosine, 0.0f);
}

TEST(Trig, ArcCosine) {
    // Linear steps of 1/250 lose precision only near the ends, where acos is steep.
    for (float x = -0.95f; x <= 0.95f; x += 0.013f) {
        EXPECT_NEAR(ZD_ACos(x), std::acos(x) * 180.0 / std::numbers::pi, 0.01) << x;
    }
    EXPECT_EQ(ZD_ACos(1.0f), 0.0f);
    EXPECT_EQ(ZD_ACos(0.0f), 90.0f);
    EXPECT_EQ(ZD_ACos(-1.0f), 180.0f);
    // Arguments just outside the domain, as rounding can produce, give the nearest end of the
    // range instead of NaN.
    EXPECT_EQ(ZD_ACos(1.00005f), 0.0f);
    EXPECT_EQ(ZD_ACos(-1.00005f), 180.0f);
    EXPECT_EQ(ZD_ACos(2.0f), 0.0f);
    EXPECT_EQ(ZD_ACos(NAN), 0.0f);
}

// Negative input gives 0 where the C library's square root would give NaN.
TEST(Trig, SquareRoot) {
    EXPECT_EQ(ZD_Sqrt(16.0f), 4.0f);
    EXPECT_EQ(ZD_Sqrt(-4.0f), 0.0f);
    EXPECT_EQ(ZD_Sqrt(-0.0f), 0.0f);
}

}  // namespace
}  // namespace zt_test
