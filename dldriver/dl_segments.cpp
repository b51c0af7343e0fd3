// Segment drawables: drawing, the factory and the cut.
#include "dldriver/dl_segments.h"

#include <cstring>

// Draws a group of separate segments and lets an erasing polyline take one out. Each pair of
// points goes to the line run alone, so nothing joins one segment to the next. matches passes
// polyline records to DL_Split_Segments, which builds the smaller group.
void DL_Segment_Family::draw(const DL_Drawable_List& list, int colour, int n,
                             const DL_Point* points, DL_Draw_Space space) {
    for (int i = 0; i < n; i += 2) DL_Draw_Line_Run(list, colour, 2, points + i, space);
}

int DL_Segment_Family::matches(int colour, int n, const DL_Point* points, DL_Match_Record& record) {
    if (record.kind != DL_KIND_POLYLINE) return 0;
    return DL_Split_Segments(colour, n / 2, points, record);
}

DL_Drawable* DL_New_Segments(int colour, int s) {
    if (s < 1 || s > kDL_Max_Segments) return nullptr;
    return DL_New_Point_Drawable<DL_Segment_Family, 1>(
        colour, s, std::make_integer_sequence<int, kDL_Max_Segments>());
}

int DL_Split_Segments(int colour, int s, const DL_Point* points, DL_Match_Record& record) {
    if (record.remaining() < 2) return 0;
    int i = 0;
    while (i < s && !(points[2 * i] == record.cursor[0] && points[2 * i + 1] == record.cursor[1])) {
        ++i;
    }
    if (i == s) return 0;
    if (s > 1) {
        DL_Drawable* rest = DL_New_Segments(colour, s - 1);
        if (rest == nullptr) return 0;
        DL_Point* out = rest->points();
        std::memcpy(out, points, 2 * i * sizeof(DL_Point));
        // With s = 4 and i = 1, two points go before the gap and four after it, six in all.
        std::memcpy(out + 2 * i, points + 2 * (i + 1), 2 * (s - 1 - i) * sizeof(DL_Point));
        record.replacement = rest;
    }
    // One step only: the segment's end may start the next one.
    ++record.cursor;
    return -1;
}
