// The mapping of logical to device coordinates (SetMapMode, SetWindowOrgEx, SetWindowExtEx,
// SetViewportOrgEx, SetViewportExtEx, LPtoDP).
//
// A point (x, y) of the context lands on the device at
//   x' = (x - window origin x) * viewport extent x / window extent x + viewport origin x
// (and y likewise), rounded to the nearest dot, halves away from zero. MM_TEXT keeps both
// extents at 1 x 1, so only the origins move it; in MM_ANISOTROPIC the extents are as set; in
// MM_ISOTROPIC, after either extent is set, the viewport extent that would scale more is
// shrunk (keeping its sign) so that a logical unit is as many dots across as down. Changing
// the mode keeps the extents set before; a new context is MM_TEXT with origins (0, 0).
//
// The mapping applies to the lines (lines.h) and the filled shapes (filled_shapes.h); the other
// drawing calls take device coordinates. In a metafile context (metafile.h) each setter is
// recorded.
#pragma once

#include "platform/draw/gdi_types.h"
#include "platform/error.h"

namespace platform {

namespace map_mode {
inline constexpr int kText = 1;         // MM_TEXT
inline constexpr int kIsotropic = 7;    // MM_ISOTROPIC
inline constexpr int kAnisotropic = 8;  // MM_ANISOTROPIC
}  // namespace map_mode

// SetMapMode: the previous mode. kInvalidParameter for a mode other than the three above.
Result<int> set_map_mode(DeviceContext dc, int mode);
Result<int> get_map_mode(DeviceContext dc);

// The setters return the previous value. An extent with a zero side is refused
// (kInvalidParameter); in MM_TEXT an extent is accepted and changes nothing.
Result<Point> set_window_org(DeviceContext dc, Point origin);
Result<Size> set_window_ext(DeviceContext dc, Size extent);
Result<Point> set_viewport_org(DeviceContext dc, Point origin);
Result<Size> set_viewport_ext(DeviceContext dc, Size extent);
Result<Size> get_viewport_ext(DeviceContext dc);

// LPtoDP of one point.
Result<Point> logical_to_device(DeviceContext dc, Point point);

}  // namespace platform
