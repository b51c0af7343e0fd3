// Lines (MoveToEx, LineTo, Polyline, PolyPolyline) drawn with the context's pen.
//
// A line from a to b paints one dot per step along its major axis, a included and b left out;
// at each step the minor coordinate is the exact line's rounded to the nearest, halves going on
// towards b ((0,0)-(4,2) paints (0,0), (1,1), (2,1), (3,2)). A line from a point to itself
// paints nothing. A polyline is one figure: its
// lines in order, so every inner vertex is painted once (as the start of the next line) and the
// last point is left out. A caller that wants the last dot extends the line by one dot. Pen
// styles and widths are in pens_brushes.h: the style pattern runs on through a figure's lines;
// a wide pen covers both ends and paints each dot of the figure once. LineTo is a figure of its
// own. Dots outside the clip region are not painted. Coordinates beyond 2^24 either way are
// refused (kInvalidParameter) and nothing is drawn.
#pragma once

#include <cstdint>
#include <span>

#include "platform/draw/gdi_types.h"
#include "platform/error.h"

namespace platform {

// MoveToEx: sets the current position; returns the previous one.
Result<Point> move_to(DeviceContext dc, Point to);

// LineTo: the line from the current position to `to`, which becomes the current position.
Win32Error line_to(DeviceContext dc, Point to);

// Polyline. kInvalidParameter for fewer than 2 points. The current position is not used.
Win32Error polyline(DeviceContext dc, std::span<const Point> points);

// PolyPolyline: counts[i] points of `points` in turn make polyline i. kInvalidParameter when a
// count is below 2 or the counts need more points than given.
Win32Error poly_polyline(DeviceContext dc, std::span<const Point> points,
                         std::span<const std::uint32_t> counts);

}  // namespace platform
