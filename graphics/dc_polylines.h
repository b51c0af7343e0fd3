// The standard routines of the device-coordinate polyline entries (23 DC Polyline, 24 DC
// Colorized Polyline, 25 DC Gouraud Polyline). They follow the rendition's line attributes:
//   - thin solid lines (weight below 2, pattern 0) become span lines (graphics/spans.h), one
//     per segment;
//   - thin dashed lines (pattern not 0) become two-point lines, one per dash, drawn again
//     through entry 23, 24 or 25 with a thin solid copy of the rendition;
//   - wide lines (weight 2 or more) become filled polygons through entries 31 and 32 (and
//     Gouraud triangles through entry 28): one quadrilateral per segment or dash, with caps
//     (`cap` 0 butt, 1 square, 2 round) at the ends of an open line and joins (`join` 0 mitre,
//     up to a turn of 170 degrees; 2 round; any other value bevel) at its corners. Wide Gouraud
//     lines have no start cap, no joins and no square lengthening.
// The dash pattern is 8 pixels on, 8 off, measured along the 2D length and carried on across
// corners: (0,0)-(5,0)-(5,20) dashes (0,0)-(5,0)-(5,3), then (5,11)-(5,19).
//
// A polyline of count points has count - 1 segments; a segment whose ends coincide in x and y
// draws nothing and makes no join. It is closed when its last point equals its first (x, y
// and z): no caps then, and a join at the closing point. A count below 2 draws nothing.
#pragma once

#include "graphics/color.h"
#include "graphics/geometry.h"

class ZT_Renderer;
class ZT_Rendition;

// In the line colour.
void ZD_Standard_Draw_DC_Polyline(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                  int count, const ZT_Point3D* points);
// Flag 0: colour i for segment i (and its join), colour count - 1 for a wide line's end cap,
// so count colours; any other flag: colours[0] for everything.
void ZD_Standard_Draw_DC_Colorized_Polyline(const ZT_Renderer* renderer,
                                            const ZT_Rendition* rendition, int count,
                                            const ZT_Point3D* points, const ZT_RGB32* colours,
                                            int flag);
// Colour i at point i, interpolated along each segment.
void ZD_Standard_Draw_DC_Gouraud_Polyline(const ZT_Renderer* renderer,
                                          const ZT_Rendition* rendition, int count,
                                          const ZT_Point3D* points, const ZT_RGB32* colours);
