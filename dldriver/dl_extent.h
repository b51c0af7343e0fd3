// Points and extents of the display lists: world coordinates of a viewport's window exactly as
// the host sent them, as signed 32-bit integers.
#pragma once

#include <cstdint>

struct DL_Point {
    std::int32_t x, y;

    bool operator==(const DL_Point&) const = default;
};

// Inclusive bounds; empty when max x < min x or max y < min y.
struct DL_Extent {
    std::int32_t min_x, min_y, max_x, max_y;

    bool operator==(const DL_Extent&) const = default;
};

inline constexpr DL_Extent kDL_Empty_Extent{2147483647, 2147483647, -1, 0};

inline bool DL_Extent_Is_Empty(const DL_Extent& e) {
    return e.max_x < e.min_x || e.max_y < e.min_y;
}
// Neither lies wholly left, right, below or above the other (inclusive).
inline bool DL_Extents_Overlap(const DL_Extent& a, const DL_Extent& b) {
    return a.min_x <= b.max_x && b.min_x <= a.max_x && a.min_y <= b.max_y && b.min_y <= a.max_y;
}
// All four bounds of `inner` lie within `outer`.
inline bool DL_Extent_Inside(const DL_Extent& inner, const DL_Extent& outer) {
    return inner.min_x >= outer.min_x && inner.max_x <= outer.max_x && inner.min_y >= outer.min_y &&
           inner.max_y <= outer.max_y;
}
inline bool DL_Extent_Contains(const DL_Extent& e, const DL_Point& p) {
    return p.x >= e.min_x && p.x <= e.max_x && p.y >= e.min_y && p.y <= e.max_y;
}
// The common part; empty (kDL_Empty_Extent) when there is none.
DL_Extent DL_Extent_Intersection(const DL_Extent& a, const DL_Extent& b);

// Grows `accumulated` to cover `r`; false when `r` is empty or already inside it.
bool DL_Extent_Grow(DL_Extent& accumulated, const DL_Extent& r);

// The extent of n >= 1 points, the first point starting both bounds; writes `out`, returns it.
DL_Extent& DL_Extent_Of_Points(DL_Extent& out, int n, const DL_Point* points);
// Widens `extent` by n points; n = 0 changes nothing; an empty extent becomes theirs.
void DL_Extent_Add_Points(int n, const DL_Point* points, DL_Extent& extent);
// -1 when the n points of a and b are equal pairwise (n = 0 too), else 0.
int DL_Points_Equal(int n, const DL_Point* a, const DL_Point* b);
