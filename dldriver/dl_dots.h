// Dot drawables (kind 3): 1 to 32 separate dots of one colour. Compaction makes them from runs
// of zero-length two-point polylines; only an erased dot (an erasing polyline whose points not
// yet matched are two equal ones) cuts a dot out, its first occurrence.
#pragma once

#include "dldriver/dl_point_drawable.h"

struct DL_Dot_Family {
    static constexpr DL_Drawable_Kind kKind = DL_KIND_DOT_GROUP;
    static constexpr int kPointsPerItem = 1;
    static void draw(const DL_Drawable_List& list, int colour, int n, const DL_Point* points,
                     DL_Draw_Space space) {
        DL_Draw_Dots(list, colour, n, points, space);
    }
    static int matches(int colour, int n, const DL_Point* points, DL_Match_Record& record);
};

template <int N>
using DL_Dot_Drawable = DL_Point_Drawable<DL_Dot_Family, N>;

// A group of n (1..32) dots that the caller writes; no drawable for another n or when the pool
// has no block.
DL_Drawable* DL_New_Dots(int colour, int n);

// -1 when the point at the record's cursor is one of the n dots: the cursor has moved past
// both erasing points, and the replacement holds the other dots in order (none for a group of
// one). 0 when it is not, or the smaller group cannot be made.
int DL_Split_Dots(int colour, int n, const DL_Point* dots, DL_Match_Record& record);
