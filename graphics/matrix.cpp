// Matrix bodies and handle operations, cofactors, and the adjoint transforms.
#include "graphics/matrix.h"

#include <cmath>
#include <new>

#include "graphics/trig.h"

namespace {

bool is_zero(float value) {
    return value == 0.0f;  // +0 and -0 alike
}

// The 3x3 determinant of m without row `row` and column `column`.
float minor(const float m[4][4], int row, int column) {
    float s[3][3];
    // r and c walk the 4x4 matrix while i and j count the kept rows and columns, so the skipped
    // ones leave no gap in s.
    for (int r = 0, i = 0; r < 4; ++r) {
        if (r == row) continue;
        for (int c = 0, j = 0; c < 4; ++c) {
            if (c == column) continue;
            s[i][j++] = m[r][c];
        }
        ++i;
    }
    return s[0][0] * (s[1][1] * s[2][2] - s[1][2] * s[2][1]) -
           s[0][1] * (s[1][0] * s[2][2] - s[1][2] * s[2][0]) +
           s[0][2] * (s[1][0] * s[2][1] - s[1][1] * s[2][0]);
}

// The result is not transposed. inverse swaps the indices itself, while the adjoint transforms
// rely on this untransposed layout to carry normals and planes.
void cofactors(const float m[4][4], float out[4][4]) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            const float sign = (r + c) % 2 == 0 ? 1.0f : -1.0f;
            out[r][c] = sign * minor(m, r, c);
        }
    }
}

}  // namespace

// ---- ZT_Matrix_Data --------------------------------------------------------------------------

ZT_Matrix_Data::ZT_Matrix_Data() {
    set_identity();
}

// The adjoint is left out of the copy: each body deletes its own, so a shared pointer would be
// deleted twice. The copy computes one when asked.
ZT_Matrix_Data::ZT_Matrix_Data(const ZT_Matrix_Data& other)
    : ZT_Counted(other),
      matrix(other.matrix),
      flags(other.flags),
      uniform_scale(other.uniform_scale) {}

ZT_Matrix_Data::~ZT_Matrix_Data() {
    delete adjoint;
}

// Must follow every change to the matrix, because adjoint() hands out the cached cofactors for as
// long as the pointer is set.
void ZT_Matrix_Data::invalidate_adjoint() {
    delete adjoint;
    adjoint = nullptr;
}

void ZT_Matrix_Data::set_identity() {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) matrix.m[r][c] = r == c ? 1.0f : 0.0f;
    }
    // Flags of 0 stand for the identity, and multiply skips the arithmetic on the strength of
    // that.
    flags = 0;
    uniform_scale = 1.0f;
    invalidate_adjoint();
}

// ---- ZT_Matrix -------------------------------------------------------------------------------

ZT_Matrix::ZT_Matrix() : data_(new ZT_Matrix_Data) {}

// Returns the body this handle may change. Callers take null as failure and leave the matrix as it
// was.
ZT_Matrix_Data* ZT_Matrix::writable_data() {
    return data_.write_access();
}

void ZT_Matrix::reset() {
    if (ZT_Matrix_Data* d = writable_data()) d->set_identity();
}

// Points are row vectors, so the product applies this matrix first and then the other. An identity
// on either side makes the result a plain handle assignment.
void ZT_Matrix::multiply(const ZT_Matrix& other, ZT_Matrix& result) const {
    if (other.flags() == 0) {
        result = *this;
        return;
    }
    if (flags() == 0) {
        result = other;
        return;
    }
    // Read both operands before anything is written: the result may be one of them.
    const ZT_General_Matrix a = data_->matrix, b = other.data_->matrix;
    // A uniform scale of 0 means that no single scale is known, and the product carries that on: 2
    // and 3 give 6, 2 and 0 give 0.
    const float scale = data_->uniform_scale * other.data_->uniform_scale;
    ZT_Matrix_Data* d = result.writable_data();
    if (d == nullptr) return;
    float(&m)[4][4] = d->matrix.m;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] +
                      a.m[r][3] * b.m[3][c];
        }
    }
    d->flags = ZT_MATRIX_GENERAL;
    d->uniform_scale = scale;
    const float w = m[3][3];
    if (w != 1.0f && !is_zero(w)) {
        // Dividing by the magnitude keeps the sign of w: for w = -2, k is 0.5 and the corner
        // element becomes -1. The uniform scale shrinks by the same factor, to stay in step with
        // the rows.
        const float k = std::fabs(1.0f / w);
        d->uniform_scale *= k;
        for (auto& row : m) {
            for (float& e : row) e *= k;
        }
    }
    // Re-normalise the rotation rows to the uniform scale (they are not made perpendicular).
    if (!is_zero(d->uniform_scale)) {
        for (int r = 0; r < 3; ++r) {
            const float length = ZD_Sqrt(m[r][0] * m[r][0] + m[r][1] * m[r][1] + m[r][2] * m[r][2]);
            // A row of zero length has no direction to stretch, and dividing by it would spoil the
            // matrix.
            if (is_zero(length)) continue;
            const float factor = d->uniform_scale / length;
            for (int c = 0; c < 3; ++c) m[r][c] *= factor;
        }
    }
    d->invalidate_adjoint();
}

// The translation takes effect after the existing transformation. Multiplying by it adds t[j]
// times a row's fourth element to column j, so rows whose fourth element is 0 need no work.
void ZT_Matrix::translate(float x, float y, float z) {
    ZT_Matrix_Data* d = writable_data();
    if (d == nullptr) return;
    if (!is_zero(z)) {
        d->flags |= ZT_MATRIX_TRANSLATION | ZT_MATRIX_DEPTH;
    } else if (!is_zero(x) || !is_zero(y)) {
        d->flags |= ZT_MATRIX_TRANSLATION;
    }
    const float t[3] = {x, y, z};
    float(&m)[4][4] = d->matrix.m;
    const auto add_translation = [&](int r) {
        for (int j = 0; j < 3; ++j) m[r][j] += t[j] * m[r][3];
    };
    // A general matrix may hold anything in its fourth column, so its upper rows are treated as
    // well.
    if (d->flags == ZT_MATRIX_GENERAL) {
        add_translation(0);
        add_translation(1);
        d->uniform_scale = 0.0f;
    }
    // perspective_projection fills the fourth element of row 2. After a projection with width 2,
    // height 2 and distance 1 that element is 1, so translating x by 5 adds 5 to m[2][0] as well
    // as to m[3][0].
    if ((d->flags & ZT_MATRIX_PERSPECTIVE) != 0) {
        add_translation(2);
        d->uniform_scale = 0.0f;
    }
    // Row 3 holds the offset itself; with m[3][3] at 1 it simply gains x, y and z.
    add_translation(3);
    d->invalidate_adjoint();
}

void ZT_Matrix::scale(float sx, float sy, float sz) {
    ZT_Matrix_Data* d = writable_data();
    if (d == nullptr) return;
    if (sz != 1.0f) {
        d->flags |= ZT_MATRIX_SCALE | ZT_MATRIX_DEPTH;
    } else if (sx != 1.0f || sy != 1.0f) {
        d->flags |= ZT_MATRIX_SCALE;
    }
    // Equal unless ordered apart: a not-a-number counts as equal.
    const bool uniform = !(sx < sy || sx > sy) && !(sy < sz || sy > sz);
    // Unequal factors set the scale to 0, and later scaling cannot bring it back, since 0 times
    // any finite factor stays 0.
    d->uniform_scale = uniform ? d->uniform_scale * sx : 0.0f;
    // Columns are scaled in all four rows because the scale comes after the existing
    // transformation: an x offset of 10 scaled by 2 becomes 20.
    for (auto& row : d->matrix.m) {
        row[0] *= sx;
        row[1] *= sy;
        row[2] *= sz;
    }
    d->invalidate_adjoint();
}

// Column `target` of every row += tan(angle) x column `source`, when the angle is taken.
void ZT_Matrix::shear(float angle, int target, int source, std::uint16_t flags) {
    // A zero angle returns before the flags and the uniform scale are touched, so an identity is
    // still recognised as one.
    if (is_zero(angle)) return;
    float sine, cosine;
    ZD_SinCos(angle, &sine, &cosine);
    // The tangent does not exist where the cosine is 0, so the matrix is left alone.
    if (is_zero(cosine)) return;
    // The caller must already have called writable_data(), because this pointer is written through
    // without another check.
    ZT_Matrix_Data* d = data_.get();
    const float tangent = sine / cosine;
    // With target 0, source 1 and a tangent of 1, the point (3, 2) moves to (5, 2).
    for (auto& row : d->matrix.m) row[target] += tangent * row[source];
    d->flags |= flags;
    d->uniform_scale = 0.0f;
}

// Both shears read column 0 and neither writes it, so the second works from the same x as the
// first and their order does not matter.
void ZT_Matrix::shear_x(float angle_z, float angle_y) {
    if (writable_data() == nullptr) return;
    shear(angle_y, 1, 0, ZT_MATRIX_ROTATION);
    shear(angle_z, 2, 0, ZT_MATRIX_ROTATION | ZT_MATRIX_DEPTH);
    data_->invalidate_adjoint();
}

void ZT_Matrix::shear_y(float angle_z, float angle_x) {
    if (writable_data() == nullptr) return;
    shear(angle_x, 0, 1, ZT_MATRIX_ROTATION);
    shear(angle_z, 2, 1, ZT_MATRIX_ROTATION | ZT_MATRIX_DEPTH);
    data_->invalidate_adjoint();
}

// Here z is the source of both shears, so depth now affects x and y and both carry the depth flag.
void ZT_Matrix::shear_z(float angle_y, float angle_x) {
    if (writable_data() == nullptr) return;
    shear(angle_x, 0, 2, ZT_MATRIX_ROTATION | ZT_MATRIX_DEPTH);
    shear(angle_y, 1, 2, ZT_MATRIX_ROTATION | ZT_MATRIX_DEPTH);
    data_->invalidate_adjoint();
}

// Returns -1 on success and 0 when the matrix is singular or no writable body can be had; the
// result's matrix is then not written. The determinant is expanded along the first row from
// cofactors already at hand.
int ZT_Matrix::inverse(ZT_Matrix& result) const {
    float c[4][4];
    // The cofactors go into a local array and the determinant is taken before anything is written,
    // so the result may be this same matrix.
    cofactors(data_->matrix.m, c);
    const float(&m)[4][4] = data_->matrix.m;
    const float determinant =
        m[0][0] * c[0][0] + m[0][1] * c[0][1] + m[0][2] * c[0][2] + m[0][3] * c[0][3];
    if (is_zero(determinant) || std::isnan(determinant)) return 0;
    ZT_Matrix_Data* d = result.writable_data();
    if (d == nullptr) return 0;
    const float k = 1.0f / determinant;
    for (int r = 0; r < 4; ++r) {
        // The swapped indices transpose the cofactors; divided by the determinant, that is the
        // inverse.
        for (int col = 0; col < 4; ++col) d->matrix.m[r][col] = c[col][r] * k;
    }
    d->flags = ZT_MATRIX_GENERAL;
    d->uniform_scale = 0.0f;
    d->invalidate_adjoint();
    return -1;
}

// Row `row` of the 3x3 part becomes v, with the flags the caller derived from v. The uniform
// scale survives as v's diagonal component when the two other diagonal terms equal it.
void ZT_Matrix::set_basis(int row, const ZT_Vector3D& v, std::uint16_t flags) {
    ZT_Matrix_Data* d = writable_data();
    if (d == nullptr) return;
    float(&m)[4][4] = d->matrix.m;
    const float components[3] = {v.x, v.y, v.z};
    const float diagonal = components[row];
    bool similar = true;
    for (int i = 0; i < 3; ++i) {
        if (i != row && m[i][i] != diagonal) similar = false;
    }
    d->uniform_scale = similar ? diagonal : 0.0f;
    // Flags are only added here; replacing a row does not clear what earlier calls set.
    d->flags |= flags;
    for (int c = 0; c < 3; ++c) m[row][c] = components[c];
    d->invalidate_adjoint();
}

void ZT_Matrix::basis_x(const ZT_Vector3D& v) {
    set_basis(0, v, (is_zero(v.y) ? 0 : ZT_MATRIX_ROTATION) | (is_zero(v.z) ? 0 : ZT_MATRIX_DEPTH));
}

void ZT_Matrix::basis_y(const ZT_Vector3D& v) {
    set_basis(1, v, (is_zero(v.x) ? 0 : ZT_MATRIX_ROTATION) | (is_zero(v.z) ? 0 : ZT_MATRIX_DEPTH));
}

void ZT_Matrix::basis_z(const ZT_Vector3D& v) {
    const bool off_axis = !is_zero(v.x) || !is_zero(v.y);
    set_basis(2, v,
              (off_axis ? ZT_MATRIX_ROTATION | ZT_MATRIX_DEPTH : 0) |
                  (v.z != 1.0f ? ZT_MATRIX_DEPTH : 0));
}

namespace {

// The diagonal projection shared by both forms; returns whether its three scales have one
// magnitude.
bool set_projection(ZT_Matrix_Data& d, float width, float height, float distance) {
    // Half the width maps to 1: for width 640, x = 320 gives 320 * 2 / 640 = 1. None of the three
    // sizes may be 0, as each is a divisor.
    const float sx = 2.0f / width, sy = 2.0f / height, sz = 1.0f / distance;
    d.set_identity();
    d.matrix.m[0][0] = sx;
    d.matrix.m[1][1] = sy;
    d.matrix.m[2][2] = sz;
    const bool one_magnitude = (sx == sz || sx == -sz) && (sy == sz || sy == -sz);
    const bool all_one = sx == 1.0f && sy == 1.0f && sz == 1.0f;
    // Width 2, height 2 and distance 1 give three scales of 1, the identity, which must carry
    // flags 0.
    d.flags = one_magnitude && all_one ? 0 : ZT_MATRIX_SCALE;
    if (sz != 1.0f) d.flags |= ZT_MATRIX_DEPTH;
    d.uniform_scale = one_magnitude ? sz : 0.0f;
    return one_magnitude;
}

}  // namespace

void ZT_Matrix::parallel_projection(float width, float height, float distance) {
    if (ZT_Matrix_Data* d = writable_data()) set_projection(*d, width, height, distance);
}

void ZT_Matrix::perspective_projection(float width, float height, float distance) {
    ZT_Matrix_Data* d = writable_data();
    if (d == nullptr) return;
    set_projection(*d, width, height, distance);
    // Together with the 1 in m[3][3] this makes w equal z / distance + 1. Points at z = 0 keep
    // their size; with distance 100, a point at z = 100 gets w = 2 and its x and y are halved.
    d->matrix.m[2][3] = d->matrix.m[2][2];
    d->flags |= ZT_MATRIX_PERSPECTIVE;
    // The size now depends on depth, so no single scale applies.
    d->uniform_scale = 0.0f;
}

void ZT_Matrix::transform(const ZT_Point3D& in, ZT_Point3D& out, float* w) const {
    transform(1, &in, &out, w);
}

void ZT_Matrix::transform(int count, const ZT_Point3D* in, ZT_Point3D* out, float* w) const {
    const float(&m)[4][4] = data_->matrix.m;
    for (int i = 0; i < count; ++i) {
        const ZT_Point3D& p = in[i];
        // The three coordinates are held in locals until the point is finished, so input and
        // output may be the same array.
        float x = p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0];
        float y = p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1];
        float z = p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2];
        const float h = p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3];
        // A point with w of 0 or less is stored undivided. Callers that must tell such points
        // apart need to pass the w array.
        if (h > 0.0f && h != 1.0f) {
            x /= h;
            y /= h;
            z /= h;
        }
        out[i] = ZT_Point3D(x, y, z);
        if (w != nullptr) w[i] = h;
    }
}

// Computes the cofactors on first use and keeps them in the body, so even this const method writes
// to it. The result is null when allocation fails, and the pointer is good only until the matrix
// next changes.
const ZT_Matrix_Adjoint* ZT_Matrix::adjoint() const {
    ZT_Matrix_Data* d = data_.get();
    if (d->adjoint == nullptr) {
        d->adjoint = new (std::nothrow) ZT_Matrix_Adjoint;
        if (d->adjoint != nullptr) cofactors(d->matrix.m, d->adjoint->m);
    }
    return d->adjoint;
}

// ---- ZT_Matrix_Adjoint -----------------------------------------------------------------------

void ZT_Matrix_Adjoint::transform(const ZT_Vector3D& in, ZT_Vector3D& out) const {
    // Cofactors keep a normal perpendicular under uneven scaling. Scaling x by 2 gives the
    // cofactors 1, 2, 2, so (1, 1, 0) becomes (1, 2, 0), still at right angles to the surface
    // direction (1, -1, 0), now (2, -1, 0).
    out = ZT_Vector3D(in.x * m[0][0] + in.y * m[1][0] + in.z * m[2][0],
                      in.x * m[0][1] + in.y * m[1][1] + in.z * m[2][1],
                      in.x * m[0][2] + in.y * m[1][2] + in.z * m[2][2]);
    // The cofactors differ from the inverse transpose by the determinant, and scaling to unit
    // length removes its magnitude.
    out.normalize();
}

void ZT_Matrix_Adjoint::transform(int count, const ZT_Vector3D* in, ZT_Vector3D* out) const {
    for (int i = 0; i < count; ++i) transform(in[i], out[i]);
}

void ZT_Matrix_Adjoint::transform(const ZT_Plane& in, ZT_Plane& out) const {
    float r[4];
    for (int c = 0; c < 4; ++c) {
        // The fourth column brings in the translation: moving by 5 along z puts -5 in m[2][3], so
        // the plane z = 0 becomes z - 5 = 0. The sums go to a local array, so in and out may be
        // the same plane.
        r[c] = in.a * m[0][c] + in.b * m[1][c] + in.c * m[2][c] + in.d * m[3][c];
    }
    // The length covers the normal alone, but d is divided by it too, or the plane would shift.
    const float length = ZD_Sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    // Without a normal there is no plane to scale, so callers get four zeros instead of a division
    // by 0.
    if (is_zero(length)) {
        out = ZT_Plane{0.0f, 0.0f, 0.0f, 0.0f};
        return;
    }
    out = ZT_Plane{r[0] / length, r[1] / length, r[2] / length, r[3] / length};
}

void ZT_Matrix_Adjoint::transform(int count, const ZT_Plane* in, ZT_Plane* out) const {
    for (int i = 0; i < count; ++i) transform(in[i], out[i]);
}
