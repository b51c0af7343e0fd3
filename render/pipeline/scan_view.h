// The viewing transformation: world coordinates to homogeneous screen coordinates, where after
// division by w a visible point has x in [-0.5, width - 0.5], y in [-0.5, height - 0.5] (row 0
// at the top) and z in [0, 32767] (0 at the hither plane).
#pragma once

#include "render/pipeline/scan_context.h"

namespace scan {

// Sets the context's eye, view vector, matrices and clipping bounds; the rendered size
// (ctx.width, ctx.height) must be set.
void view_setup(ScanContext& ctx, const ScanView& view, const ScanImage& image);

// A point transformed by the full matrix, with no weights.
ClipVertex view_transform(const ScanContext& ctx, Vec3 p);

}  // namespace scan
