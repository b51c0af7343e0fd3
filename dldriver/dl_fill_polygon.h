// The polygon fill entry of requests 6 and 101: a filled polygon of up to 12 points becomes a
// vector, a dot or triangle strips the viewport stores. A convex polygon is one strip (its
// points taken alternately from the front and the back); a self-crossing one is cut into
// triangles around its first crossing, any other into a fan from its reflex corner.
#pragma once

#include "dldriver/dl_extent.h"

class DL_Viewport;

inline constexpr int kDL_Max_Fill_Points = 12;

// Fills the n points (at most 12) in the viewport.
void DL_Fill_Polygon(DL_Viewport& viewport, int colour, int flags, int n, const DL_Point* points);

// The intersection of segment a-b with segment c-d, all four points of one array: 0 when there
// is no single one or the segments share an end point of the array, 1 with the point (each
// coordinate truncated toward zero) in `out`, -1 when they lie on one line.
int DL_Segment_Intersect(const DL_Point* a, const DL_Point* b, const DL_Point* c,
                         const DL_Point* d, DL_Point& out);
