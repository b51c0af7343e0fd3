// A brute-force reference for the coverage of triangles: row by row, the exact crossing of the
// row's line with the closed triangle, in double precision. Pixel (c, r) is covered when r lies
// from the lowest vertex's row up to, not including, the highest's and the sample c + 0.5 lies
// right of the crossing's left end and not right of its right end. A sample within `margin`
// of an edge may go either way: the rasteriser walks its edges in
// 16.16 fixed point, and clipping rounds the new vertices it makes.
#pragma once

#include <algorithm>
#include <cmath>

#include "graphics/geometry.h"

namespace zt_test {

enum class Coverage { outside, inside, either };

inline Coverage triangle_coverage(const ZT_Point3D* t, int c, int r, double margin) {
    const double low = std::min({t[0].y, t[1].y, t[2].y});
    const double high = std::max({t[0].y, t[1].y, t[2].y});
    if (r < low || r >= high) return Coverage::outside;
    double left = INFINITY, right = -INFINITY;
    for (int i = 0; i < 3; ++i) {
        const ZT_Point3D& a = t[i];
        const ZT_Point3D& b = t[(i + 1) % 3];
        const double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
        if (r < y0 || r > y1) continue;
        if (a.y == b.y) {
            left = std::min({left, static_cast<double>(a.x), static_cast<double>(b.x)});
            right = std::max({right, static_cast<double>(a.x), static_cast<double>(b.x)});
            continue;
        }
        const double x = a.x + (b.x - a.x) * (r - a.y) / (static_cast<double>(b.y) - a.y);
        left = std::min(left, x);
        right = std::max(right, x);
    }
    const double sample = c + 0.5;
    for (int i = 0; i < 3; ++i) {
        const ZT_Point3D& a = t[i];
        const ZT_Point3D& b = t[(i + 1) % 3];
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double squared = ex * ex + ey * ey;
        const double u =
            squared > 0.0 ? std::clamp(((sample - a.x) * ex + (r - a.y) * ey) / squared, 0.0, 1.0)
                          : 0.0;
        if (std::hypot(sample - (a.x + u * ex), r - (a.y + u * ey)) < margin) {
            return Coverage::either;
        }
    }
    return sample > left && sample <= right ? Coverage::inside : Coverage::outside;
}

}  // namespace zt_test
