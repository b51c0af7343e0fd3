// Segment drawables (kind 4): 1 to 16 separate segments of one colour, points 2i and 2i + 1
// making segment i, each drawn by itself with the line rule. Compaction makes them from runs of
// two-point polylines; an erasing polyline cuts one segment out, in its stored direction.
#pragma once

#include "dldriver/dl_point_drawable.h"

inline constexpr int kDL_Max_Segments = 16;

struct DL_Segment_Family {
    static constexpr DL_Drawable_Kind kKind = DL_KIND_SEGMENT_GROUP;
    static constexpr int kPointsPerItem = 2;
    static void draw(const DL_Drawable_List& list, int colour, int n, const DL_Point* points,
                     DL_Draw_Space space);
    static int matches(int colour, int n, const DL_Point* points, DL_Match_Record& record);
};

template <int Points>
using DL_Segment_Drawable = DL_Point_Drawable<DL_Segment_Family, Points>;

// A group of s (1..16) segments whose 2s points the caller writes; no drawable for another s
// or when the pool has no block.
DL_Drawable* DL_New_Segments(int colour, int s);

// -1 when a segment of the s starts at the record's cursor and ends at the point after it: the
// cursor has moved on by one point, and the replacement holds the other segments in order (no
// replacement for a group of one). 0 when none does, or the smaller group cannot be made.
int DL_Split_Segments(int colour, int s, const DL_Point* points, DL_Match_Record& record);
