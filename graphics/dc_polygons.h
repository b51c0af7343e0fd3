// The standard routines of the device-coordinate filled-area entries: 31 DC Polygon, 32 DC
// Colorized Polygon (cut into triangles), and the polytriangle entries 26, 27 and 28, which
// scan-convert triangle strips into spans (graphics/spans.h).
//
// A strip of count points p0 ... p(count - 1) holds count - 2 triangles, triangle k being
// (pk, pk+1, pk+2); fewer than 3 points draw nothing. A triangle's vertices are rounded to the
// nearest integers (ties to even) and the face's `depth_bias` added to their depths; it covers
// the rows from its lowest vertex up to, not including, its highest, and in each row the
// columns from its left edge up to, not including, its right edge (edges walked in 16.16 from
// their lower end + 0.5). So triangles that share an edge share no pixel, and a triangle with
// its three vertices on one row draws nothing. Spans go to the rasterisers 64 rows at a time.
#pragma once

#include "graphics/color.h"
#include "graphics/geometry.h"

class ZT_Renderer;
class ZT_Rendition;

// count <= 2: nothing; 3: entry 26 (colorized: 27 with the colour, flag 0); more: the face cut
// by ZD_Triangulate_Face (graphics/face_triangulation.h, normal (0, 0, 1)) and each triangle
// drawn the same way. A face that cannot be cut draws nothing.
void ZD_Standard_Draw_DC_Polygon(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                 int count, const ZT_Point3D* points);
void ZD_Standard_Draw_DC_Colorized_Polygon(const ZT_Renderer* renderer,
                                           const ZT_Rendition* rendition, int count,
                                           const ZT_Point3D* points, const ZT_RGB32* colour);

// In the face colour (ZD_Rasterize_DC_Spans_C24_C).
void ZD_Standard_Draw_DC_Polytriangle(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                      int count, const ZT_Point3D* points);
// Flag 0: colour k for triangle k; any other flag: colours[0] for all.
void ZD_Standard_Draw_DC_Colorized_Polytriangle(const ZT_Renderer* renderer,
                                                const ZT_Rendition* rendition, int count,
                                                const ZT_Point3D* points, const ZT_RGB32* colours,
                                                int flag);
// Colour k at point k, shaded across each triangle (ZD_Rasterize_DC_Spans_C24_G, opacity 1). A
// triangle whose second and third colours are within 3 of its first in red, green and blue is
// drawn flat in its first colour by the colorized routine.
void ZD_Standard_Draw_DC_Gouraud_Polytriangle(const ZT_Renderer* renderer,
                                              const ZT_Rendition* rendition, int count,
                                              const ZT_Point3D* points, const ZT_RGB32* colours);
