// Sutherland-Hodgman clipping of a polygon record in homogeneous screen coordinates against the
// six planes of the view (left, right, top, bottom, near, far, in that order).
#pragma once

#include "render/pipeline/scan_context.h"

namespace scan {

// Clips `polygon` in place; false when nothing of it is left. A polygon inside every plane is
// left unchanged, and one whose vertices all lie outside one plane is empty at once.
bool clip_polygon(const ScanContext& ctx, ClipPolygon& polygon);

}  // namespace scan
