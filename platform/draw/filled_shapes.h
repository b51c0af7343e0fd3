// Filled shapes (Polygon, Rectangle, FillRect): the inside painted with the context's brush,
// the outline with its pen, both combined by the raster operation (FillRect: copied).
//
// The inside is sampled at dot corners: dot (x, y) is inside when the point (x, y) is, and a
// point on an edge counts as inside only on the edge's left or top side. So the inside of an
// axis-aligned rectangle (l, t)-(r, b) is the dots l .. r - 1 by t .. b - 1: the right and bottom
// edges are left out, and figures sharing an edge share no dot. Row by row: where a row y meets
// the edges at x-crossings (an edge counts for the rows min(y0, y1) .. max(y0, y1) - 1), the dots
// from each crossing rounded up to the next one rounded up, exclusive, are inside, paired
//   ALTERNATE  between the 1st and 2nd crossing, the 3rd and 4th, ...
//   WINDING    where the edges crossed so far, counted +1 downward and -1 upward, sum non-zero.
// With a pen other than PS_NULL, the outline is then drawn as a closed polyline (lines.h),
// every vertex painted once. Polygon and Rectangle refuse coordinates beyond 2^24 either way
// (kInvalidParameter), as lines do.
#pragma once

#include <span>

#include "platform/draw/gdi_types.h"
#include "platform/error.h"

namespace platform {

// Polygon: the figure closed from the last point back to the first. kInvalidParameter for fewer
// than 2 points.
Win32Error polygon(DeviceContext dc, std::span<const Point> points);

// Rectangle: the inside is the rectangle's dots (l .. r - 1 by t .. b - 1, after putting the
// corners in order); with a pen its outline is drawn on the boundary dots of that area and only
// the rest is filled.
Win32Error rectangle(DeviceContext dc, Rect area);

// FillRect: the rectangle's dots painted with `brush` (not the selected one), copied whatever
// the raster operation.
Win32Error fill_rect(DeviceContext dc, Rect area, GdiObject brush);

}  // namespace platform
