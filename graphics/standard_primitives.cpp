// The standard 2D dot, rectangle, ellipse, elliptical arc and image routines.
#include "graphics/standard_primitives.h"

#include <algorithm>

#include "graphics/action_call.h"
#include "graphics/clipping.h"
#include "graphics/dc_figures.h"
#include "graphics/renderer.h"

namespace {

// Each 2D routine tests or cuts its primitive in device coordinates and hands what is left to the
// DC level: dots, ellipses and arcs through the renderer's action table, rectangles straight to
// the standard DC functions, images to draw_dc_image. Clipping differs by kind. A dot is tested
// against the hard clip widened by the fudge, a rectangle is cut to the clip, and an ellipse or
// arc is drawn whole or not at all. The rendition and primitive pointers are dereferenced at once,
// so they must be valid.
bool dot_visible(const ZT_Renderer* renderer, const ZT_Rendition& rendition, const ZT_Point3D& p) {
    const ZT_Float_Rectangle box = ZD_Clip_Box(rendition, renderer->current.clipping_fudge());
    return ZD_Outcode(box, p.x, p.y) == 0;
}

// The rectangle cut to the clip; false when nothing is left.
bool clip_rectangle(const ZT_Rendition& rendition, int& left, int& right, int& bottom, int& top) {
    const ZT_Int_Rectangle& clip = rendition.transform().hard_clip;
    left = std::max(left, clip.left);
    // The clip's right and top are inclusive while the rectangle's are exclusive, hence the + 1: a
    // clip of columns 2 to 5 turns 0..100 into 2..6. Adding only after the comparison keeps
    // clip.right + 1 from overflowing.
    if (right > clip.right) right = clip.right + 1;
    bottom = std::max(bottom, clip.bottom);
    if (top > clip.top) top = clip.top + 1;
    return left < right && bottom < top;
}

// Tests the bounding box of the full ellipse whatever its angles, so an arc that would fit is
// still dropped when the rest of its ellipse does not. With a clip of 0 to 99 and centre 50,
// radius 49 passes (1 to 99) and 49.5 fails (0.5 to 99.5).
bool ellipse_inside(const ZT_Rendition& rendition, const ZT_Ellipse& e) {
    const ZT_Int_Rectangle& clip = rendition.transform().hard_clip;
    return static_cast<float>(clip.left) <= e.centre.x - e.radii.x &&
           e.centre.x + e.radii.x <= static_cast<float>(clip.right) &&
           static_cast<float>(clip.bottom) <= e.centre.y - e.radii.y &&
           e.centre.y + e.radii.y <= static_cast<float>(clip.top);
}

// The ellipse through entry Plain, or Colorized when it carries a colour, when it lies wholly
// inside the hard clip.
template <int Plain, int Colorized>
void draw_if_inside(const ZT_Renderer* renderer, const ZT_Rendition& rendition,
                    const ZT_Ellipse& e) {
    if (!ellipse_inside(rendition, e)) return;
    // The DC entries take the radii as a point, so they are copied into a local that lives until
    // the draw returns.
    const ZT_Point3D radii(e.radii.x, e.radii.y, e.radii.z);
    if (e.color == nullptr) {
        ZD_Draw<Plain>(renderer->actions[Plain], rendition, &e.centre, &radii, e.start, e.end);
    } else {
        ZD_Draw<Colorized>(renderer->actions[Colorized], rendition, &e.centre, &radii, e.start,
                           e.end, e.color);
    }
}

}  // namespace

void ZD_Standard_Draw_2D_Dot(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                             const ZT_Point3D* p) {
    if (!dot_visible(renderer, *rendition, *p)) return;
    ZD_Draw<ZT_ACTION_DC_DOT>(renderer->actions[ZT_ACTION_DC_DOT], *rendition, p);
}

void ZD_Standard_Draw_2D_Colorized_Dot(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                       const ZT_Point3D* p, const ZT_RGB32* colour) {
    if (!dot_visible(renderer, *rendition, *p)) return;
    ZD_Draw<ZT_ACTION_DC_COLORIZED_DOT>(renderer->actions[ZT_ACTION_DC_COLORIZED_DOT], *rendition,
                                        p, colour);
}

void ZD_Standard_Draw_2D_Rectangle(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                   int left, int right, int bottom, int top) {
    if (!clip_rectangle(*rendition, left, right, bottom, top)) return;
    // Called by name, not through the table: replacing the DC rectangle entry of a renderer does
    // not redirect its 2D rectangles.
    ZD_Standard_Draw_DC_Rectangle(renderer, rendition, left, right, bottom, top);
}

void ZD_Standard_Draw_2D_Colorized_Rectangle(const ZT_Renderer* renderer,
                                             const ZT_Rendition* rendition, int left, int right,
                                             int bottom, int top, const ZT_RGB32* colour) {
    if (!clip_rectangle(*rendition, left, right, bottom, top)) return;
    ZD_Standard_Draw_DC_Colorized_Rectangle(renderer, rendition, left, right, bottom, top, colour);
}

void ZD_Standard_Draw_2D_Ellipse(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                 const ZT_Ellipse* ellipse) {
    draw_if_inside<ZT_ACTION_DC_ELLIPSE, ZT_ACTION_DC_COLORIZED_ELLIPSE>(renderer, *rendition,
                                                                         *ellipse);
}

void ZD_Standard_Draw_2D_Elliptical_Arc(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                        const ZT_Ellipse* ellipse) {
    draw_if_inside<ZT_ACTION_DC_ELLIPTICAL_ARC, ZT_ACTION_DC_COLORIZED_ELLIPTICAL_ARC>(
        renderer, *rendition, *ellipse);
}

void ZD_Standard_Draw_2D_Image(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                               const ZT_Image* image) {
    renderer->draw_dc_image(*rendition, *image);
}
