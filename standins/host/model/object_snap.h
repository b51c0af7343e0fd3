// Object snaps: the point of the drawing that a pick snaps to under a list of snap modes.
//
// Modes, separated by commas, by their first three letters (case-blind, "_" allowed before):
//   END ends of lines, arcs and polyline segments, corners of faces
//   MID midpoints of lines, arcs and straight polyline segments
//   CEN centres of circles and arcs          NOD points
//   QUA quadrant points of circles and arcs  INS insertion points of texts and inserts
//   INT intersections of the entities near the pick
//   PER the foot of the perpendicular from the last point onto a line or circle
//   TAN tangent points from the last point on a circle or arc
//   NEA the nearest point on an entity       QUI, NON (no effect)
// Entities count when their outline passes within `aperture` of the pick; of all candidate
// points the one nearest the pick wins.
#pragma once

#include <optional>
#include <string>

#include "standins/host/model/drawing.h"

namespace quillhost::model {

std::optional<Point> snap_point(const Drawing& drawing, const Point& pick, const std::string& modes,
                                double aperture, const Point& last_point);

}  // namespace quillhost::model
