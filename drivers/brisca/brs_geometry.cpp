// brisca's viewport geometry: mapping, segment and polygon clipping.
#include "drivers/brisca/brs_geometry.h"

#include <algorithm>
#include <climits>

namespace brisca {

namespace {

// Results are worked out in 64 bits and limited only here, so a far-off point stays at the edge of
// the range instead of wrapping to the other side.
std::int32_t clamp32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// Keeps a window of zero width or height from causing a division by zero in the mapping.
std::int64_t extent(std::int32_t value) {
    return value == 0 ? 1 : value;
}

// Cohen-Sutherland outcodes.
constexpr int kLeft = 1, kRight = 2, kBelow = 4, kAbove = 8;

// The edges belong to the window, so a point on one has code 0. A point beyond a corner carries
// two bits: left and below give 5.
int outcode(const BrsViewportGeometry& v, std::int64_t x, std::int64_t y) {
    int code = 0;
    if (x < v.wx0) code |= kLeft;
    if (x > v.wx1) code |= kRight;
    if (y < v.wy0) code |= kBelow;
    if (y > v.wy1) code |= kAbove;
    return code;
}

// The point where the line from a to b crosses the value `at` of one coordinate.
std::int64_t cross(std::int64_t a_along, std::int64_t a_other, std::int64_t b_along,
                   std::int64_t b_other, std::int64_t at) {
    // Without this a line parallel to the boundary would divide by zero. From (0,0) to (10,20),
    // the crossing at x = 5 has y = 0 + 20 * 5 / 10 = 10.
    if (b_along == a_along) return a_other;
    return a_other + brs_scale(b_other - a_other, at - a_along, b_along - a_along);
}

}  // namespace

// The product is formed in 128 bits, and the quotient is cut toward zero. The limit of 2^62 leaves
// callers room to add a 32-bit offset without overflow. `over` must not be 0.
std::int64_t brs_scale(std::int64_t value, std::int64_t times, std::int64_t over) {
    constexpr __int128 kLimit = __int128{1} << 62;
    const __int128 result = static_cast<__int128>(value) * times / over;
    return static_cast<std::int64_t>(std::clamp<__int128>(result, -kLimit, kLimit));
}

// World y grows upward and pixel y downward, hence the subtraction from `top`. With wy0 0, height
// 200, window_height 1000, y0 20 and top 480, world y 250 maps to 480 - 50 - 20 = 410.
platform::Point brs_map_point(const BrsViewportGeometry& v, std::int32_t top, BrsWorldPoint p) {
    const std::int64_t x =
        brs_scale(std::int64_t{p.x} - v.wx0, v.width, extent(v.window_width)) + v.x0;
    const std::int64_t y =
        top - brs_scale(std::int64_t{p.y} - v.wy0, v.height, extent(v.window_height)) - v.y0;
    return {clamp32(x), clamp32(y)};
}

std::optional<BrsSegment> brs_clip_segment(const BrsViewportGeometry& v, BrsWorldPoint a,
                                           BrsWorldPoint b) {
    std::int64_t ax = a.x, ay = a.y, bx = b.x, by = b.y;
    int code_a = outcode(v, ax, ay);
    int code_b = outcode(v, bx, by);
    // Each pass moves one outside end onto a boundary it lies beyond and takes its code anew. In a
    // window from 0 to 10 on both axes, (-10,0)-(10,10) becomes (0,5)-(10,10).
    while (true) {
        if ((code_a | code_b) == 0) {
            return BrsSegment{{clamp32(ax), clamp32(ay)}, {clamp32(bx), clamp32(by)}};
        }
        // Both ends lie beyond the same edge, so nothing can be visible. Past this test the other
        // end lacks the chosen bit, so the two differ in the coordinate being cut.
        if ((code_a & code_b) != 0) return std::nullopt;
        const int code = code_a != 0 ? code_a : code_b;
        std::int64_t x = 0, y = 0;
        if (code & kAbove) {
            y = v.wy1;
            x = cross(ay, ax, by, bx, y);
        } else if (code & kBelow) {
            y = v.wy0;
            x = cross(ay, ax, by, bx, y);
        } else if (code & kRight) {
            x = v.wx1;
            y = cross(ax, ay, bx, by, x);
        } else {
            x = v.wx0;
            y = cross(ax, ay, bx, by, x);
        }
        // When a is inside, its code is 0 and `code` is not, so equality shows that a is the end
        // that was cut.
        if (code == code_a) {
            ax = x, ay = y;
            code_a = outcode(v, ax, ay);
        } else {
            bx = x, by = y;
            code_b = outcode(v, bx, by);
        }
    }
}

std::vector<platform::Point> brs_clip_polygon(std::span<const platform::Point> points,
                                              platform::Rect area) {
    std::vector<platform::Point> polygon(points.begin(), points.end());
    // Each boundary: which coordinate it bounds, its value, and whether inside is below it.
    struct Boundary {
        bool vertical;
        std::int32_t at;
        bool keep_greater;
    };
    const Boundary boundaries[] = {{true, area.left, true},
                                   {true, area.right, false},
                                   {false, area.top, true},
                                   {false, area.bottom, false}};
    // Each boundary cuts what the previous one left. Points on a boundary count as inside, and a
    // polygon wholly outside ends up empty.
    for (const Boundary& boundary : boundaries) {
        if (polygon.empty()) break;
        const auto inside = [&](platform::Point p) {
            const std::int32_t value = boundary.vertical ? p.x : p.y;
            return boundary.keep_greater ? value >= boundary.at : value <= boundary.at;
        };
        const auto intersect = [&](platform::Point p, platform::Point q) {
            if (boundary.vertical) {
                return platform::Point{boundary.at,
                                       clamp32(cross(p.x, p.y, q.x, q.y, boundary.at))};
            }
            return platform::Point{clamp32(cross(p.y, p.x, q.y, q.x, boundary.at)), boundary.at};
        };
        std::vector<platform::Point> kept;
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const platform::Point current = polygon[i];
            // For the first point this is the last one, so the closing edge is clipped too.
            const platform::Point previous = polygon[(i + polygon.size() - 1) % polygon.size()];
            if (inside(current)) {
                // An edge coming in adds its crossing before the point, and one going out adds
                // only its crossing. The square (0,0), (10,0), (10,10), (0,10) cut at left 5 gives
                // (5,0), (10,0), (10,10), (5,10).
                if (!inside(previous)) kept.push_back(intersect(previous, current));
                kept.push_back(current);
            } else if (inside(previous)) {
                kept.push_back(intersect(previous, current));
            }
        }
        polygon = std::move(kept);
    }
    return polygon;
}

}  // namespace brisca
