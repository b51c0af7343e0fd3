// Polyline drawables: the factory and the cut.
#include "dldriver/dl_polyline.h"

#include <algorithm>
#include <cstring>

// Makes polylines and cuts erased runs out of them, for polygons too through the shared
// DL_Split_Run. The cut finds where the erasing points start in the drawable, follows both runs as
// far as they agree, and makes new drawables from what is left at either end. The record changes
// only after the pieces exist.
int DL_Polyline_Family::matches(int colour, int n, const DL_Point* points,
                                DL_Match_Record& record) {
    if (record.kind != DL_KIND_POLYLINE) return 0;
    return DL_Split_Polyline(colour, n, points, record);
}

DL_Drawable* DL_New_Polyline(int colour, int count, const DL_Point* points) {
    if (count < 2) return nullptr;
    count = std::min(count, kDL_Max_Run);
    DL_Drawable* polyline = DL_New_Point_Drawable<DL_Polyline_Family, 2>(
        colour, count, std::make_integer_sequence<int, kDL_Max_Run - 1>());
    if (polyline != nullptr) std::memcpy(polyline->points(), points, count * sizeof(DL_Point));
    return polyline;
}

int DL_Split_Polyline(int colour, int n, const DL_Point* points, DL_Match_Record& record) {
    return DL_Split_Run(2, DL_New_Polyline, colour, n, points, record);
}

int DL_Split_Run(int k, DL_Drawable* (*make)(int colour, int count, const DL_Point* points),
                 int colour, int n, const DL_Point* points, DL_Match_Record& record) {
    if (record.remaining() < k) return 0;
    const auto run_at = [&](int i) {
        return std::equal(points + i, points + i + k, record.cursor);
    };
    int i = 0;
    while (i <= n - k && !run_at(i)) ++i;
    // No start was found; this also covers n < k, where the search never runs.
    if (i > n - k) return 0;

    const DL_Point* cursor = record.cursor + k;
    int j = i + k;
    while (j < n && cursor < record.end && points[j] == *cursor) {
        ++j;
        ++cursor;
    }
    // For six points p0..p5 and erasing points p2 p3 p4 with k = 2, i is 2 and j is 5: leading is
    // p0 p1 p2 and trailing is p4 p5. A piece has at least k points, so the factory's minimum is
    // met.
    DL_Drawable* leading = i >= 1 ? make(colour, i + k - 1, points) : nullptr;
    DL_Drawable* trailing = j < n ? make(colour, n - j + k - 1, points + j - (k - 1)) : nullptr;
    // One piece may exist without the other, so both are deleted and the drawable stays whole.
    if ((i >= 1 && leading == nullptr) || (j < n && trailing == nullptr)) {
        delete leading;
        delete trailing;
        return 0;
    }
    if (trailing != nullptr) {
        trailing->link = leading;
        record.replacement = trailing;
    } else {
        record.replacement = leading;
    }
    // The next drawable is searched for the run that starts on the last matched points.
    record.cursor = cursor < record.end ? cursor - (k - 1) : cursor;
    return -1;
}
