// Dot drawables: the factory and the cut.
#include "dldriver/dl_dots.h"

#include <algorithm>
#include <cstring>

int DL_Dot_Family::matches(int colour, int n, const DL_Point* points, DL_Match_Record& record) {
    if (record.kind != DL_KIND_POLYLINE || record.remaining() != 2 ||
        record.cursor[0] != record.cursor[1]) {
        return 0;
    }
    return DL_Split_Dots(colour, n, points, record);
}

DL_Drawable* DL_New_Dots(int colour, int n) {
    if (n < 1 || n > kDL_Max_Run) return nullptr;
    return DL_New_Point_Drawable<DL_Dot_Family, 1>(colour, n,
                                                   std::make_integer_sequence<int, kDL_Max_Run>());
}

int DL_Split_Dots(int colour, int n, const DL_Point* dots, DL_Match_Record& record) {
    int i = 0;
    while (i < n && dots[i] != record.cursor[0]) ++i;
    // When no dot is equal to the erasing point, the cursor and the replacement stay as they were.
    if (i == n) return 0;
    if (n > 1) {
        DL_Drawable* rest = DL_New_Dots(colour, n - 1);
        // Giving up here, before the record is touched, leaves the group whole when the pool has
        // no block.
        if (rest == nullptr) return 0;
        DL_Point* out = rest->points();
        // With n = 5 and the match at i = 2, dots 0 and 1 are copied first, then dots 3 and 4 go
        // to places 2 and 3.
        std::memcpy(out, dots, i * sizeof(DL_Point));
        std::memcpy(out + i, dots + i + 1, (n - 1 - i) * sizeof(DL_Point));
        record.replacement = rest;
    }
    record.cursor = std::min(record.cursor + 2, record.end);
    return -1;
}
