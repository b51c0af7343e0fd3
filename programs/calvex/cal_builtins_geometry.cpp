// The built-in functions of vector geometry: angles, normals, intersections, distances, points
// along lines, rotation, and MAX.
#include <cmath>
#include <numbers>

#include "hostlink/apu.h"
#include "hostlink/qel.h"
#include "programs/calvex/cal_builtin_functions.h"
#include "programs/calvex/cal_builtin_support.h"
#include "programs/calvex/cal_messages.h"

namespace calvex {
namespace {

// Computes angles, normals, intersections, distances, points on lines, rotations and the maximum
// for the calculator. Each function checks the number and kinds of its arguments, rejects
// degenerate input such as coinciding points with an error of its own, and only then computes and
// stores its result. Planes are held as a unit normal and a constant, which the intersection,
// distance and angle code shares. Angles are radians inside and degrees at the calculator's side.
enum MaxText : int {
    kMaxTooFew = 1,
    kMaxNotScalar = 2,
};

constexpr double kOrigin[3] = {0.0, 0.0, 0.0};

bool near(const Vec& a, const Vec& b) {
    return length(a - b) < kTiny;
}

// Ignores z: two points straight above each other count as the same, since they give no direction
// in the XY plane.
bool near_xy(const Vec& a, const Vec& b) {
    return length_xy(a - b) < kTiny;
}

Vec unit(const Vec& v) {
    const double l = length(v);
    // A vector too short to have a direction comes back unchanged, which avoids a division by
    // zero. Callers that need a true unit vector must test the length first, as fn_dpl does.
    return l < kTiny ? v : (1.0 / l) * v;
}

// The plane through three points: unit normal and constant (n.x + d = 0 on it).
bool plane(const Vec& p1, const Vec& p2, const Vec& p3, Vec& normal, double& constant) {
    return apu_plane(1, p1.p, p2.p, p3.p, normal.p, &constant) == RTNORM;
}

// ANG's four forms, in radians before the final normalisation.
bool angle_of_arguments(double& angle) {
    // Relies on fn_ang having checked for one to four vectors, so the default case below is the
    // form with four.
    const Vec a = vector_argument(0);
    switch (argument_count()) {
        case 1:
            if (length_xy(a) < kTiny) {
                cal_error(kAngZero);
                return false;
            }
            angle = qel_angle(kOrigin, a.p);
            return true;
        case 2: {
            const Vec b = vector_argument(1);
            if (near_xy(a, b)) {
                cal_error(kAng2Coincide);
                return false;
            }
            angle = qel_angle(a.p, b.p);
            return true;
        }
        case 3: {
            const Vec p1 = vector_argument(1), p2 = vector_argument(2);
            if (near_xy(a, p1) || near_xy(a, p2) || near_xy(p1, p2)) {
                cal_error(kAng3Coincide);
                return false;
            }
            // The difference can be negative: apex (0,0), p1 (0,1) and p2 (1,0) give 0 - 90 = -90
            // degrees. fn_ang normalises it afterwards.
            angle = qel_angle(a.p, p2.p) - qel_angle(a.p, p1.p);
            return true;
        }
        default: {
            const Vec p1 = vector_argument(1), p2 = vector_argument(2);
            Vec p = vector_argument(3);
            // Compared in space, not in XY as in the shorter forms, because this angle is measured
            // in the plane of the three points, which may be upright.
            if (near(a, p1) || near(a, p2) || near(a, p) || near(p1, p2) || near(p1, p) ||
                near(p2, p)) {
                cal_error(kAngCoincide);
                return false;
            }
            Vec n;
            double d = 0.0;
            if (!plane(a, p1, p2, n, d)) {
                // On one line the points span no plane, and the angle is 0 or 180 degrees. From
                // apex (0,0,0) with p1 (1,0,0), p2 (3,0,0) gives a dot product of 3 and so 0,
                // while p2 (-2,0,0) gives -2 and so pi. The fourth point is not needed then.
                angle = dot(p1 - a, p2 - a) > 0 ? 0.0 : std::numbers::pi;
                return true;
            }
            // The signed distance of p from the plane, as n has length 1. With n = (0,0,1) through
            // the origin, p = (5,5,3) gives 3, and p is then replaced by (0,0,1), the far end of
            // an axis starting at the apex.
            const double side = dot(n, p) + d;
            if (std::fabs(side) < kTiny) {
                cal_error(kPlaneSide);
                return false;
            }
            // The side of the plane the point lies on chooses the sense of the angle.
            p = side > 0 ? a + n : a - n;
            angle = apu_rotation_angle(a.p, p.p, p1.p, p2.p);
            return true;
        }
    }
}

// Shared by VEC and VEC1. Coinciding points are no error here: unit() passes the tiny or zero
// difference through.
void direction(const char* usage, bool unit_length) {
    if (!vectors_between(2, 2, usage)) return;
    const Vec d = vector_argument(1) - vector_argument(0);
    result_vector(unit_length ? unit(d) : d);
}

}  // namespace

void fn_ang() {
    if (!vectors_between(1, 4, "ANG(v), ANG(p1,p2), ANG(apex,p1,p2), ANG(apex,p1,p2,p)")) return;
    double angle = 0.0;
    // On false the error has already been reported, so no result is stored.
    if (angle_of_arguments(angle)) result_real(apu_angle_normalize(angle) * kRadian);
}

void fn_nor() {
    if (!vectors_between(0, 3, "NOR, NOR(v), NOR(p1,p2), NOR(p1,p2,p3)")) return;
    Vec normal;
    double d = 0.0;
    switch (argument_count()) {
        case 0:
            // picked_normal deals with its own result, so this case must leave before the
            // result_vector below.
            return picked_normal();
        case 1:
            if (!xy_normal(vector_argument(0), normal)) return cal_error(kNorZero);
            break;
        case 2:
            // The line from (0,0) to (2,0) has the direction (2,0,0) and the normal (0,1,0).
            // Swapping the points turns the normal round.
            if (!xy_normal(vector_argument(1) - vector_argument(0), normal)) {
                return cal_error(kLine2dCoincide, "NOR(p1,p2)");
            }
            break;
        default:
            if (!plane(vector_argument(0), vector_argument(1), vector_argument(2), normal, d)) {
                return cal_error(kNorCollinear);
            }
            break;
    }
    result_vector(normal);
}

void fn_ill() {
    if (!vectors_between(4, 4, "ILL(p1,p2,p3,p4)")) return;
    const Vec p1 = vector_argument(0), p2 = vector_argument(1);
    const Vec p3 = vector_argument(2), p4 = vector_argument(3);
    // Each line needs two distinct points, or it has no direction to intersect along.
    if (near(p1, p2) || near(p3, p4)) return cal_error(kLinePoints, "ILL");
    Vec crossing;
    if (qel_intersect(p1.p, p2.p, p3.p, p4.p, 0, crossing.p) != RTNORM) {
        return cal_error(kNoIntersection, "ILL");
    }
    result_vector(crossing);
}

void fn_ilp() {
    if (!vectors_between(5, 5, "ILP(p1,p2,p3,p4,p5)")) return;
    const Vec p1 = vector_argument(0);
    const Vec d = vector_argument(1) - p1;
    if (length(d) < kTiny) return cal_error(kLinePoints, "ILP");
    Vec n;
    double k = 0.0;
    if (!plane(vector_argument(2), vector_argument(3), vector_argument(4), n, k)) {
        return cal_error(kNoPlane);
    }
    const double e = dot(n, d);
    const double c = dot(n, p1) + k;
    // Puts p1 + t*d into the plane equation, which gives t = -c/e. For p1 (0,0,5), p2 (0,0,3) and
    // the plane z = 0 with n = (0,0,1), e is -2 and c is 5, so the result is p1 + 2.5*d = (0,0,0).
    // The crossing may lie beyond p1 or p2.
    if (std::fabs(e) >= kTiny) return result_vector(p1 - (c / e) * d);
    // With e near zero the line runs along the plane, and c, the distance of p1 from it, tells a
    // parallel line from one lying in the plane.
    cal_error(std::fabs(c) >= kTiny ? kParallel : kOnPlane);
}

void fn_dpl() {
    if (!vectors_between(3, 3, "DPL(p,p1,p2)")) return;
    const Vec p = vector_argument(0), p1 = vector_argument(1);
    const Vec along = vector_argument(2) - p1;
    if (length(along) < kTiny) return cal_error(kLinePoints, "DPL");
    const Vec u = unit(along);
    // Subtracts the foot of the perpendicular. For p (3,4,0) and a line from (0,0,0) to (10,0,0)
    // the foot is (3,0,0) and the distance 4. The line is endless, so the foot may fall outside p1
    // to p2.
    result_real(length(p - (p1 + dot(p - p1, u) * u)));
}

void fn_dpp() {
    if (!vectors_between(4, 4, "DPP(p,p1,p2,p3)")) return;
    Vec n;
    double d = 0.0;
    if (!plane(vector_argument(1), vector_argument(2), vector_argument(3), n, d)) {
        return cal_error(kNoPlane);
    }
    // The normal has length 1, so the plane equation gives the distance directly; fabs drops the
    // side.
    result_real(std::fabs(dot(n, vector_argument(0)) + d));
}

void fn_plt() {
    if (!arguments_are("vvs", "PLT(p1,p2,t)")) return;
    const double t = scalar_argument(2);
    // t is not limited to 0..1: 0 gives p1, 1 gives p2, 0.25 between (0,0,0) and (8,0,0) gives
    // (2,0,0), and other values extend the line.
    result_vector(t * vector_argument(1) + (1.0 - t) * vector_argument(0));
}

void fn_pld() {
    if (!arguments_are("vvs", "PLD(p1,p2,dist)")) return;
    const Vec p1 = vector_argument(0), p2 = vector_argument(1);
    const double l = length(p2 - p1);
    if (l < kTiny) return cal_error(kPldCoincide);
    // Turns the distance into the fraction PLT would take: 4 along a line of length 10 is 0.4. A
    // negative distance lands behind p1.
    const double h = scalar_argument(2) / l;
    result_vector(h * p2 + (1.0 - h) * p1);
}

void fn_dist() {
    if (!vectors_between(2, 2, "DIST(p1,p2)")) return;
    result_real(length(vector_argument(1) - vector_argument(0)));
}

void fn_vec() {
    direction("VEC(FromPt,ToPt)", false);
}

void fn_vec1() {
    direction("VEC1(FromPt,ToPt)", true);
}

void fn_rot() {
    const char* usage = "ROT(p,origin,angle) or ROT(p,p1ax,p2ax,angle)";
    // The count alone picks the form. Any count but 3 is tested against the four-argument form, so
    // a wrong count ends in the usage error.
    const bool about_z = argument_count() == 3;
    if (!arguments_are(about_z ? "vvs" : "vvvs", usage)) return;
    Vec point = vector_argument(0);
    const Vec a1 = vector_argument(1);
    // The short form has no second axis point, so one is set a unit above the origin argument,
    // giving an axis parallel to Z.
    const Vec a2 = about_z ? a1 + Vec{{0.0, 0.0, 1.0}} : vector_argument(2);
    if (near(a1, a2)) return cal_error(kRotAxis);
    const double angle = scalar_argument(about_z ? 2 : 3) * kDegree;
    // Rotates `point` in place, which is why it is a copy of the argument and not const.
    if (apu_rotate_point(point.p, angle, a1.p, a2.p) != RTNORM) return cal_error(kOnAxis);
    result_vector(point);
}

// The largest argument, starting from the first: an integer when all are integers.
void fn_max() {
    const int count = argument_count();
    if (count < 2) return cal_error(0, cal_text(kCalMaxModule, kMaxTooFew));
    bool integers = true;
    // Safe to read after the count check. If it belongs to a vector, the first pass of the loop
    // reports that before the value is used.
    double largest = scalar_argument(0);
    for (int i = 0; i < count; ++i) {
        const CalValue& value = cal_arguments().values[i];
        if (value.is_vector()) return cal_error(0, cal_text(kCalMaxModule, kMaxNotScalar));
        // One real among the arguments makes the result real: MAX(2,5) is the integer 5, but
        // MAX(2,3.5,7) is the real 7.
        integers = integers && value.kind == kCalInteger;
        largest = std::fmax(largest, value.v);
    }
    if (integers) {
        result_integer(largest);
    } else {
        result_real(largest);
    }
}

}  // namespace calvex
