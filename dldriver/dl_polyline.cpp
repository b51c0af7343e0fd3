// Polyline drawables: the factory and the cut.
#include "dldriver/dl_polyline.h"

#include <algorithm>
#include <cstring>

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
    if (record.remaining() < 2) return 0;
    const DL_Point& a = record.cursor[0];
    const DL_Point& b = record.cursor[1];
    int i = 0;
    while (i <= n - 2 && !(points[i] == a && points[i + 1] == b)) {
        ++i;
    }
    if (i > n - 2) return 0;

    const DL_Point* cursor = record.cursor + 2;
    int j = i + 2;
    while (j < n && cursor < record.end && points[j] == *cursor) {
        ++j;
        ++cursor;
    }
    DL_Drawable* leading = nullptr;
    DL_Drawable* trailing = nullptr;
    if (i >= 1) leading = DL_New_Polyline(colour, i + 1, points);
    if (j < n) trailing = DL_New_Polyline(colour, n - j + 1, points + j - 1);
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
    // The next drawable is searched for the vector that starts at the last matched point.
    record.cursor = cursor < record.end ? cursor - 1 : cursor;
    return -1;
}
