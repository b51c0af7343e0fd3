// The shared triangle set-up and edge walker, and the flat and smooth rasterisers.
#include <algorithm>

#include "render/pipeline/scan_raster.h"
#include "render/pipeline/scan_triangle.h"

namespace scan {

// Converts the corners to 16.16, sorts them by y and rejects empty triangles before it divides. On
// false, t is only partly filled; gradient, affine and fixed read inv_det, so they may be used
// only after a true result.
bool triangle_setup(const ScreenVertex v[3], TriangleSetup& t) {
    int order[3] = {0, 1, 2};
    std::int32_t x[3], y[3];
    for (int i = 0; i < 3; ++i) {
        x[i] = fix16_from_float(v[i].x);
        y[i] = fix16_from_float(v[i].y);
    }
    // Sorted by y: top, middle, bottom.
    if (y[order[1]] < y[order[0]]) std::swap(order[0], order[1]);
    if (y[order[2]] < y[order[1]]) std::swap(order[1], order[2]);
    if (y[order[1]] < y[order[0]]) std::swap(order[0], order[1]);
    // order keeps the given index of each sorted corner, so attribute arrays passed in the
    // caller's order still meet the right corner.
    for (int i = 0; i < 3; ++i) {
        t.order[i] = order[i];
        t.x[i] = x[order[i]];
        t.y[i] = y[order[i]];
    }
    // No pixel row lies inside (yTop < y <= yBottom holds for none), or no pixel column (a span
    // lies within the triangle's x range).
    if (fix16_floor(t.y[0]) == fix16_floor(t.y[2])) return false;
    // For example, x from 3.2 to 3.9 has floor 3 at both ends and reaches no pixel centre, while
    // 2.9 to 3.0 has floors 2 and 3 and may cover column 3.
    if (fix16_floor(std::min({x[0], x[1], x[2]})) == fix16_floor(std::max({x[0], x[1], x[2]})))
        return false;
    t.cx = fix16_ceil(t.x[0]);
    t.cy = fix16_ceil(t.y[0]);
    const double xt = t.x[0], yt = t.y[0];
    // Twice the signed area in pixels: each difference carries a factor of 65536, which the
    // division removes. Corners (0, 0), (4, 2), (1, 5) give 4 * 5 - 1 * 2 = 18.
    t.det =
        ((t.x[1] - xt) * (t.y[2] - yt) - (t.x[2] - xt) * (t.y[1] - yt)) / (kFix16One * kFix16One);
    if (t.det == 0.0) return false;
    t.inv_det = 1.0 / t.det;
    return true;
}

void TriangleSetup::gradient(const double a[3], double& dx, double& dy) const {
    // Solves am - at = dx * xm + dy * ym and ab - at = dx * xb + dy * yb by Cramer's rule. Corners
    // (0, 0), (4, 2), (1, 5) with values 0, 4, 1 give dx = (20 - 2) / 18 = 1 and dy = 0.
    const double at = a[order[0]], am = a[order[1]], ab = a[order[2]];
    const double xm = (double(x[1]) - x[0]) / kFix16One, xb = (double(x[2]) - x[0]) / kFix16One;
    const double ym = (double(y[1]) - y[0]) / kFix16One, yb = (double(y[2]) - y[0]) / kFix16One;
    dx = ((am - at) * yb - (ab - at) * ym) * inv_det;
    dy = ((ab - at) * xm - (am - at) * xb) * inv_det;
}

void TriangleSetup::affine(const double a[3], double& origin, double& dx, double& dy) const {
    gradient(a, dx, dy);
    origin = a[order[0]] + dx * (cx - x[0] / kFix16One) + dy * (cy - y[0] / kFix16One);
}

void TriangleSetup::fixed(const double a[3], double one, std::int64_t& start, std::int64_t& gx,
                          std::int64_t& gy) const {
    double dx, dy;
    gradient(a, dx, dy);
    const std::int32_t fx = fix_from_double(dx * one), fy = fix_from_double(dy * one);
    // Distance from the top corner to the first pixel centre, in [0, 1): x = 2.25 gives cx = 3 and
    // 0.75, stored as 49152. The shift is done in 64 bits so that it cannot overflow.
    const std::int32_t frac_x = static_cast<std::int32_t>((std::int64_t{cx} << 16) - x[0]);
    const std::int32_t frac_y = static_cast<std::int32_t>((std::int64_t{cy} << 16) - y[0]);
    start = std::int64_t{fix_from_double(a[order[0]] * one)} + fix16_mul(fx, frac_x) +
            fix16_mul(fy, frac_y);
    gx = fx;
    gy = fy;
}

void EdgeWalk::start(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, int row,
                     bool steps) {
    const std::int64_t dy = std::int64_t{y1} - y0, dx = std::int64_t{x1} - x0;
    denominator = dy * 65536;
    // An edge without height has no slope to divide by. Denominator 1 with zero remainder and
    // steps lets next() run without moving the column.
    if (denominator <= 0) {
        column = fix16_floor(x0);
        remainder = step = step_remainder = 0;
        denominator = 1;
        return;
    }
    // x at row Y is x0 + dx (Y - y0) / dy in 16.16; its column is that divided by 65536.
    const std::int64_t numerator = std::int64_t{x0} * dy + dx * ((std::int64_t{row} << 16) - y0);
    // Floor division keeps the remainder in [0, denominator) for negative x too, so next() needs
    // at most one carry. From (1, 0.5) to (4, 2.5), row 1 has x = 1.75: column 1, remainder 0.75
    // of the denominator. The step is 1 with rest 0.5, so next() carries to column 3 with 0.25
    // left, which is x = 3.25.
    column = floor_div(numerator, denominator);
    remainder = numerator - column * denominator;
    // Without steps the division is saved, but next() then leaves the column as it was, so no
    // further row may be read from this edge.
    step = steps ? floor_div(dx * 65536, denominator) : 0;
    step_remainder = steps ? dx * 65536 - step * denominator : 0;
}

void fan_triangle(const ClipPolygon& polygon, int i, const float* const attributes[3],
                  ScreenVertex out[3]) {
    const int index[3] = {0, i - 1, i};
    for (int k = 0; k < 3; ++k) {
        const ClipVertex& v = polygon.vertex[index[k]];
        const float inv_w = 1.0f / v.w;
        out[k] = {v.x * inv_w, v.y * inv_w, v.z * inv_w, attributes ? attributes[k] : nullptr};
    }
}

void depth_setup(const TriangleSetup& t, const ScreenVertex v[3], std::int64_t& start,
                 std::int64_t& dx, std::int64_t& dy) {
    const double z[3] = {v[0].z, v[1].z, v[2].z};
    t.fixed(z, kFix16One, start, dx, dy);
}

namespace {

struct FlatSpan {
    std::uint32_t word;
    void start(std::int64_t, std::int64_t) {}
    std::uint32_t shade(std::int64_t) const { return word; }
    void next() {}
};

// Smooth colours in 1.31, stepped by their x gradients along the span.
struct SmoothSpan {
    std::int64_t start_value[3], gx[3], gy[3];
    std::int64_t value[3];
    void start(std::int64_t u, std::int64_t v) {
        // Evaluated afresh from (cx, cy) for each row, so a span cut off at the left screen border
        // starts with the right colour without stepping over hidden pixels.
        for (int c = 0; c < 3; ++c) value[c] = start_value[c] + v * gy[c] + u * gx[c];
    }
    std::uint32_t shade(std::int64_t) const {
        std::uint32_t byte[3];
        // Rounding can carry a channel slightly outside its range, hence the clamp before the
        // shift. One half is 2^30 and gives byte 128; INT32_MAX gives 255.
        for (int c = 0; c < 3; ++c)
            byte[c] =
                static_cast<std::uint32_t>(std::clamp<std::int64_t>(value[c], 0, INT32_MAX) >> 23);
        return colour_word(byte[0], byte[1], byte[2]);
    }
    void next() {
        for (int c = 0; c < 3; ++c) value[c] += gx[c];
    }
};

}  // namespace

void tri_flat(ScanContext& ctx, const ClipPolygon& polygon, const float colour[3]) {
    FlatSpan span{colour_word(byte_from_unit(colour[0]), byte_from_unit(colour[1]),
                              byte_from_unit(colour[2]))};
    for (int i = 2; i < polygon.count; ++i) {
        ScreenVertex v[3];
        fan_triangle(polygon, i, nullptr, v);
        TriangleSetup t;
        // A sliver that covers no pixel is skipped alone; the rest of the fan is still drawn.
        if (!triangle_setup(v, t)) continue;
        std::int64_t z, zdx, zdy;
        depth_setup(t, v, z, zdx, zdy);
        scan_triangle(ctx, t, z, zdx, zdy, span);
    }
}

void tri_smooth(ScanContext& ctx, const ClipPolygon& polygon, const float* const colours[3]) {
    float vertex_colour[kClipVertices][3];
    // Colours are formed once per clipped vertex, so neighbouring fan triangles get identical
    // values on their shared edge. polygon.count must not exceed kClipVertices.
    for (int k = 0; k < polygon.count; ++k)
        for (int c = 0; c < 3; ++c) {
            const float* w = polygon.vertex[k].weight;
            vertex_colour[k][c] =
                w[0] * colours[0][c] + w[1] * colours[1][c] + w[2] * colours[2][c];
        }
    for (int i = 2; i < polygon.count; ++i) {
        const float* attributes[3] = {vertex_colour[0], vertex_colour[i - 1], vertex_colour[i]};
        ScreenVertex v[3];
        fan_triangle(polygon, i, attributes, v);
        TriangleSetup t;
        if (!triangle_setup(v, t)) continue;
        SmoothSpan span;
        for (int c = 0; c < 3; ++c) {
            const double a[3] = {v[0].attributes[c], v[1].attributes[c], v[2].attributes[c]};
            t.fixed(a, kColour131One, span.start_value[c], span.gx[c], span.gy[c]);
        }
        std::int64_t z, zdx, zdy;
        depth_setup(t, v, z, zdx, zdy);
        scan_triangle(ctx, t, z, zdx, zdy, span);
    }
}

}  // namespace scan
