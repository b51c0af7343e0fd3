// Quad drawables: drawing, the factory and the cut.
#include "dldriver/dl_quads.h"

#include <cstring>

namespace {

bool same_triangle(const DL_Point* a, const DL_Point* b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// A group of the q quadrilaterals but quadrilateral `left_out`; null for none left.
DL_Drawable* quads_without(int colour, int q, const DL_Point* points, int left_out,
                           bool& failed) {
    failed = false;
    if (q == 1) return nullptr;
    DL_Drawable* rest = DL_New_Quads(colour, q - 1);
    if (rest == nullptr) {
        failed = true;
        return nullptr;
    }
    DL_Point* out = rest->points();
    std::memcpy(out, points, 4 * left_out * sizeof(DL_Point));
    std::memcpy(out + 4 * left_out, points + 4 * (left_out + 1),
                4 * (q - 1 - left_out) * sizeof(DL_Point));
    return rest;
}

}  // namespace

void DL_Quad_Family::draw(const DL_Drawable_List& list, int colour, int n,
                          const DL_Point* points, DL_Draw_Space space) {
    for (int i = 0; i < n; i += 4) DL_Draw_Strip(list, colour, 4, points + i, space);
}

int DL_Quad_Family::matches(int colour, int n, const DL_Point* points, DL_Match_Record& record) {
    if (record.kind != DL_KIND_POLYGON) return 0;
    return DL_Split_Quads(colour, n / 4, points, record);
}

DL_Drawable* DL_New_Quads(int colour, int q) {
    if (q < 1 || q > kDL_Max_Quads) return nullptr;
    return DL_New_Point_Drawable<DL_Quad_Family, 1>(colour, q,
                                                    std::make_integer_sequence<int, kDL_Max_Quads>());
}

int DL_Split_Quads(int colour, int q, const DL_Point* points, DL_Match_Record& record) {
    if (record.remaining() < 3) return 0;
    const DL_Point* c = record.cursor;
    for (int i = 0; i < q; ++i) {
        const DL_Point* quad = points + 4 * i;
        const bool first = same_triangle(quad, c);
        if (!first && !same_triangle(quad + 1, c)) continue;
        const bool whole = first && record.remaining() >= 4 && quad[3] == c[3];
        // The half left over: the second triangle after the first, the first after the second.
        DL_Drawable* half = whole ? nullptr : DL_New_Polygon(colour, 3, first ? quad + 1 : quad);
        bool failed = false;
        DL_Drawable* rest = quads_without(colour, q, points, i, failed);
        if (failed || (!whole && half == nullptr)) {
            delete half;
            delete rest;
            return 0;
        }
        if (rest != nullptr) {
            rest->link = half;
            record.replacement = rest;
        } else {
            record.replacement = half;
        }
        record.cursor += whole ? 3 : 2;
        // The next search starts at the erasing strip's next triangle, on the last two points
        // matched.
        if (record.remaining() > 1) --record.cursor;
        return -1;
    }
    return 0;
}
