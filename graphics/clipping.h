// Outcodes of points against the clip box of a rendition, shared by the 2D and 3D standard
// routines and exported for renderers.
//
// The clip box, inclusive, as floats: the rendition's hard clip (transform rendition) widened
// side by side by `fudge` (callers pass the renderer's "Clipping Fudge"): left bound =
// hard_clip.left + fudge.left, right = hard_clip.right + fudge.right, bottom, top likewise.
// A point on a bound is inside.
#pragma once

#include <cstdint>

#include "graphics/geometry.h"

class ZT_Rendition;

enum ZT_Outcode : short {
    ZT_OUTCODE_LEFT = 1,     // x < left bound, or x is not a number
    ZT_OUTCODE_TOP = 2,      // y > top bound
    ZT_OUTCODE_RIGHT = 4,    // x > right bound
    ZT_OUTCODE_BOTTOM = 8,   // y < bottom bound, or y is not a number
    ZT_OUTCODE_BEHIND = 16,  // w <= 0.001 (ZD_Transform_And_Clip only; no other bit then)
};

// One transformed point's clip state.
struct ZT_Clip_Info {
    float w;     // the homogeneous weight of the transformed point
    short code;  // its outcode
};

// The outcode of the point against the box {left, right, bottom, top}.
short ZD_Outcode(const ZT_Float_Rectangle& box, float x, float y);
// The clip box of the rendition widened by the fudge.
ZT_Float_Rectangle ZD_Clip_Box(const ZT_Rendition& rendition, const ZT_Float_Rectangle& fudge);

// Writes one outcode per point. Result: 0 when count <= 0; else the number of points inside
// when there is one; else 0 when all points lie beyond one common side (nothing visible), -1
// when none is inside but segments may cross the box.
//   three points left of the box: 0;  one left, one right: -1;  two inside, one outside: 2
int ZD_Clip(const ZT_Rendition* rendition, const ZT_Float_Rectangle& fudge, int count,
            const ZT_Point3D* points, short* codes);

// Transforms the points through the rendition's object_to_device matrix into `out` (divided by
// w when w > 0 and w != 1) and writes one ZT_Clip_Info per point: a point with w <= 0.001 gets
// code 16 and takes no part in the result, which is counted as by ZD_Clip over the others (so
// points all behind the eye give 0).
int ZD_Transform_And_Clip(const ZT_Rendition* rendition, const ZT_Float_Rectangle& fudge, int count,
                          const ZT_Point3D* points, ZT_Point3D* out, ZT_Clip_Info* info);
