// Plane and space geometry of the construction commands.
#include "programs/linewick/support.h"

#include <cmath>
#include <numbers>

#include "hostlink/apu.h"
#include "hostlink/qel.h"
#include "programs/linewick/cnl_messages.h"

namespace {

// Supplies the vector, matrix, line and circle calculations behind the construction commands.
// Small helpers work on bare arrays of three doubles, and the larger constructions are built from
// them. Closeness is mostly judged component by component against kSupTolerance. Functions that
// can fail return 0, some after printing a message, and callers must test that before they use the
// output.
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A geometry message, and the quiet result the host shows for the failed call.
void report_geometry_fault(int number) {
    cnl_print(kCnlModuleGeometry, number);
    qel_retquiet();
}

bool all_below(const double* v, double limit) {
    return std::fabs(v[0]) < limit && std::fabs(v[1]) < limit && std::fabs(v[2]) < limit;
}

// The unit vector from p towards q; left as the difference when they coincide.
void unit_towards(const double* p, const double* q, double* out) {
    sup_subtract(q, p, out);
    sup_normalize(out, out);
}

// The end of line e1e2 on the arm of intersection p that the pick lies near.
const double* arm_end(const double* p, const double* e1, const double* e2, const double* pick) {
    // An intersection at one end leaves a single arm, towards the other end. Otherwise the sign of
    // the dot product decides: with p (0,0), e1 (-2,0), e2 (5,0) and a pick at (3,0) it is -6, so
    // e2 is chosen.
    if (sup_same_point(p, e1)) return e2;
    if (sup_same_point(p, e2)) return e1;
    double to_pick[3];
    double to_e1[3];
    sup_subtract(pick, p, to_pick);
    sup_subtract(e1, p, to_e1);
    return sup_dot(to_pick, to_e1) >= kSupTolerance ? e1 : e2;
}

// The two tangent lines through (-h, 0) of the frame in which circle 1 (radius r1) lies at the
// origin and circle 2 at (d, 0), carried back into the drawing.
void tangent_pair(double h, double r1, double d, double ox, double oy, double c, double s,
                  double (*out)[3]) {
    // The lines have the form x + k*y + h = 0, so k is not the usual slope. Their distance from
    // the origin, h / sqrt(k*k + 1), must equal r1, which gives this k. It needs r1 above zero and
    // |h| not below r1.
    const double k = std::sqrt((h * h - r1 * r1) / (r1 * r1));
    const double slopes[2] = {k, -k};
    for (int i = 0; i < 2; ++i) {
        double foot[3];
        sup_foot_on_line(slopes[i], h, 0.0, foot);
        sup_rotate_translate(foot, ox, oy, c, s, out[2 * i]);
        sup_foot_on_line(slopes[i], h, d, foot);
        sup_rotate_translate(foot, ox, oy, c, s, out[2 * i + 1]);
    }
}

double squared_length_2d(const double* p) {
    return p[0] * p[0] + p[1] * p[1];
}

}  // namespace

// The coordinates arrive by value, which is what lets callers such as sup_normalize write their
// result over their own input.
void sup_set_point(double* p, double x, double y, double z) {
    p[0] = x;
    p[1] = y;
    p[2] = z;
}

void sup_copy_point(const double* from, double* to) {
    sup_set_point(to, from[0], from[1], from[2]);
}

void sup_subtract(const double* a, const double* b, double* out) {
    sup_set_point(out, a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

double sup_dot(const double* a, const double* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double sup_length(const double* v) {
    return std::sqrt(sup_dot(v, v));
}

int sup_normalize(const double* v, double* out) {
    const double s = sup_dot(v, v);
    // The limit applies to the squared length, so vectors up to 1e-6 long are refused and out is
    // left untouched.
    if (s <= 1e-12) return 0;
    const double length = std::sqrt(s);
    sup_set_point(out, v[0] / length, v[1] / length, v[2] / length);
    return 1;
}

int sup_is_tiny(const double* v) {
    return all_below(v, kSupTolerance) ? 1 : 0;
}

int sup_same_point(const double* a, const double* b) {
    double difference[3];
    sup_subtract(a, b, difference);
    return all_below(difference, kSupTolerance) ? 1 : 0;
}

int sup_ccw(const double* p0, const double* p1, const double* p2) {
    const double z = (p1[0] - p0[0]) * (p2[1] - p0[1]) - (p2[0] - p0[0]) * (p1[1] - p0[1]);
    return z > 0.0 ? 1 : 0;
}

int sup_on_line(const double* p, const double* a, const double* b) {
    if (sup_same_point(a, b)) {
        report_geometry_fault(5);
        return 0;
    }
    // Has to come before the division by ap, which is zero when p lies on a.
    if (sup_same_point(p, a) || sup_same_point(p, b)) return 1;
    const double ab = qel_distance(a, b);
    const double ap = qel_distance(a, p);
    double u[3];
    double w[3];
    sup_subtract(b, a, u);
    sup_subtract(p, a, w);
    for (int i = 0; i < 3; ++i) {
        u[i] /= ab;
        w[i] /= ap;
    }
    double normal[3];
    apu_vec_cross(normal, w, u);
    // The cross product of two unit vectors measures the sine of the angle between them, so the
    // tolerance is angular, not a distance. Points beyond a or b count as on the line.
    return all_below(normal, kSupTolerance) ? 1 : 0;
}

double sup_min_index(const double* values, int n, int* index) {
    *index = 0;
    // The strict comparison keeps the first of equal values: {3, 1, 1} gives index 1. At least one
    // value is required.
    for (int i = 1; i < n; ++i) {
        if (values[i] < values[*index]) *index = i;
    }
    return values[*index];
}

double sup_angle_0_2pi(double angle) {
    // fmod keeps the sign of its argument, so -pi/2 stays negative and is lifted to 3*pi/2.
    const double reduced = std::fmod(angle, kTwoPi);
    return reduced < 0.0 ? reduced + kTwoPi : reduced;
}

double sup_angle_2d(const double* p0, const double* p1) {
    return std::atan2(p1[1] - p0[1], p1[0] - p0[0]);
}

void sup_identity(SupMatrix m) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0 : 0.0;
    }
}

void sup_apply_matrix(const SupMatrix m, const double* p, double* out) {
    double mapped[3];
    for (int r = 0; r < 3; ++r) {
        mapped[r] = m[r][0] * p[0] + m[r][1] * p[1] + m[r][2] * p[2] + m[r][3];
    }
    sup_copy_point(mapped, out);
}

// Transposes the rotation and turns the translation t into -(transposed rotation * t), which holds
// only for matrices without scale or shear. out must not be m, since it is overwritten first.
void sup_invert_rigid(const SupMatrix m, SupMatrix out) {
    sup_identity(out);
    for (int c = 0; c < 3; ++c) {
        double translation = 0.0;
        for (int j = 0; j < 3; ++j) {
            out[c][j] = m[j][c];
            translation -= m[j][c] * m[j][3];
        }
        out[c][3] = translation;
    }
}

int sup_plane_matrix(const double* p0, const double* p1, const double* p2, SupMatrix out) {
    double a[3];
    double b[3];
    double normal[3];
    sup_subtract(p1, p0, a);
    sup_subtract(p2, p0, b);
    apu_vec_cross(normal, a, b);
    if (all_below(normal, kSupTolerance)) {
        report_geometry_fault(6);
        return 0;
    }
    double axes[3][3];
    sup_normalize(a, axes[0]);
    sup_normalize(normal, axes[2]);
    apu_vec_cross(axes[1], axes[2], axes[0]);
    sup_normalize(axes[1], axes[1]);
    sup_identity(out);
    // The axes become rows, so the matrix takes drawing coordinates into the plane's and p0 to the
    // origin.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) out[r][c] = axes[r][c];
        out[r][3] = -sup_dot(axes[r], p0);
    }
    return 1;
}

// Here the axes act as columns and axes[3] is the origin; a nonzero displacement drops the origin,
// as a direction must not be shifted.
void sup_apply_axes(const double* p, const SupAxes axes, int displacement, double* out) {
    double mapped[3];
    for (int i = 0; i < 3; ++i) {
        mapped[i] = p[0] * axes[0][i] + p[1] * axes[1][i] + p[2] * axes[2][i] +
                    (displacement ? 0.0 : axes[3][i]);
    }
    sup_copy_point(mapped, out);
}

void sup_rotate_translate(const double* p, double ox, double oy, double c, double s, double* out) {
    sup_set_point(out, p[0] * c - p[1] * s + ox, p[1] * c + p[0] * s + oy, p[2]);
}

// Foot of the perpendicular from (q, 0) on the line x + k*y + h = 0. With k = 1, h = 2 and q = 0
// it is (-1, -1).
void sup_foot_on_line(double k, double h, double q, double* out) {
    const double y = -k * (q + h) / (k * k + 1.0);
    sup_set_point(out, -(y * k + h), y, 0.0);
}

int sup_circle_tangents(const double* c1, const double* c2, double r1, double r2,
                        double (*tangents)[3]) {
    if (std::fabs(c1[2]) > kSupTolerance || std::fabs(c2[2]) > kSupTolerance) {
        report_geometry_fault(1);
        return 0;
    }
    // Equal radii would put the outer lines' meeting point at infinity.
    if (std::fabs(r2 - r1) < kSupTolerance) r2 = r1 + kSupTolerance;
    const double dx = c2[0] - c1[0];
    const double dy = c2[1] - c1[1];
    const double d = std::sqrt(dx * dx + dy * dy);
    // One circle inside the other has no common tangent. Passing this test also keeps |h| at r1 or
    // more, so the square root in tangent_pair stays real.
    if (std::fabs(r2 - r1) > d) return 0;
    const double c = dx / d;
    const double s = dy / d;
    // Each line fills two rows, its touching point on circle 1 and then on circle 2, so the caller
    // needs eight rows. Radii 1 and 2 at distance 5 give h = 5: the outer lines meet at (-5, 0).
    tangent_pair(r1 / (r2 - r1) * d, r1, d, c1[0], c1[1], c, s, tangents);
    if (std::fabs(r1 + r2) > d) return 2;
    tangent_pair(-r1 / (r1 + r2) * d, r1, d, c1[0], c1[1], c, s, tangents + 4);
    return 4;
}

int sup_bisector(const double* a1, const double* a2, const double* pick_a, const double* b1,
                 const double* b2, const double* pick_b, double* p, double* d) {
    if (qel_intersect(a1, a2, b1, b2, 1, p) != RTNORM) {
        report_geometry_fault(2);
        return 0;
    }
    double unit_a[3];
    double unit_b[3];
    unit_towards(p, arm_end(p, a1, a2, pick_a), unit_a);
    unit_towards(p, arm_end(p, b1, b2, pick_b), unit_b);
    // Two vectors of equal length add up to the bisector: (1,0) and (0,1) give (1,1). d is not of
    // unit length.
    sup_set_point(d, unit_a[0] + unit_b[0], unit_a[1] + unit_b[1], unit_a[2] + unit_b[2]);
    return 1;
}

int sup_bulge_point(const double* a, const double* b, double t, double* out) {
    if (std::fabs(a[2] - b[2]) > kSupTolerance) {
        report_geometry_fault(3);
        return 0;
    }
    if (sup_same_point(a, b)) {
        report_geometry_fault(4);
        return 0;
    }
    const double hx = (a[0] - b[0]) / 2.0;
    const double hy = (a[1] - b[1]) / 2.0;
    const double half_chord = std::sqrt(hx * hx + hy * hy);
    // Turns the direction from b to a by a quarter circle, so a positive t bulges to the right of
    // a to b: (0,0), (4,0) and t = 1 give (2,-2).
    const double phi = std::atan2(2.0 * hy, 2.0 * hx) + std::numbers::pi / 2.0;
    sup_set_point(out, (a[0] + b[0]) / 2.0 + std::cos(phi) * half_chord * t,
                  (a[1] + b[1]) / 2.0 + std::sin(phi) * half_chord * t, a[2]);
    return 1;
}

int sup_circle_3points(const double* p1, const double* p2, const double* p3, double* centre,
                       double* radius) {
    double q[3][3];
    SupMatrix plane;
    const bool level = std::fabs(p1[2] - p2[2]) < kSupTolerance &&
                       std::fabs(p2[2] - p3[2]) < kSupTolerance &&
                       std::fabs(p1[2] - p3[2]) < kSupTolerance;
    if (level) {
        sup_copy_point(p1, q[0]);
        sup_copy_point(p2, q[1]);
        sup_copy_point(p3, q[2]);
    } else {
        if (!sup_plane_matrix(p1, p2, p3, plane)) return 0;
        sup_apply_matrix(plane, p1, q[0]);
        sup_apply_matrix(plane, p2, q[1]);
        sup_apply_matrix(plane, p3, q[2]);
    }
    const double area =
        (q[2][1] - q[0][1]) * (q[1][0] - q[0][0]) - (q[2][0] - q[0][0]) * (q[1][1] - q[0][1]);
    // Twice the triangle's area; points in a row end here without a message.
    if (std::fabs(area) < kSupTolerance) return 0;
    // The pair with the widest x spread becomes a, b: the division by b.x - a.x is the safest.
    const double e12 = std::fabs(q[1][0] - q[0][0]);
    const double e23 = std::fabs(q[2][0] - q[1][0]);
    const double e31 = std::fabs(q[0][0] - q[2][0]);
    // The pair is q[first] and the next one, cyclically. With x values 0, 1 and 5 the spreads are
    // 1, 4 and 5, so first stays 2 and pairs the third point with the first.
    int first = 2;
    if (e23 <= e12 && e31 <= e12) {
        first = 0;
    } else if (e23 >= e12 && e31 <= e23) {
        first = 1;
    }
    const double* a = q[first];
    const double* b = q[(first + 1) % 3];
    const double* c = q[(first + 2) % 3];
    // Equal distance from a and b gives x*dx + y*dy = -s_ab, and likewise for c. For (0,0), (4,0),
    // (0,2) s_ab is -8 and s_ac is -2, which leads to the centre (2,1).
    const double s_ab = (squared_length_2d(a) - squared_length_2d(b)) / 2.0;
    const double s_ac = (squared_length_2d(a) - squared_length_2d(c)) / 2.0;
    const double dx = b[0] - a[0];
    const double dy = b[1] - a[1];
    const double den = (c[0] - a[0]) * dy - (c[1] - a[1]) * dx;
    const double y = (s_ac * dx - (c[0] - a[0]) * s_ab) / den;
    sup_set_point(centre, -(s_ab + y * dy) / dx, y, q[1][2]);
    *radius = std::hypot(centre[0] - q[0][0], centre[1] - q[0][1]);
    // The radius is already measured in the plane's frame and a rigid move keeps it, so only the
    // centre goes back.
    if (!level) {
        SupMatrix back;
        sup_invert_rigid(plane, back);
        sup_apply_matrix(back, centre, centre);
    }
    return 1;
}
