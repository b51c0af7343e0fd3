// Geometry of brisca's viewports: world coordinates of a viewport's window mapped to window
// pixels, segments clipped to the window (Cohen-Sutherland) and polygons clipped to a pixel
// rectangle (edge by edge, which gives the area the Liang-Barsky polygon clip gives).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "drivers/brisca/brs_display_list.h"
#include "platform/draw/gdi_types.h"

namespace brisca {

// A viewport's screen rectangle (pixels, y up) and its window (world coordinates).
struct BrsViewportGeometry {
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;      // screen rectangle
    std::int32_t width = 1, height = 1;               // x1 - x0 + 1, y1 - y0 + 1
    std::int32_t wx0 = 0, wy0 = 0, wx1 = 0, wy1 = 0;  // window
    std::int32_t window_width = 1, window_height = 1;
};

// value * times / over (integer division; `over` is not 0), the product carried in 128 bits and
// the result held within +-2^62 (far past any coordinate, so sums with 32-bit values stay in
// 64 bits).
std::int64_t brs_scale(std::int64_t value, std::int64_t times, std::int64_t over);

// World point to window pixel (y down), with wide products and integer division:
//   x' = (x - wx0) * width / window width + x0
//   y' = top - (y - wy0) * height / window height - y0
// A window extent of 0 counts as 1, so no division by zero. Results beyond the 32-bit range
// are clamped.
platform::Point brs_map_point(const BrsViewportGeometry& viewport, std::int32_t top,
                              BrsWorldPoint point);

// The part of the segment a-b inside the window wx0..wx1 by wy0..wy1 (edges included), or
// none.
struct BrsSegment {
    BrsWorldPoint a, b;
};
std::optional<BrsSegment> brs_clip_segment(const BrsViewportGeometry& viewport, BrsWorldPoint a,
                                           BrsWorldPoint b);

// The polygon clipped to the rectangle's boundary lines (x from left to right, y from top to
// bottom, edges included): fewer than three points when nothing is left. The clip region
// keeps the filling within the half-open rectangle.
std::vector<platform::Point> brs_clip_polygon(std::span<const platform::Point> points,
                                              platform::Rect area);

}  // namespace brisca
