// Quad drawables (kind 5): 1 to 8 filled quadrilaterals of one colour, points 4i to 4i + 3
// making quadrilateral i in strip order (triangles 4i..4i+2 and 4i+1..4i+3), each filled and
// outlined like a four-point polygon. Compaction makes them from runs of four-point polygons;
// an erasing polygon cuts a triangle or a whole quadrilateral out.
#pragma once

#include "dldriver/dl_polygon.h"

inline constexpr int kDL_Max_Quads = 8;

struct DL_Quad_Family {
    static constexpr DL_Drawable_Kind kKind = DL_KIND_QUAD_GROUP;
    static constexpr int kPointsPerItem = 4;
    static void draw(const DL_Drawable_List& list, int colour, int n, const DL_Point* points,
                     DL_Draw_Space space);
    static int matches(int colour, int n, const DL_Point* points, DL_Match_Record& record);
};

template <int Points>
using DL_Quad_Drawable = DL_Point_Drawable<DL_Quad_Family, Points>;

// A group of q (1..8) quadrilaterals whose 4q points the caller writes; no drawable for another
// q or when the pool has no block.
DL_Drawable* DL_New_Quads(int colour, int q);

// -1 when the record's next erasing triangle is the first or second triangle of one of the q
// quadrilaterals (the whole quadrilateral when the erasing strip goes on to its fourth point):
// the replacement holds the other quadrilaterals as one group, then the half left over; the
// cursor stands on the next erasing triangle. 0 when none matches or a piece cannot be made.
int DL_Split_Quads(int colour, int q, const DL_Point* points, DL_Match_Record& record);
