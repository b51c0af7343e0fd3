// The standard routines of the 2D and 3D entries (0 to 22). 2D primitives come in device
// coordinates: they are clipped against the rendition's hard clip (widened by the renderer's
// "Clipping Fudge" where said) and what remains is drawn through the DC entries. The 3D
// polyline is transformed through the rendition's object_to_device matrix, cut at the near
// plane (w = 0.001), clipped and drawn through entry 23. The other 3D primitives and several
// 2D ones are empty: a renderer that needs them replaces the entries. Points made by clipping
// a 2D primitive get an interpolated depth when the rendition's `depth_enabled` is set, else 0.
#pragma once

#include "graphics/action_table.h"
#include "graphics/color.h"
#include "graphics/counted.h"
#include "graphics/geometry.h"
#include "graphics/image.h"
#include "graphics/point_set.h"

class ZT_Renderer;
class ZT_Rendition;

// The argument of the 2D ellipse and elliptical arc entries.
class ZT_Ellipse : public ZT_Object {
  public:
    ZT_Ellipse(const ZT_Point3D& centre_, const ZT_Vector3D& radii_, float start_, float end_,
               const ZT_RGB32* color_ = nullptr)
        : centre(centre_), radii(radii_), start(start_), end(end_), color(color_) {}

    ZT_Point3D centre;
    ZT_Vector3D radii;      // x radius, y radius; z not read
    float start, end;       // degrees, counter-clockwise from +x
    const ZT_RGB32* color;  // null: the rendition's colour
};

// ---- Empty routines --------------------------------------------------------------------------

template <int Index>
inline constexpr ZT_Action_Routine<Index> ZD_Standard_Empty_Routine =
    &ZT_Empty_Routine<ZT_Action_Routine<Index>>::routine;

inline constexpr auto ZD_Standard_Draw_2D_Polygon = ZD_Standard_Empty_Routine<ZT_ACTION_2D_POLYGON>;
inline constexpr auto ZD_Standard_Draw_2D_Colorized_Polygon =
    ZD_Standard_Empty_Routine<ZT_ACTION_2D_COLORIZED_POLYGON>;
inline constexpr auto ZD_Standard_Draw_2D_Polymarker =
    ZD_Standard_Empty_Routine<ZT_ACTION_2D_POLYMARKER>;
inline constexpr auto ZD_Standard_Draw_2D_Markerstrip =
    ZD_Standard_Empty_Routine<ZT_ACTION_2D_MARKERSTRIP>;
inline constexpr auto ZD_Standard_Draw_2D_Linestrip =
    ZD_Standard_Empty_Routine<ZT_ACTION_2D_LINESTRIP>;
inline constexpr auto ZD_Standard_Draw_2D_Tristrip =
    ZD_Standard_Empty_Routine<ZT_ACTION_2D_TRISTRIP>;
inline constexpr auto ZD_Standard_Draw_3D_Polygon = ZD_Standard_Empty_Routine<ZT_ACTION_3D_POLYGON>;
inline constexpr auto ZD_Standard_Draw_3D_Polymarker =
    ZD_Standard_Empty_Routine<ZT_ACTION_3D_POLYMARKER>;
inline constexpr auto ZD_Standard_Draw_3D_Polytriangle =
    ZD_Standard_Empty_Routine<ZT_ACTION_3D_POLYTRIANGLE>;
inline constexpr auto ZD_Standard_Draw_3D_Markerstrip =
    ZD_Standard_Empty_Routine<ZT_ACTION_3D_MARKERSTRIP>;
inline constexpr auto ZD_Standard_Draw_3D_Linestrip =
    ZD_Standard_Empty_Routine<ZT_ACTION_3D_LINESTRIP>;
inline constexpr auto ZD_Standard_Draw_3D_Tristrip =
    ZD_Standard_Empty_Routine<ZT_ACTION_3D_TRISTRIP>;

// ---- Working routines ------------------------------------------------------------------------

// The point through entry 39 (colorized: 40) when it lies in the hard clip widened by the fudge;
// else nothing.
void ZD_Standard_Draw_2D_Dot(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                             const ZT_Point3D* p);
void ZD_Standard_Draw_2D_Colorized_Dot(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                       const ZT_Point3D* p, const ZT_RGB32* colour);

// The rectangle (right and top exclusive, as the DC rectangle fills) cut to the hard clip: left
// and bottom raised to the clip's, right and top above it lowered to the clip's + 1; an empty
// result draws nothing, else the polygon at the largest depth through entry 31 (colorized: 32).
void ZD_Standard_Draw_2D_Rectangle(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                   int left, int right, int bottom, int top);
void ZD_Standard_Draw_2D_Colorized_Rectangle(const ZT_Renderer* renderer,
                                             const ZT_Rendition* rendition, int left, int right,
                                             int bottom, int top, const ZT_RGB32* colour);

// Drawn only when centre +- radii lies wholly inside the hard clip (no fudge): the ellipse
// through entry 33 (with a colour: 34), the arc through 35 (36). Otherwise nothing.
void ZD_Standard_Draw_2D_Ellipse(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                 const ZT_Ellipse* ellipse);
void ZD_Standard_Draw_2D_Elliptical_Arc(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                        const ZT_Ellipse* ellipse);

// The renderer's draw_dc_image: the image at its own position, cut to the hard clip.
void ZD_Standard_Draw_2D_Image(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                               const ZT_Image* image);

// The visible runs of the polyline (clipped against the hard clip widened by the fudge)
// through entry 23: a line that leaves the box and comes back is drawn as two runs.
void ZD_Standard_Draw_2D_Polyline(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                  const ZT_Polyline* polyline);

// The triangle strip through entry 26: runs of triangles wholly inside as strips; a triangle
// that crosses the box cut to the box {hard_clip.left, hard_clip.right + 1, hard_clip.bottom,
// hard_clip.top + 1} (up to 7 vertices, the depth of new ones from the triangle's plane) and
// drawn as a strip of its own; triangles beyond one side of the box are skipped.
void ZD_Standard_Draw_2D_Polytriangle(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                      const ZT_Polytriangle* strip);

// The polyline transformed through object_to_device; segments behind the eye are cut at
// w = 0.001, the rest clipped against the hard clip widened by the fudge, and the visible runs
// drawn through entry 23.
void ZD_Standard_Draw_3D_Polyline(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                  const ZT_Polyline* polyline);
