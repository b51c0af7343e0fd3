// Extents of point runs.
#include "dldriver/dl_extent.h"

#include <algorithm>

// Disjoint extents come back as the one constant, so such results compare equal. For example, x
// ranges 0..4 and 6..9 give 6..4, which is empty and is replaced.
DL_Extent DL_Extent_Intersection(const DL_Extent& a, const DL_Extent& b) {
    const DL_Extent common{std::max(a.min_x, b.min_x), std::max(a.min_y, b.min_y),
                           std::min(a.max_x, b.max_x), std::min(a.max_y, b.max_y)};
    return DL_Extent_Is_Empty(common) ? kDL_Empty_Extent : common;
}

bool DL_Extent_Grow(DL_Extent& accumulated, const DL_Extent& r) {
    if (DL_Extent_Is_Empty(r)) return false;
    // An empty extent is replaced rather than widened: its max x of -1 would survive the std::max
    // below, so growing it by x -20..-10 would give a max x of -1.
    if (DL_Extent_Is_Empty(accumulated)) {
        accumulated = r;
        return true;
    }
    if (DL_Extent_Inside(r, accumulated)) return false;
    accumulated = {std::min(accumulated.min_x, r.min_x), std::min(accumulated.min_y, r.min_y),
                   std::max(accumulated.max_x, r.max_x), std::max(accumulated.max_y, r.max_y)};
    return true;
}

DL_Extent& DL_Extent_Of_Points(DL_Extent& out, int n, const DL_Point* points) {
    out = {points[0].x, points[0].y, points[0].x, points[0].y};
    // The bounds set above are not empty, so DL_Extent_Add_Points goes straight to its loop and
    // does not call back here. With n = 1 the count passed is 0 and points + 1 is not read.
    DL_Extent_Add_Points(n - 1, points + 1, out);
    return out;
}

void DL_Extent_Add_Points(int n, const DL_Point* points, DL_Extent& extent) {
    // An empty extent's bounds are no bounds: the first point starts them, so points of
    // negative coordinates are not held by the empty extent's max x and max y.
    if (n > 0 && DL_Extent_Is_Empty(extent)) {
        DL_Extent_Of_Points(extent, n, points);
        return;
    }
    for (int i = 0; i < n; ++i) {
        extent.min_x = std::min(extent.min_x, points[i].x);
        extent.min_y = std::min(extent.min_y, points[i].y);
        extent.max_x = std::max(extent.max_x, points[i].x);
        extent.max_y = std::max(extent.max_y, points[i].y);
    }
}

int DL_Points_Equal(int n, const DL_Point* a, const DL_Point* b) {
    for (int i = 0; i < n; ++i) {
        if (a[i] != b[i]) return 0;
    }
    return -1;
}
