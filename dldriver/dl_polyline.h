// Polyline drawables (kind 0): one open polyline of 2 to 32 connected points, drawn with the
// line rule and cut by erasing polylines that run along it.
#pragma once

#include "dldriver/dl_point_drawable.h"

struct DL_Polyline_Family {
    static constexpr DL_Drawable_Kind kKind = DL_KIND_POLYLINE;
    static constexpr int kPointsPerItem = 1;
    static void draw(const DL_Drawable_List& list, int colour, int n, const DL_Point* points,
                     DL_Draw_Space space) {
        DL_Draw_Line_Run(list, colour, n, points, space);
    }
    static int matches(int colour, int n, const DL_Point* points, DL_Match_Record& record);
};

template <int N>
using DL_Polyline_Drawable = DL_Point_Drawable<DL_Polyline_Family, N>;

// A polyline of `count` of the points, colour its low 16 bits: more than 32 keep the first 32;
// fewer than 2 give no drawable and read nothing, as does a pool without a block.
DL_Drawable* DL_New_Polyline(int colour, int count, const DL_Point* points);

// -1 when the record's next erasing vector (cursor and the point after it) is a vector of the
// n points, in their direction: the cursor has then moved along the run of vectors matched
// and back onto its last point unless it reached the end, and the record's replacement holds
// the trailing piece linked to the leading one (each when there is one). 0 when it is not, or
// when a piece cannot be made: nothing changed.
int DL_Split_Polyline(int colour, int n, const DL_Point* points, DL_Match_Record& record);
