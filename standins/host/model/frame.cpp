// Coordinate frames and vector arithmetic.
#include "standins/host/model/frame.h"

#include <cmath>

namespace quillhost::model {

Point add(const Point& a, const Point& b) {
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
Point subtract(const Point& a, const Point& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Point scale(const Point& a, double factor) {
    return {a[0] * factor, a[1] * factor, a[2] * factor};
}
Point cross(const Point& a, const Point& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Point& a, const Point& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
double length(const Point& a) {
    return std::sqrt(dot(a, a));
}
Point normalized(const Point& a) {
    const double l = length(a);
    return l < 1e-10 ? a : scale(a, 1.0 / l);
}

Frame Frame::from_normal(const Point& normal) {
    const Point n = normalized(normal);
    // A normal within 1/64 of world Z in both X and Y takes world Y as the helper axis, since Z
    // would be almost parallel to it and the cross product would nearly vanish. Normal (0,0,1)
    // gives X = (1,0,0) and Y = (0,1,0), the world axes; (0,0,-1) gives X = (-1,0,0) and Y =
    // (0,1,0).
    constexpr double kLimit = 1.0 / 64.0;
    const Point axis =
        std::fabs(n[0]) < kLimit && std::fabs(n[1]) < kLimit ? Point{0, 1, 0} : Point{0, 0, 1};
    Frame frame;
    frame.z = n;
    frame.x = normalized(cross(axis, n));
    frame.y = normalized(cross(n, frame.x));
    return frame;
}

std::optional<Frame> Frame::from_points(const Point& origin, const Point& x_point,
                                        const Point& plane_point) {
    const Point x = subtract(x_point, origin);
    const Point z = cross(x, subtract(plane_point, origin));
    // Dividing the length of z by that of x leaves the distance of the plane point from the X
    // line, so both tests are limits of 1e-10 in drawing units.
    if (length(x) < 1e-10 || length(z) < 1e-10 * length(x)) return std::nullopt;
    Frame frame;
    frame.origin = origin;
    frame.x = normalized(x);
    frame.z = normalized(z);
    frame.y = cross(frame.z, frame.x);
    return frame;
}

Point Frame::to_world(const Point& p, bool displacement) const {
    Point out = add(add(scale(x, p[0]), scale(y, p[1])), scale(z, p[2]));
    return displacement ? out : add(out, origin);
}

Point Frame::from_world(const Point& p, bool displacement) const {
    const Point d = displacement ? p : subtract(p, origin);
    // Dot products undo to_world only for unit axes at right angles, not for axes that carry a
    // scale.
    return {dot(d, x), dot(d, y), dot(d, z)};
}

Frame Frame::rotated(int axis, double angle) const {
    Frame out = *this;
    // The pairs run in cyclic order (Y-Z, Z-X, X-Y), so a positive angle turns u towards v. By a
    // quarter turn about Z, X becomes the old Y and Y the old X reversed.
    Point& u = axis == 0 ? out.y : axis == 1 ? out.z : out.x;
    Point& v = axis == 0 ? out.z : axis == 1 ? out.x : out.y;
    // u and v refer into `out`, so the second formula needs the old values kept here.
    const Point u0 = u;
    const Point v0 = v;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    u = add(scale(u0, c), scale(v0, s));
    v = subtract(scale(v0, c), scale(u0, s));
    return out;
}

}  // namespace quillhost::model
