// The standard routines of the two device-coordinate image entries: each converts its pixels to
// the other pixel kind and draws them through the other entry (remapped when that entry has a
// mapper), so a renderer that draws pixels replaces one of the two entries and gets the other.
//
// The area runs from the top-left pixel p1 to the bottom-right pixel p2: width
// trunc(p2.x) - trunc(p1.x) + 1, height trunc(p1.y) - trunc(p2.y) + 1; the source rows run from
// the top, `row_bytes` apart. The converted rows are packed for one row (4w or w bytes) and
// padded to a multiple of 8 bytes for more; up to 16 pixels are converted on the stack, more on
// the heap.
//
// Nothing is drawn when the area is empty, the converted rows cannot be allocated, an RGB32
// image meets a palette without a colour cube, or the other entry is the other standard routine
// converting straight back (a renderer that replaced neither entry).
#pragma once

#include <cstdint>

#include "graphics/color.h"
#include "graphics/geometry.h"

class ZT_Renderer;
class ZT_Rendition;

// Each index becomes the whole 32-bit colour (alpha included) of that entry of the renderer's
// current palette; drawn through entry 45 (DC RGB32 Image).
void ZD_Standard_Draw_DC_Index8_Image(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                      const ZT_Point3D* top_left, const ZT_Point3D* bottom_right,
                                      int row_bytes, const std::uint8_t* pixels);

// Ordered dither into the colour cube of the renderer's current palette; drawn through entry 44
// (DC Index8 Image). The dither phase follows the device position: the threshold of pixel (x, y)
// is SHARED.threshold(y AND 7, x AND 7), and each channel of value v over a cube of n + 1 levels
// takes level (v x n x 257 + threshold) >> 16, so a colour on a level keeps it for every
// threshold (255 x 257 = 65535):
//   6 levels at 40, (255, 0, 0) -> 220 everywhere; (128, 128, 128) -> 126 or 169 by position
void ZD_Standard_Draw_DC_RGB32_Image(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                     const ZT_Point3D* top_left, const ZT_Point3D* bottom_right,
                                     int row_bytes, const ZT_RGB32* pixels);
