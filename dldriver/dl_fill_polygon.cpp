// The polygon fill entry: cleaning, the convexity test, strips, crossings and fans.
#include "dldriver/dl_fill_polygon.h"

#include <algorithm>

#include "dldriver/dl_viewport.h"

namespace {

// The cleaned point list: a closing point and repeated end points dropped.
int clean(DL_Point* p, int n) {
    if (n > 1 && p[n - 1] == p[0]) --n;
    while (n > 1 && p[n - 1] == p[n - 2]) --n;
    int first = 0;
    while (n - first > 1 && p[first] == p[first + 1]) ++first;
    std::copy(p + first, p + n, p);
    return n - first;
}

struct Convexity {
    bool convex = true;
    int reflex = 0;  // the reflex corner of a polygon that is not convex
};

// The turns of the edges seen from each corner, in single precision.
Convexity convexity_of(const DL_Point* p, int n) {
    Convexity result;
    // The reference edge p[n-1] - p[n-2] at corner n - 1, or the next one of non-zero length.
    int corner = n - 1;
    float rx = static_cast<float>(p[n - 1].x - p[n - 2].x);
    float ry = static_cast<float>(p[n - 1].y - p[n - 2].y);
    int step = 0;
    while (rx == 0.0f && ry == 0.0f && step < n) {
        const int from = corner;
        corner = (corner + 1) % n;
        rx = static_cast<float>(p[corner].x - p[from].x);
        ry = static_cast<float>(p[corner].y - p[from].y);
        ++step;
    }
    float previous = 0.0f;
    bool agreement = false;
    int last_regular = corner;
    // The points after the corner in array order, up to and including p[n-1].
    const int last = corner == n - 1 ? 2 * n - 1 : n - 1;
    for (int k = corner + 1; k <= last; ++k) {
        const int at = k % n;
        const float ex = static_cast<float>(p[at].x - p[corner].x);
        const float ey = static_cast<float>(p[at].y - p[corner].y);
        if (ex != 0.0f || ey != 0.0f) {
            const float turn = rx * ey - ry * ex;
            if (turn != 0.0f) {
                if (previous == 0.0f || (previous > 0.0f) == (turn > 0.0f)) {
                    last_regular = corner;
                    if (previous * turn > 0.0f) agreement = true;
                } else {
                    result.convex = false;
                    result.reflex = agreement ? corner : last_regular;
                    agreement = false;
                    last_regular = corner;
                }
                previous = turn;
                rx = ex;
                ry = ey;
            }
        }
        corner = at;
    }
    return result;
}

void triangle(DL_Viewport& v, int colour, int flags, DL_Point a, DL_Point b, DL_Point c) {
    const DL_Point points[3] = {a, b, c};
    v.add_polygon(colour, flags, 3, points);
}

// Step 5: the first crossing of an edge prev-a with a later edge p[j]-p[j+1].
bool find_crossing(const DL_Point* p, int n, DL_Point& x, int& prev, int& j) {
    prev = n - 1;
    for (int a = 0; a < n - 1; ++a) {
        for (j = a + 1; j + 1 < n; ++j) {
            if (DL_Segment_Intersect(&p[prev], &p[a], &p[j], &p[j + 1], x) == 1) return true;
        }
        prev = a;
    }
    return false;
}

}  // namespace

int DL_Segment_Intersect(const DL_Point* a, const DL_Point* b, const DL_Point* c,
                         const DL_Point* d, DL_Point& out) {
    if (a == c || a == d || b == c || b == d) return 0;
    const float abx = static_cast<float>(b->x - a->x), aby = static_cast<float>(b->y - a->y);
    const float cdx = static_cast<float>(d->x - c->x), cdy = static_cast<float>(d->y - c->y);
    const float acx = static_cast<float>(c->x - a->x), acy = static_cast<float>(c->y - a->y);
    const float m = aby * cdx - abx * cdy;
    const float t = abx * acy - aby * acx;
    const float u = cdx * acy - cdy * acx;
    if (m == 0.0f) return t == 0.0f ? -1 : 0;
    const bool within = m < 0.0f ? (m <= t && t <= 0.0f && m <= u && u <= 0.0f)
                                 : (0.0f <= t && t <= m && 0.0f <= u && u <= m);
    if (!within) return 0;
    const float s = t / m;
    out = {static_cast<std::int32_t>(static_cast<float>(c->x) + cdx * s),
           static_cast<std::int32_t>(static_cast<float>(c->y) + cdy * s)};
    return 1;
}

void DL_Fill_Polygon(DL_Viewport& v, int colour, int flags, int n, const DL_Point* points) {
    if (n < 1 || n > kDL_Max_Fill_Points) return;
    DL_Point p[kDL_Max_Fill_Points];
    std::copy(points, points + n, p);
    n = clean(p, n);
    if (n == 1 || n == 2) {
        v.add_vector(colour, flags, p[0].x, p[0].y, p[n - 1].x, p[n - 1].y);
        return;
    }
    if (n == 3) {
        v.add_polygon(colour, flags, 3, p);
        return;
    }
    const Convexity shape = convexity_of(p, n);
    if (shape.convex) {
        DL_Point strip[kDL_Max_Fill_Points];
        for (int i = 0, front = 0, back = n - 1; i < n; ++i)
            strip[i] = i % 2 == 0 ? p[front++] : p[back--];
        v.add_polygon(colour, flags, n, strip);
        return;
    }
    DL_Point x;
    int prev = 0, j = 0;
    if (find_crossing(p, n, x, prev, j)) {
        // Around the crossing: from p0 up to prev or the crossed edge's start, then on from
        // the point after that up to the crossed edge's start or just before prev; a walk
        // that ended at the crossed edge is closed with the triangle on p0 and the last point.
        int k = 0;
        for (; k + 1 < n && k != prev && k != j; ++k) triangle(v, colour, flags, x, p[k], p[k + 1]);
        for (++k; k + 1 < n && k != j && k + 1 != prev; ++k)
            triangle(v, colour, flags, x, p[k], p[k + 1]);
        if (k == j) triangle(v, colour, flags, x, p[0], p[n - 1]);
        return;
    }
    const int r = shape.reflex;
    for (int m = 0; m <= r - 2; ++m) triangle(v, colour, flags, p[r], p[m], p[m + 1]);
    for (int m = r + 1; m <= n - 2; ++m) triangle(v, colour, flags, p[r], p[m], p[m + 1]);
    if (r != 0 && r != n - 1) triangle(v, colour, flags, p[r], p[0], p[n - 1]);
}
