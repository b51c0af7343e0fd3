// The triangle set-up, exact edge walker and span loop with the depth test that the three
// rasterisers share.
//
// Coverage: pixel centres lie at integer coordinates. A row y is covered when
// yTop < y <= yBottom of an edge pair, a column x when xLeft < x <= xRight at that row, with
// each edge's x taken exactly from its 16.16 ends in 64-bit arithmetic, so triangles that
// share an edge cover each pixel along it exactly once.
#pragma once

#include <algorithm>
#include <cstdint>

#include "render/pipeline/scan_context.h"
#include "render/pipeline/scan_fixed.h"

namespace scan {

// A vertex after division by w.
struct ScreenVertex {
    float x, y, z;
    const float* attributes;  // the rasteriser's own attributes of this vertex
};

// The screen position of a triangle's vertices in 16.16 and the gradients of its attributes.
struct TriangleSetup {
    std::int32_t x[3], y[3];  // top, middle, bottom
    int order[3];             // the given vertex of each
    std::int32_t cx, cy;      // ceil of the top vertex: the first pixel centre
    double det, inv_det;

    // da/dx and da/dy of one attribute with values a[0..2] at the given vertices.
    void gradient(const double a[3], double& dx, double& dy) const;
    // The attribute's affine function: its value at (cx, cy) and its gradients, in doubles.
    void affine(const double a[3], double& origin, double& dx, double& dy) const;
    // The attribute's value at (cx, cy), from the top vertex's value in fixed point of scale
    // `one` with the 16.16 product, and its gradients in the same scale.
    void fixed(const double a[3], double one, std::int64_t& start, std::int64_t& gx,
               std::int64_t& gy) const;
};

// False for a triangle that covers nothing: zero area, or no pixel row or column inside its
// bounds.
bool triangle_setup(const ScreenVertex v[3], TriangleSetup& setup);

// One edge, walked row by row: floor of its exact x at each covered row.
struct EdgeWalk {
    std::int64_t column;                // floor of x at the current row
    std::int64_t remainder;             // of the exact x's numerator, in [0, denominator)
    std::int64_t step, step_remainder;  // per row: whole columns and the rest
    std::int64_t denominator;

    // Starts the walk at `row`; the per-row step is formed only when the walk goes on past it.
    void start(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, int row,
               bool steps);
    // Without a branch: the carry of the error term is as likely one way as the other.
    void next() {
        remainder += step_remainder;
        const bool carry = remainder >= denominator;
        column += step + carry;
        remainder -= carry ? denominator : 0;
    }
};

// Walks the triangle row by row and calls the span's start(u, v) at the first column of each
// row's span, shade(u) for each pixel that passes the depth test (u, v relative to (cx, cy)),
// and next() after every pixel.
template <class Span>
void scan_triangle(ScanContext& ctx, const TriangleSetup& t, std::int64_t z_start,
                   std::int64_t z_dx, std::int64_t z_dy, Span& span) {
    const std::int64_t long_dx = std::int64_t{t.x[2]} - t.x[0];
    const std::int64_t long_dy = std::int64_t{t.y[2]} - t.y[0];
    const std::int64_t short_dx = std::int64_t{t.x[1]} - t.x[0];
    const std::int64_t short_dy = std::int64_t{t.y[1]} - t.y[0];
    // The middle vertex lies right of the long edge when this is positive.
    const std::int64_t side = short_dx * long_dy - short_dy * long_dx;
    if (side == 0) return;
    const int first = std::max(fix16_floor(t.y[0]) + 1, 0);
    const int last = std::min(fix16_floor(t.y[2]), ctx.height - 1);
    if (first > last) return;
    EdgeWalk long_edge, short_edge;
    long_edge.start(t.x[0], t.y[0], t.x[2], t.y[2], first, first < last);
    const int middle = fix16_floor(t.y[1]);
    bool upper = first <= middle;
    if (upper)
        short_edge.start(t.x[0], t.y[0], t.x[1], t.y[1], first, first < std::min(middle, last));
    else
        short_edge.start(t.x[1], t.y[1], t.x[2], t.y[2], first, first < last);
    for (int row = first; row <= last; ++row) {
        if (upper && row > middle) {
            upper = false;
            short_edge.start(t.x[1], t.y[1], t.x[2], t.y[2], row, row < last);
        }
        const EdgeWalk& left = side > 0 ? long_edge : short_edge;
        const EdgeWalk& right = side > 0 ? short_edge : long_edge;
        const std::int64_t x_begin = std::max<std::int64_t>(left.column + 1, 0);
        const std::int64_t x_end = std::min<std::int64_t>(right.column, ctx.width - 1);
        if (x_begin <= x_end) {
            const std::int64_t v = row - t.cy;
            std::int64_t z = z_start + v * z_dy + (x_begin - t.cx) * z_dx;
            std::uint32_t* depth = ctx.depth + static_cast<std::size_t>(row) * ctx.width;
            std::uint32_t* colour = ctx.colour + static_cast<std::size_t>(row) * ctx.width;
            span.start(x_begin - t.cx, v);
            for (std::int64_t x = x_begin; x <= x_end; ++x, z += z_dx) {
                const auto value = static_cast<std::uint32_t>(
                    std::clamp<std::int64_t>(z, 0, std::int64_t{0xFFFFFFFE}));
                if (value < depth[x]) {
                    depth[x] = value;
                    colour[x] = span.shade(x - t.cx);
                }
                span.next();
            }
        }
        long_edge.next();
        short_edge.next();
    }
}

// Divides the fan triangle (0, i - 1, i) of `polygon` by w.
void fan_triangle(const ClipPolygon& polygon, int i, const float* const attributes[3],
                  ScreenVertex out[3]);

// The depth's start value and gradients of a set-up triangle, in 16.16.
void depth_setup(const TriangleSetup& t, const ScreenVertex v[3], std::int64_t& start,
                 std::int64_t& dx, std::int64_t& dy);

}  // namespace scan
