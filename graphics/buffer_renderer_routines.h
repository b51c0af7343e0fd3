// The built-in renderer's own drawing routines. They take the renderer (a ZT_Buffer_Renderer)
// as their data and write palette indexes straight into its frame buffer, byte x of device row
// y; only the low byte of a colour index is stored, depth is never tested, and every write is
// clipped to the buffer (nothing at all without one). Coordinates are taken to the nearest
// integer, halves to even ([v]), unless said otherwise.
#pragma once

#include <cstdint>

#include "graphics/geometry.h"
#include "graphics/image.h"

class ZT_Renderer;
class ZT_Rendition;

// Each segment from point i to point i + 1 covers the rows from its lower end L up to, not
// including, its upper end H (a horizontal segment its one row), in the line colour. Its x
// runs in 16.16 from L.x + 0.5 by dx x 65536 / dy (dy of 0 or 1: dx x 65536); a flat segment
// (|dx| > dy) fills on each row the columns from the integer part of x up to, not including,
// that of the next row's x, a steep one stores one pixel per row:
//   (2, 5)-(6, 5) and (6, 5)-(2, 5): (2..5, 5);  (3, 1)-(3, 4): (3, 1), (3, 2), (3, 3)
//   (0, 0)-(10, 2): row 0 columns 0-4, row 1 columns 5-9;  one point: nothing
// Wide (weight 2 or more) and dashed lines go to the standard DC polyline routine, which draws
// them as polygons and thin solid dashes through this renderer's entries.
void ZD_Buffer_Draw_DC_Polyline(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                int count, const ZT_Point3D* points);

// A strip of flat triangles k, k + 1, k + 2 in the face colour. Each covers the rows from its
// bottom vertex up to, not including, its top one, and on each the columns from its left edge
// up to, not including, its right edge (edges in 16.16 from the lower end's x + 0.5). A triangle
// on one row draws nothing.
void ZD_Buffer_Draw_DC_Polytriangle(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                    int count, const ZT_Point3D* points);

// The inclusive rectangle in the face colour, clamped into the rendition's hard clip; a
// rectangle empty after clamping draws nothing.
void ZD_Buffer_Draw_DC_Rectangle(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                 int left, int right, int bottom, int top);

// One pixel in the line colour.
void ZD_Buffer_Draw_DC_Dot(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                           const ZT_Point3D* point);

// Copies the indexes unchanged: rows [p1.y] down to [p2.y], [p2.x] - [p1.x] + 1 bytes each from
// column [p1.x], the source advancing by `row_bytes`.
void ZD_Buffer_Draw_DC_Index8_Image(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                    const ZT_Point3D* top_left, const ZT_Point3D* bottom_right,
                                    int row_bytes, const std::uint8_t* pixels);

// A new format 1 image (the caller owns it) at origin `top_left` with the area from `top_left`
// to `bottom_right` (corners truncated), rows w bytes apart, top row first; pixels outside the
// buffer read 0. Null when the area is empty or the image cannot be allocated.
//   (10, 20)-(13, 18): 4 x 3, its first row buffer row 20 from column 10
void ZD_Buffer_Draw_DC_Read_Image(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                  const ZT_Point3D* top_left, const ZT_Point3D* bottom_right,
                                  ZT_Image** result);
