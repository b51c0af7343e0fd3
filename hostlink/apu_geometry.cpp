// The pure geometry of the utility functions: vectors, frames, rotation about an axis, planes
// and block scales.
#include <cmath>
#include <numbers>

#include "hostlink/apu.h"
#include "hostlink/apu_support.h"

namespace {

using apu::kTiny;

constexpr double kCollinearCosine = 0.99999;
constexpr double kUniformScaleTolerance = 0.00001;
constexpr double kAxisLimit = 1.0 / 64.0;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

double dot(const double* a, const double* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double length(const double* v) {
    return std::sqrt(dot(v, v));
}

void difference(const double* a, const double* b, double* result) {
    for (int k = 0; k < 3; ++k) result[k] = a[k] - b[k];
}

}  // namespace

// Takes the angle at a between the directions to b and c. A b or c that coincides with a counts as
// collinear, which also avoids dividing by a zero length.
bool apu_collinear(const double* a, const double* b, const double* c) {
    double u[3];
    double v[3];
    difference(b, a, u);
    difference(c, a, v);
    const double lu = length(u);
    const double lv = length(v);
    if (lu < kTiny || lv < kTiny) return true;
    return std::fabs(dot(u, v) / (lu * lv)) > kCollinearCosine;
}

// Returns 0 and leaves v unchanged when it is too short to have a direction; apu_plane turns that
// into RTFAULT.
int apu_vec_normalize(double* v) {
    const double l = length(v);
    if (l < kTiny) return 0;
    for (int k = 0; k < 3; ++k) v[k] /= l;
    return 1;
}

void apu_vec_cross(double* result, const double* a, const double* b) {
    // The locals let result be the same array as a or b; apu_plane passes n as both.
    const double x = a[1] * b[2] - a[2] * b[1];
    const double y = a[2] * b[0] - a[0] * b[2];
    const double z = a[0] * b[1] - a[1] * b[0];
    result[0] = x;
    result[1] = y;
    result[2] = z;
}

double apu_triple_product(const double* a, const double* b, const double* c) {
    double cross[3];
    apu_vec_cross(cross, b, c);
    return dot(a, cross);
}

// Rows 0 to 2 become the X, Y and Z axes and row 3 a zero translation, as apu_transform_point
// expects. The normal (0, 0, 1) gives X (1, 0, 0); the normal (1, 0, 0) gives X (0, 1, 0) and Y
// (0, 0, 1).
void apu_arbitrary_axis(const double* normal, double (*matrix)[3]) {
    double n[3] = {normal[0], normal[1], normal[2]};
    apu_vec_normalize(n);
    // World Z crossed with a normal close to +Z or -Z would nearly vanish, so world Y is crossed
    // instead.
    const bool near_z = std::fabs(n[0]) < kAxisLimit && std::fabs(n[1]) < kAxisLimit;
    const double world_y[3] = {0, 1, 0};
    const double world_z[3] = {0, 0, 1};
    double x[3];
    apu_vec_cross(x, near_z ? world_y : world_z, n);
    apu_vec_normalize(x);
    double y[3];
    apu_vec_cross(y, n, x);
    apu_vec_normalize(y);
    for (int k = 0; k < 3; ++k) {
        matrix[0][k] = x[k];
        matrix[1][k] = y[k];
        matrix[2][k] = n[k];
        matrix[3][k] = 0.0;
    }
}

void apu_ucs_from_z(const double* origin, const double* z_point, double* x_point,
                    double* plane_point) {
    double n[3];
    difference(z_point, origin, n);
    double frame[4][3];
    apu_arbitrary_axis(n, frame);
    for (int k = 0; k < 3; ++k) {
        x_point[k] = origin[k] + frame[0][k];
        plane_point[k] = origin[k] + frame[1][k];
    }
}

void apu_transform_point(const double (*matrix)[3], const double* point, double* result) {
    // Point and result may be the same array, so the sums are finished before anything is written.
    double out[3];
    for (int k = 0; k < 3; ++k) {
        out[k] = point[0] * matrix[0][k] + point[1] * matrix[1][k] + point[2] * matrix[2][k] +
                 matrix[3][k];
    }
    for (int k = 0; k < 3; ++k) result[k] = out[k];
}

double apu_angle_normalize(double angle) {
    // fmod keeps the sign of the angle: -pi/2 stays negative and gets a full turn added, giving
    // 3pi/2.
    const double reduced = std::fmod(angle, kTwoPi);
    return reduced < 0.0 ? reduced + kTwoPi : reduced;
}

int apu_rotate_point(double* point, double angle, const double* a, const double* b) {
    // Besides points on the axis, this turns away a equal to b, so l below is not zero.
    if (apu_collinear(point, a, b)) return RTREJECT;
    double d[3];
    difference(b, a, d);
    const double h = std::hypot(d[0], d[1]);
    // f and g are the cosine and sine of the axis heading in XY. A vertical axis has none, so 1
    // and 0 are used.
    const double f = h == 0.0 ? 1.0 : d[0] / h;
    const double g = h == 0.0 ? 0.0 : d[1] / h;
    const double l = length(d);
    const double r = d[2] / l;
    const double t = h / l;
    double p[3];
    difference(point, a, p);
    // The point in the axis frame: C along the horizontal direction, I across it, E up; G and L
    // across and along the leaning axis.
    const double c_along = f * p[0] + g * p[1];
    const double across = f * p[1] - g * p[0];
    const double up = p[2];
    const double g_across = c_along * r - t * up;
    const double l_along = c_along * t + up * r;
    const double cosine = std::cos(angle);
    const double sine = std::sin(angle);
    // The turn mixes across and g_across; l_along does not change. With the axis from (0, 0, 0) to
    // (0, 0, 1), the point (1, 0, 0) and a quarter turn, k is 1 and m is 0, so the point becomes
    // (0, 1, 0).
    const double k = cosine * across + sine * g_across;
    const double m = cosine * g_across - sine * across;
    const double n = r * m + t * l_along;
    point[0] = a[0] + f * n - g * k;
    point[1] = a[1] + g * n + f * k;
    point[2] = a[2] + r * l_along - t * m;
    return RTNORM;
}

double apu_rotation_angle(const double* a, const double* b, const double* c, const double* d) {
    if (apu_collinear(c, a, b) || apu_collinear(d, a, b)) return 0.0;
    double axis[3];
    double to_c[3];
    double to_d[3];
    difference(b, a, axis);
    difference(c, a, to_c);
    difference(d, a, to_d);
    double p[3];
    double q[3];
    // Crossing with the axis drops the parts along it, so p and q enclose the angle between the
    // half planes through c and d.
    apu_vec_cross(p, to_c, axis);
    apu_vec_cross(q, to_d, axis);
    double cosine = dot(p, q) / (length(p) * length(q));
    cosine = std::fmax(-1.0, std::fmin(1.0, cosine));  // rounding may step past +-1
    double angle = std::acos(cosine);
    // acos cannot tell the direction. About +Z from (1, 0, 0) to (0, -1, 0) the product is
    // negative, so pi/2 becomes -pi/2 and is returned as 3pi/2.
    if (apu_triple_product(axis, to_c, to_d) < 0.0) angle = -angle;
    return apu_angle_normalize(angle);
}

double apu_uniform_scale(const double (*matrix)[3]) {
    const double lengths[3] = {length(matrix[0]), length(matrix[1]), length(matrix[2])};
    const double mean = (lengths[0] + lengths[1] + lengths[2]) / 3.0;
    if (mean < kTiny) return -1.0;
    double spread = 0.0;
    // The spread is relative to the mean, so the tolerance does not depend on block size. Lengths
    // 2, 2, 2 give 2; lengths 1, 1, 2 give a spread of 1 and so -1.
    for (double l : lengths) spread += std::fabs(mean - l) / mean;
    return spread <= kUniformScaleTolerance ? mean : -1.0;
}

// The plane satisfies normal . p + offset = 0. Without three_points, p2 - p1 is the normal and p3
// is not read. The points (0, 0, 5), (1, 0, 5), (0, 1, 5) give the normal (0, 0, 1) and offset -5.
int apu_plane(int three_points, const double* p1, const double* p2, const double* p3,
              double* normal, double* offset) {
    double n[3];
    difference(p2, p1, n);
    if (three_points) {
        double v[3];
        difference(p3, p1, v);
        apu_vec_cross(n, n, v);
    }
    if (!apu_vec_normalize(n)) return RTFAULT;
    for (int k = 0; k < 3; ++k) normal[k] = n[k];
    *offset = three_points ? -(dot(n, p1) + dot(n, p2) + dot(n, p3)) / 3.0 : -dot(n, p1);
    return RTNORM;
}
