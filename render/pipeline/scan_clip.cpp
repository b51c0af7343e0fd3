// Homogeneous clipping against the view's six planes.
#include "render/pipeline/scan_clip.h"

namespace scan {

namespace {

// Cuts a polygon to the view while its coordinates are still homogeneous. clip_polygon first
// gathers a bit code per vertex to settle the simple cases, then runs clip_plane for the planes
// that some vertex violates, each pass working on the output of the one before. The bit test and
// the signed distance both count a vertex exactly on a plane as inside and must stay in step.
float plane_coordinate(const ClipVertex& v, int plane) {
    switch (plane) {
        case kClipLeft:
        case kClipRight:
            return v.x;
        case kClipTop:
        case kClipBottom:
            return v.y;
        default:
            return v.z;
    }
}

// Signed distance outside `plane`: a vertex with distance <= 0 is inside.
float plane_distance(const ScanContext& ctx, const ClipVertex& v, int plane) {
    // Scaling the bound by w avoids dividing the vertex: with bound 100, w = 2 and x = 250 the
    // distance to the right plane is 250 - 200 = 50, so the vertex is outside.
    const float bound = v.w * ctx.bound[plane];
    const float c = plane_coordinate(v, plane);
    const bool upper = plane == kClipRight || plane == kClipBottom || plane == kClipFar;
    return upper ? c - bound : bound - c;
}

// One bit per plane the vertex lies outside of (the trivial accept and reject before any
// clipping arithmetic).
unsigned outside_planes(const ScanContext& ctx, const ClipVertex& v) {
    const float* b = ctx.bound;
    return (v.x < v.w * b[kClipLeft]) << kClipLeft | (v.x > v.w * b[kClipRight]) << kClipRight |
           (v.y < v.w * b[kClipTop]) << kClipTop | (v.y > v.w * b[kClipBottom]) << kClipBottom |
           (v.z < v.w * b[kClipNear]) << kClipNear | (v.z > v.w * b[kClipFar]) << kClipFar;
}

// Interpolates w along with the position, and the weights only when the polygon carries them;
// otherwise they stay 0.
ClipVertex crossing(const ClipVertex& a, const ClipVertex& b, float t, bool weighted) {
    ClipVertex r{};
    r.x = a.x + (b.x - a.x) * t;
    r.y = a.y + (b.y - a.y) * t;
    r.z = a.z + (b.z - a.z) * t;
    r.w = a.w + (b.w - a.w) * t;
    if (weighted)
        for (int i = 0; i < 3; ++i) r.weight[i] = a.weight[i] + (b.weight[i] - a.weight[i]) * t;
    return r;
}

// Clips against one plane; false when no vertex is left.
bool clip_plane(const ScanContext& ctx, ClipPolygon& polygon, int plane) {
    ClipPolygon out;
    out.count = 0;
    out.weighted = polygon.weighted;
    // Starting from the last vertex includes the closing edge; the polygon must have at least one
    // vertex.
    const ClipVertex* prev = &polygon.vertex[polygon.count - 1];
    float d_prev = plane_distance(ctx, *prev, plane);
    for (int i = 0; i < polygon.count; ++i) {
        const ClipVertex& cur = polygon.vertex[i];
        const float d_cur = plane_distance(ctx, cur, plane);
        // An edge crosses the plane when just one end is inside, so the divisor cannot be 0.
        // Distances -1 and 3 give t = -1 / -4 = 0.25. The crossing is stored before the current
        // vertex to keep the outline in order.
        if ((d_prev <= 0.0f) != (d_cur <= 0.0f) && out.count < kClipVertices)
            out.vertex[out.count++] =
                crossing(*prev, cur, d_prev / (d_prev - d_cur), polygon.weighted != 0);
        if (d_cur <= 0.0f && out.count < kClipVertices) out.vertex[out.count++] = cur;
        prev = &cur;
        d_prev = d_cur;
    }
    // The copy waits until the loop is done because prev and cur point into the input polygon.
    polygon = out;
    return out.count > 0;
}

}  // namespace

bool clip_polygon(const ScanContext& ctx, ClipPolygon& polygon) {
    // Codes 1, 3 and 1 leave bit 0 set in `all`, so the polygon is wholly outside the left plane
    // and is dropped. Codes 1, 0 and 2 leave `all` at 0 and `any` at 3, so the left and right
    // planes are clipped.
    unsigned any = 0, all = ~0u;
    for (int i = 0; i < polygon.count; ++i) {
        const unsigned code = outside_planes(ctx, polygon.vertex[i]);
        any |= code;
        all &= code;
    }
    if (any == 0) return true;
    if (all != 0) return false;
    // The codes of the original vertices suffice for every pass, since cutting an edge yields
    // points between its ends and these break no plane that both ends respect.
    for (int plane = 0; plane < kClipPlanes; ++plane)
        if ((any & (1u << plane)) && !clip_plane(ctx, polygon, plane)) return false;
    return true;
}

}  // namespace scan
