// The standard DC dot, rectangle, elliptical arc and ellipse routines.
#include "graphics/dc_figures.h"

#include <algorithm>
#include <cmath>

#include "graphics/action_call.h"
#include "graphics/renderer.h"
#include "graphics/scratch_array.h"
#include "graphics/trig.h"

namespace {

// Figures needing more outline points than this (sweeps of thousands of turns) draw nothing.
constexpr long long kMostPoints = 1 << 20;

// The number of outline points of the ellipse (before the centre of a pie slice), or 0 when
// it would exceed kMostPoints or the angles are not numbers.
struct Outline_Steps {
    // Turns the larger radius into points per turn, then the sweep into a point count. Either
    // early return leaves points at 0, which the draw routines take as nothing to draw. Radius 4:
    // 4 x 2 = 8 per turn, step 45; 0 to 90 gives k = 2, so 2 stepped points and 3 in all.
    Outline_Steps(const ZT_Point3D& radii, float start, float end) {
        const float larger = std::max(radii.x, radii.y);
        const double turn = std::floor(4.0 * static_cast<double>(ZD_Sqrt(larger)));
        // Written as a negated <= so that NaN, which fails every ordered comparison, also returns
        // here, before a cast to int that has no defined result for it.
        if (!(turn <= static_cast<double>(kMostPoints))) return;
        per_turn = static_cast<int>(turn);
        // A radius under 1/16 makes per_turn 0; the guard avoids the division, and the stepped
        // count below still comes to 1.
        step = per_turn > 0 ? 360.0f / static_cast<float>(per_turn) : 0.0f;
        const double k = std::trunc(static_cast<double>(end - start) * per_turn / 360.0);
        if (!(k < static_cast<double>(kMostPoints))) return;
        // k is 0 for a sweep shorter than one step, yet the start point is still needed; the
        // outline is then just the points at start and end.
        stepped = std::max(static_cast<long long>(k), 1LL);
        points = stepped + 1;
    }

    int per_turn = 0;
    float step = 0.0f;
    long long stepped = 0;  // points at start, start + step, ...
    long long points = 0;   // with the one at `end`
};

// Writes the outline points (count from Outline_Steps) into `out`.
void arc_outline(const ZT_Point3D& c, const ZT_Point3D& r, float start, float end,
                 const Outline_Steps& steps, ZT_Point3D* out) {
    const auto at = [&](float angle) {
        float sine, cosine;
        ZD_SinCos(angle, &sine, &cosine);
        return ZT_Point3D(c.x + r.x * cosine, c.y + r.y * sine, c.z);
    };
    float angle = start;
    for (long long i = 0; i < steps.stepped; ++i) {
        out[i] = at(angle);
        angle += steps.step;
    }
    // Taken from `end` itself, so rounding in the accumulated angle cannot move the last point.
    // Once the sweep covers a step, the final gap spans one to just under two steps: with step
    // 22.5, 0 to 100 gives 0, 22.5, 45, 67.5 and then 100.
    out[steps.stepped] = at(end);
}

// Serves the plain and colorized arcs: a null colour picks the plain entries. A small figure
// leaves as a dot before the outline is worked out, so its angles play no part.
void draw_arc(const ZT_Renderer* renderer, const ZT_Rendition* rendition, const ZT_Point3D& c,
              const ZT_Point3D& r, float start, float end, const ZT_RGB32* colour) {
    const ZT_Action_Entry* actions = renderer->actions;
    if (std::max(r.x, r.y) <= 1.0f) {
        if (colour == nullptr) {
            ZD_Draw<ZT_ACTION_DC_DOT>(actions[ZT_ACTION_DC_DOT], *rendition, &c);
        } else {
            ZD_Draw<ZT_ACTION_DC_COLORIZED_DOT>(actions[ZT_ACTION_DC_COLORIZED_DOT], *rendition, &c,
                                                colour);
        }
        return;
    }
    const Outline_Steps steps(r, start, end);
    ZT_Scratch_Array<ZT_Point3D, 128> points(steps.points);
    // Zero points is the refusal of Outline_Steps, null data an array without storage; both must
    // be caught before arc_outline writes.
    if (steps.points == 0 || points.data() == nullptr) return;
    arc_outline(c, r, start, end, steps, points.data());
    // Fits an int: k stays below 1048576, so the count is at most 1048576.
    const int count = static_cast<int>(steps.points);
    if (colour == nullptr) {
        ZD_Draw<ZT_ACTION_DC_POLYLINE>(actions[ZT_ACTION_DC_POLYLINE], *rendition, count,
                                       static_cast<const ZT_Point3D*>(points.data()));
    } else {
        ZD_Draw<ZT_ACTION_DC_COLORIZED_POLYLINE>(
            actions[ZT_ACTION_DC_COLORIZED_POLYLINE], *rendition, count,
            static_cast<const ZT_Point3D*>(points.data()), colour, -1);
    }
}

void draw_ellipse(const ZT_Renderer* renderer, const ZT_Rendition* rendition, const ZT_Point3D& c,
                  const ZT_Point3D& r, float start, float end, const ZT_RGB32* colour) {
    const Outline_Steps steps(r, start, end);
    // An exact comparison: 90 to 450 is a full turn as well, yet it gets the centre appended like
    // a slice.
    const bool closed = start == 0.0f && end == 360.0f;
    // One place beyond the outline, reserved for the centre of a slice.
    ZT_Scratch_Array<ZT_Point3D, 400> points(steps.points + 1);
    if (steps.points == 0 || points.data() == nullptr) return;
    arc_outline(c, r, start, end, steps, points.data());
    // Follows the point at `end`, so the polygon runs from the arc's end to the centre and back to
    // its start. Radius 16, 0 to 90: 5 outline points, the centre at index 5, count 6.
    if (!closed) points[steps.points] = c;
    const int count = static_cast<int>(steps.points) + (closed ? 0 : 1);
    const ZT_Action_Entry* actions = renderer->actions;
    if (colour == nullptr) {
        ZD_Draw<ZT_ACTION_DC_POLYGON>(actions[ZT_ACTION_DC_POLYGON], *rendition, count,
                                      static_cast<const ZT_Point3D*>(points.data()));
    } else {
        ZD_Draw<ZT_ACTION_DC_COLORIZED_POLYGON>(
            actions[ZT_ACTION_DC_COLORIZED_POLYGON], *rendition, count,
            static_cast<const ZT_Point3D*>(points.data()), colour);
    }
}

// The corners of the rectangle at the renderer's largest depth, 2^D - 1.
struct Rectangle_Points {
    Rectangle_Points(const ZT_Renderer* renderer, int left, int right, int bottom, int top) {
        // Worked out in double, then narrowed: depth 16 gives 65535, and a float holds the result
        // exactly up to depth 24.
        const auto z = static_cast<float>(std::ldexp(1.0, renderer->current.buffer_depth()) - 1.0);
        const auto l = static_cast<float>(left), r = static_cast<float>(right);
        const auto b = static_cast<float>(bottom), t = static_cast<float>(top);
        points[0] = {l, b, z};
        points[1] = {l, t, z};
        points[2] = {r, t, z};
        points[3] = {r, b, z};
    }

    ZT_Point3D points[4];
};

}  // namespace

// draw_arc sends figures of radius 1 or less to the dot entry, so a renderer with this routine
// there draws them as a line one unit long.
void ZD_Standard_Draw_DC_Dot(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                             const ZT_Point3D* p) {
    const ZT_Point3D ends[2] = {*p, {p->x + 1.0f, p->y, p->z}};
    ZD_Draw<ZT_ACTION_DC_POLYLINE>(renderer->actions[ZT_ACTION_DC_POLYLINE], *rendition, 2, ends);
}

void ZD_Standard_Draw_DC_Colorized_Dot(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                       const ZT_Point3D* p, const ZT_RGB32* colour) {
    const ZT_Point3D ends[2] = {*p, {p->x + 1.0f, p->y, p->z}};
    ZD_Draw<ZT_ACTION_DC_COLORIZED_POLYLINE>(renderer->actions[ZT_ACTION_DC_COLORIZED_POLYLINE],
                                             *rendition, 2, ends, colour, 0);
}

void ZD_Standard_Draw_DC_Rectangle(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                   int left, int right, int bottom, int top) {
    const Rectangle_Points corners(renderer, left, right, bottom, top);
    ZD_Draw<ZT_ACTION_DC_POLYGON>(renderer->actions[ZT_ACTION_DC_POLYGON], *rendition, 4,
                                  corners.points);
}

void ZD_Standard_Draw_DC_Colorized_Rectangle(const ZT_Renderer* renderer,
                                             const ZT_Rendition* rendition, int left, int right,
                                             int bottom, int top, const ZT_RGB32* colour) {
    const Rectangle_Points corners(renderer, left, right, bottom, top);
    ZD_Draw<ZT_ACTION_DC_COLORIZED_POLYGON>(renderer->actions[ZT_ACTION_DC_COLORIZED_POLYGON],
                                            *rendition, 4, corners.points, colour);
}

void ZD_Standard_Draw_DC_Elliptical_Arc(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                        const ZT_Point3D* centre, const ZT_Point3D* radii,
                                        float start, float end) {
    draw_arc(renderer, rendition, *centre, *radii, start, end, nullptr);
}

void ZD_Standard_Draw_DC_Colorized_Elliptical_Arc(const ZT_Renderer* renderer,
                                                  const ZT_Rendition* rendition,
                                                  const ZT_Point3D* centre, const ZT_Point3D* radii,
                                                  float start, float end, const ZT_RGB32* colour) {
    // The colour pointer is passed on unchecked, and draw_arc chooses by it: a null colour here
    // draws exactly as the plain arc does.
    draw_arc(renderer, rendition, *centre, *radii, start, end, colour);
}

void ZD_Standard_Draw_DC_Ellipse(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                 const ZT_Point3D* centre, const ZT_Point3D* radii, float start,
                                 float end) {
    draw_ellipse(renderer, rendition, *centre, *radii, start, end, nullptr);
}

void ZD_Standard_Draw_DC_Colorized_Ellipse(const ZT_Renderer* renderer,
                                           const ZT_Rendition* rendition, const ZT_Point3D* centre,
                                           const ZT_Point3D* radii, float start, float end,
                                           const ZT_RGB32* colour) {
    // As with the arcs, only the colour pointer separates this from the plain ellipse; outline,
    // closing rule and limits are shared in draw_ellipse.
    draw_ellipse(renderer, rendition, *centre, *radii, start, end, colour);
}
