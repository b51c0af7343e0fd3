// Polygon drawables (kind 1): a filled area of one colour kept as a triangle strip of 3 to 32
// points (triangle k is points k, k + 1, k + 2), filled through the renderer's polytriangle
// action and, in every list but the hatched lists 3 and 5, outlined with the same rendition so
// that the boundary pixels belong to the area. An erasing polygon cuts the triangles it
// retraces, point for point and in order.
#pragma once

#include "dldriver/dl_point_drawable.h"

inline constexpr int kDL_Max_Strip = 32;

// Fills the strip of n (3..32) points in the colour's rendition and outlines it unless the
// list fills hatched. The points go to the screen unrounded, none dropped.
void DL_Draw_Strip(const DL_Drawable_List& list, int colour, int n, const DL_Point* points,
                   DL_Draw_Space space);

struct DL_Polygon_Family {
    static constexpr DL_Drawable_Kind kKind = DL_KIND_POLYGON;
    static constexpr int kPointsPerItem = 1;
    static void draw(const DL_Drawable_List& list, int colour, int n, const DL_Point* points,
                     DL_Draw_Space space) {
        DL_Draw_Strip(list, colour, n, points, space);
    }
    static int matches(int colour, int n, const DL_Point* points, DL_Match_Record& record);
};

template <int N>
using DL_Polygon_Drawable = DL_Point_Drawable<DL_Polygon_Family, N>;

// A polygon of `count` of the points, colour its low 16 bits: more than 32 keep the first 32;
// fewer than 3 give no drawable and read nothing, as does a pool without a block.
DL_Drawable* DL_New_Polygon(int colour, int count, const DL_Point* points);

// The closed boundary of a strip of n (3..32) points: s0, the odd points up, the even points
// down to s2, s0 again (n + 1 points written to `outline`).
void DL_Strip_Outline(int n, const ZT_Point3D* strip, ZT_Point3D* outline);

// -1 when the record's next erasing triangle (the three points from the cursor) is a triangle
// of the n points, in the same order: the run of triangles that follows is cut too, the
// record's replacement holds the trailing piece linked to the leading one (each when there is
// one), and the cursor stands on the last two matched points unless it reached the end. 0 when
// it is not, or a piece cannot be made: nothing changed.
int DL_Split_Polygon(int colour, int n, const DL_Point* points, DL_Match_Record& record);
