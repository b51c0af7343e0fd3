// The standard 2D polytriangle routine: triangle strips clipped against the box.
#include <algorithm>

#include "graphics/action_call.h"
#include "graphics/clipping.h"
#include "graphics/renderer.h"
#include "graphics/scratch_array.h"
#include "graphics/standard_primitives.h"

namespace {

constexpr int kMostVertices = 7;  // a triangle cut by four sides

// The depth over the triangle's plane, for points made by clipping.
class Depth_Plane {
  public:
    explicit Depth_Plane(const ZT_Point3D* t) : origin_(t[0]) {
        const float e1x = t[1].x - t[0].x, e1y = t[1].y - t[0].y, e1z = t[1].z - t[0].z;
        const float e2x = t[2].x - t[0].x, e2y = t[2].y - t[0].y, e2z = t[2].z - t[0].z;
        const float det = e2y * e1x - e1y * e2x;
        if (det != 0.0f) {
            dzdx_ = (e2y * e1z - e1y * e2z) / det;
            dzdy_ = -(e2x * e1z - e1x * e2z) / det;
            return;
        }
        // No area: the slope along an edge that has one.
        dzdx_ = e1x != 0.0f ? e1z / e1x : e2x != 0.0f ? e2z / e2x : 0.0f;
        dzdy_ = e1y != 0.0f ? e1z / e1y : e2y != 0.0f ? e2z / e2y : 0.0f;
    }

    float at(float x, float y) const {
        return origin_.z + dzdx_ * (x - origin_.x) + dzdy_ * (y - origin_.y);
    }

  private:
    ZT_Point3D origin_;
    float dzdx_ = 0.0f, dzdy_ = 0.0f;
};

// One side of the box: the points with sign x (coordinate - bound) >= 0 are inside.
struct Side {
    bool vertical;  // a bound on x
    float bound;
    float sign;

    float distance(const ZT_Point3D& p) const { return sign * ((vertical ? p.x : p.y) - bound); }
};

// Where the edge from p to q crosses the side, computed from the lower of the two ends (by x,
// then y) so that an edge two triangles share is cut at the same point in both.
ZT_Point3D crossing(const Side& side, ZT_Point3D p, ZT_Point3D q, const Depth_Plane& plane) {
    if (q.x < p.x || (q.x == p.x && q.y < p.y)) std::swap(p, q);
    const float t = side.distance(p) / (side.distance(p) - side.distance(q));
    ZT_Point3D c(p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, 0.0f);
    (side.vertical ? c.x : c.y) = side.bound;
    c.z = plane.at(c.x, c.y);
    return c;
}

// The triangle cut to the box (Sutherland-Hodgman, side by side); returns the vertex count.
int clip_triangle(const ZT_Point3D* triangle, const ZT_Int_Rectangle& clip, ZT_Point3D* out) {
    const Depth_Plane plane(triangle);
    const Side sides[4] = {{true, static_cast<float>(clip.left), 1.0f},
                           {true, static_cast<float>(clip.right) + 1.0f, -1.0f},
                           {false, static_cast<float>(clip.bottom), 1.0f},
                           {false, static_cast<float>(clip.top) + 1.0f, -1.0f}};
    ZT_Point3D buffers[2][kMostVertices];
    ZT_Point3D* in = buffers[0];
    int n = 3;
    std::copy(triangle, triangle + 3, in);
    for (const Side& side : sides) {
        ZT_Point3D* next = in == buffers[0] ? buffers[1] : buffers[0];
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const ZT_Point3D& p = in[i];
            const ZT_Point3D& q = in[(i + 1) % n];
            const bool p_in = side.distance(p) >= 0.0f, q_in = side.distance(q) >= 0.0f;
            if (p_in) next[m++] = p;
            if (p_in != q_in && m < kMostVertices) next[m++] = crossing(side, p, q, plane);
        }
        in = next;
        n = m;
        if (n < 3) return 0;
    }
    std::copy(in, in + n, out);
    return n;
}

// The convex polygon as a strip: P0, P1, P(n-1), P2, P(n-2), ...
void to_strip(const ZT_Point3D* polygon, int n, ZT_Point3D* strip) {
    int low = 1, high = n - 1, k = 0;
    strip[k++] = polygon[0];
    while (low <= high) {
        strip[k++] = polygon[low++];
        if (low <= high) strip[k++] = polygon[high--];
    }
}

}  // namespace

void ZD_Standard_Draw_2D_Polytriangle(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                      const ZT_Polytriangle* strip) {
    const int count = strip->count;
    const ZT_Point3D* points = strip->points;
    if (count < 3) return;
    ZT_Scratch_Array<short, 64> codes(count);
    if (codes.data() == nullptr) return;
    const int inside =
        ZD_Clip(rendition, renderer->current.clipping_fudge(), count, points, codes.data());
    const ZT_Action_Entry& entry = renderer->actions[ZT_ACTION_DC_POLYTRIANGLE];
    if (inside == 0) return;
    if (inside == count) {
        ZD_Draw<ZT_ACTION_DC_POLYTRIANGLE>(entry, *rendition, count, points);
        return;
    }
    const ZT_Int_Rectangle& clip = rendition->transform().hard_clip;
    int k = 0;
    while (k + 2 < count) {
        const short a = codes[k], b = codes[k + 1], c = codes[k + 2];
        if ((a & b & c) != 0) {
            ++k;
        } else if ((a | b | c) != 0) {
            ZT_Point3D polygon[kMostVertices], cut[kMostVertices];
            const int n = clip_triangle(points + k, clip, polygon);
            if (n >= 3) {
                to_strip(polygon, n, cut);
                ZD_Draw<ZT_ACTION_DC_POLYTRIANGLE>(entry, *rendition, n,
                                                   static_cast<const ZT_Point3D*>(cut));
            }
            ++k;
        } else {
            // A run of triangles wholly inside, drawn straight from the caller's points.
            const int first = k;
            while (k + 3 < count && codes[k + 3] == 0) ++k;
            ZD_Draw<ZT_ACTION_DC_POLYTRIANGLE>(entry, *rendition, k - first + 3, points + first);
            ++k;
        }
    }
}
