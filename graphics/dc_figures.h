// The standard routines of the remaining device-coordinate entries: dots (39, 40), rectangles
// (37, 38), elliptical arcs (35, 36), filled ellipses (33, 34) and polymarkers (29, 30). Each
// reduces its figure to polylines or polygons through the renderer's entries (by the entry
// rule of graphics/action_call.h), so a renderer that draws only lines, polygons or images
// still draws all of them.
//
// Ellipses take the centre c, radii r (x radius r.x, y radius r.y; r.z not read) and start and
// end angles in degrees, counter-clockwise from +x; a full ellipse runs from 0 to 360. With
// R = the larger radius, N = trunc(4 sqrt(R)) points per full turn, k = trunc((end - start) x
// N / 360): the outline is the points at start, start + step, ... (max(k, 1) of them, step =
// 360 / N accumulated in floats), then one at exactly `end`:
//   radius 16, 0 to 360: 17 points;  0 to 90: 0, 22.5, 45, 67.5 and 90 degrees.
// Figures of any size are drawn whole (the point arrays grow beyond 128 and 400 points).
#pragma once

#include "graphics/color.h"
#include "graphics/geometry.h"

class ZT_Renderer;
class ZT_Rendition;

// The points (x, y, z) and (x + 1, y, z) through entry 23, which lights the pixel at the
// rounded (x, y); colorized: entry 24 with the colour and flag 0.
void ZD_Standard_Draw_DC_Dot(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                             const ZT_Point3D* p);
void ZD_Standard_Draw_DC_Colorized_Dot(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                       const ZT_Point3D* p, const ZT_RGB32* colour);

// The polygon (left, bottom), (left, top), (right, top), (right, bottom) at the largest depth
// 2^D - 1 (D the renderer's "Buffer Depth") through entry 31 (colorized: 32): columns left to
// right - 1, rows bottom to top - 1.
void ZD_Standard_Draw_DC_Rectangle(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                   int left, int right, int bottom, int top);
void ZD_Standard_Draw_DC_Colorized_Rectangle(const ZT_Renderer* renderer,
                                             const ZT_Rendition* rendition, int left, int right,
                                             int bottom, int top, const ZT_RGB32* colour);

// The outline through entry 23 (colorized: 24 with the colour and flag -1); with R <= 1 the
// centre through entry 39 (colorized: 40) instead.
void ZD_Standard_Draw_DC_Elliptical_Arc(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                        const ZT_Point3D* centre, const ZT_Point3D* radii,
                                        float start, float end);
void ZD_Standard_Draw_DC_Colorized_Elliptical_Arc(const ZT_Renderer* renderer,
                                                  const ZT_Rendition* rendition,
                                                  const ZT_Point3D* centre, const ZT_Point3D* radii,
                                                  float start, float end, const ZT_RGB32* colour);

// The outline's points as a polygon through entry 31 (colorized: 32): from 0 (either sign) to
// exactly 360 the closed ellipse, otherwise with the centre appended, a pie slice.
void ZD_Standard_Draw_DC_Ellipse(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                 const ZT_Point3D* centre, const ZT_Point3D* radii, float start,
                                 float end);
void ZD_Standard_Draw_DC_Colorized_Ellipse(const ZT_Renderer* renderer,
                                           const ZT_Rendition* rendition, const ZT_Point3D* centre,
                                           const ZT_Point3D* radii, float start, float end,
                                           const ZT_RGB32* colour);

// Markers in the marker attributes: `size` s (radius in pixels) and `symbol` (0 to 37), drawn
// with the marker's stroke as line attributes and the line as face. Size 1 or less: a dot per
// point whatever the symbol; a symbol outside 0 to 37: nothing for the whole call. Otherwise
// each point p is the symbol round (p.x + 0.5, p.y + 0.5) at p.z (table in dc_markers.cpp):
// outlines through entry 23, filled shapes through 31, circles through 35 and discs through 33,
// dot decorations through 39 at p. The colorized form draws exactly as the plain one.
void ZD_Standard_Draw_DC_Polymarker(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                    int count, const ZT_Point3D* points);
void ZD_Standard_Draw_DC_Colorized_Polymarker(const ZT_Renderer* renderer,
                                              const ZT_Rendition* rendition, int count,
                                              const ZT_Point3D* points, const ZT_RGB32* colours,
                                              int flag);
