// Coordinate frames: an origin and three unit axes. The UCS, the display and an entity's own
// system (from its extrusion by the arbitrary axis rule) are frames in world coordinates.
#pragma once

#include <optional>

#include "standins/host/model/group.h"

namespace quillhost::model {

struct Frame {
    Point origin{0, 0, 0};
    Point x{1, 0, 0};
    Point y{0, 1, 0};
    Point z{0, 0, 1};

    static Frame world() { return {}; }
    // The frame of an extrusion (normal) by the arbitrary axis rule, at the world origin.
    static Frame from_normal(const Point& normal);
    // The frame through `origin` with its X axis towards `x_point` and its XY plane holding
    // `plane_point`. Nothing when the points are collinear.
    static std::optional<Frame> from_points(const Point& origin, const Point& x_point,
                                            const Point& plane_point);

    Point to_world(const Point& p, bool displacement) const;
    Point from_world(const Point& p, bool displacement) const;
    // The frame turned by `angle` radians about its own axis `axis` (0 X, 1 Y, 2 Z).
    Frame rotated(int axis, double angle) const;

    friend bool operator==(const Frame&, const Frame&) = default;
};

Point add(const Point& a, const Point& b);
Point subtract(const Point& a, const Point& b);
Point scale(const Point& a, double factor);
Point cross(const Point& a, const Point& b);
double dot(const Point& a, const Point& b);
double length(const Point& a);
// `a` divided by its length; `a` itself when shorter than 1e-10.
Point normalized(const Point& a);

}  // namespace quillhost::model
