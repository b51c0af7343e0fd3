// Vectors, 4x4 matrices of row vectors and the viewing frame.
#include <cmath>
#include <cstring>

#include "render/pipeline/shared_math.h"

// Works on caller-supplied arrays and keeps no state. The matrix routines build up to mat4_view,
// which joins a translation with the inverse of the axes. Routines that can meet a degenerate
// input return 0, and they differ in what they leave behind: vec_normalize, vecn_unit_diff and
// mat4_view do not touch the output, while vecn_normalize writes zeros. A caller that ignores the
// result must allow for that.
int vec_normalize(const double v[3], double out[3]) {
    const double squared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    if (squared <= 1e-12) return 0;
    const double length = std::sqrt(squared);
    for (int i = 0; i < 3; ++i) out[i] = v[i] / length;
    return 1;
}

void mat4_identity(double m[4][4]) {
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) m[row][column] = row == column ? 1.0 : 0.0;
    }
}

void mat4_translate(const double p[3], double m[4][4]) {
    mat4_identity(m);
    for (int i = 0; i < 3; ++i) m[3][i] = p[i];
}

void mat4_translate_neg(const double p[3], double m[4][4]) {
    mat4_identity(m);
    for (int i = 0; i < 3; ++i) m[3][i] = -p[i];
}

void mat3_cofactors(const double m[3][3], double out[3][3]) {
    for (int row = 0; row < 3; ++row) {
        // Taking the next two rows and columns cyclically builds the cofactor's sign in. Row 0,
        // column 1 gives m[1][2]·m[2][0] - m[1][0]·m[2][2], already negated. `out` must not be
        // `m`, which is still being read.
        const int r1 = (row + 1) % 3, r2 = (row + 2) % 3;
        for (int column = 0; column < 3; ++column) {
            const int c1 = (column + 1) % 3, c2 = (column + 2) % 3;
            out[row][column] = m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1];
        }
    }
}

int mat4_view(const double eye[3], const double x_axis[3], const double y_axis[3], double m[4][4]) {
    // Row i of `axes` is axis i: a frame point (a, b, c) is the world point (a, b, c)·axes + eye,
    // so a world point's frame coordinates are (p - eye)·axes⁻¹.
    double axes[3][3];
    std::memcpy(axes[0], x_axis, sizeof axes[0]);
    std::memcpy(axes[1], y_axis, sizeof axes[1]);
    vec_cross(x_axis, y_axis, axes[2]);
    double cofactors[3][3];
    mat3_cofactors(axes, cofactors);
    // Expands along the first row. As the third axis is the cross product of the other two, this
    // equals its squared length and vanishes when they are parallel.
    const double determinant =
        axes[0][0] * cofactors[0][0] + axes[0][1] * cofactors[0][1] + axes[0][2] * cofactors[0][2];
    if (std::fabs(determinant) < 1e-300) return 0;
    double rotation[4][4];
    mat4_identity(rotation);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // The swapped indices transpose the cofactors, which makes this a true inverse, so the
            // axes need not be perpendicular or of unit length.
            rotation[row][column] = cofactors[column][row] / determinant;
        }
    }
    double move[4][4];
    mat4_translate_neg(eye, move);
    // With row vectors the left factor acts first: the point is moved to the eye's origin, then
    // expressed in the axes.
    mat4_mul(move, rotation, m);
    return 1;
}

void vecn_neg(int n, const double* v, double* out) {
    for (int i = 0; i < n; ++i) out[i] = -v[i];
}

void vecn_add(int n, const double* a, const double* b, double* out) {
    for (int i = 0; i < n; ++i) out[i] = a[i] + b[i];
}

void vecn_scale(int n, const double* v, double factor, double* out) {
    for (int i = 0; i < n; ++i) out[i] = v[i] * factor;
}

double vecn_length(int n, const double* v) {
    double squared = 0.0;
    for (int i = 0; i < n; ++i) squared += v[i] * v[i];
    return std::sqrt(squared);
}

int vecn_normalize(int n, const double* v, double* out) {
    const double length = vecn_length(n, v);
    // Only an exact zero is refused here, unlike the tolerance in vec_normalize.
    if (length == 0.0) {
        for (int i = 0; i < n; ++i) out[i] = 0.0;
        return 0;
    }
    vecn_scale(n, v, 1.0 / length, out);
    return 1;
}

int vecn_unit_diff(int n, const double* a, const double* b, double* out) {
    double squared = 0.0;
    for (int i = 0; i < n; ++i) squared += (a[i] - b[i]) * (a[i] - b[i]);
    // Points no more than 0.001 apart count as coincident and have no direction.
    if (squared <= 1e-6) return 0;
    const double length = std::sqrt(squared);
    for (int i = 0; i < n; ++i) out[i] = (a[i] - b[i]) / length;
    return 1;
}

void poly_normal(int count, const double (*points)[3], double normal[3]) {
    normal[0] = normal[1] = normal[2] = 0.0;
    for (int i = 0; i < count; ++i) {
        const double* p = points[i];
        // The modulo closes the polygon from the last point to the first. The unit square (0,0),
        // (1,0), (1,1), (0,1) sums to (0, 0, 2): twice its area, positive for counterclockwise
        // order.
        const double* q = points[(i + 1) % count];
        normal[0] += (p[1] - q[1]) * (p[2] + q[2]);
        normal[1] += (p[2] - q[2]) * (p[0] + q[0]);
        normal[2] += (p[0] - q[0]) * (p[1] + q[1]);
    }
}
