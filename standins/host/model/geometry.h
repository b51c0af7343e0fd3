// Plane geometry the host does on the drawing: entity outlines as segments, point-segment
// distance, segment intersection and point-in-polygon, all in world X and Y.
#pragma once

#include <optional>
#include <vector>

#include "standins/host/model/drawing.h"
#include "standins/host/model/group.h"

namespace quillhost::model {

struct Segment {
    Point from;
    Point to;  // equal to `from` for a point-like entity
};

// The outline of a main-list entity: a LINE's segment, a circle or arc as 64 chords per turn,
// the edges of faces, solids and traces, a polyline's vertex chain (closed with flag 1), the
// insertion point of texts, points and inserts. Empty for sub-entities and block members.
std::vector<Segment> entity_outline(const Drawing& drawing, const Entity& entity);

double distance_to_segment(const Point& p, const Segment& segment);

// The intersection of the lines through a1-a2 and b1-b2 in X and Y (z from the first line);
// with `on_segments` it must lie on both segments. Nothing for parallel lines.
std::optional<Point> intersect_lines(const Point& a1, const Point& a2, const Point& b1,
                                     const Point& b2, bool on_segments);

bool inside_polygon(const Point& p, const std::vector<Point>& polygon);

}  // namespace quillhost::model
