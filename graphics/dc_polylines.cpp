// The standard DC polyline routines: preparation, thin solid and thin dashed lines. Wide lines
// are in graphics/wide_lines.cpp.
#include "graphics/dc_polylines.h"

#include "graphics/action_call.h"
#include "graphics/polyline_walk.h"
#include "graphics/renderer.h"
#include "graphics/spans.h"
#include "graphics/trig.h"

namespace polyline_detail {

// The length is measured in x and y only, and dz is the depth change per unit of that length. From
// (0,0,0) to (3,4,10) the length is 5 and the direction (0.6, 0.8, 2), so depth follows distance
// along the line.
Segment::Segment(const ZT_Point3D& a_, const ZT_Point3D& b_) : a(a_), b(b_) {
    const float x = b.x - a.x, y = b.y - a.y;
    length = ZD_Sqrt(x * x + y * y);
    if (length > 0.0f) {
        dx = x / length;
        dy = y / length;
        dz = (b.z - a.z) / length;
    } else {
        length = 0.0f;  // also for NaN
    }
}

// The colour at distance t from a on a segment of the given length, which must be above zero
// because it divides. From 100 to 200 at t = 5 of 20 a channel becomes 125. Alpha is taken from a
// and not interpolated.
ZT_RGB32 colour_along(const ZT_RGB32& a, const ZT_RGB32& b, float t, float length) {
    const auto channel = [&](std::uint8_t from, std::uint8_t to) {
        const float value = static_cast<float>(from) + static_cast<float>(to - from) * t / length;
        // Clamped before the cast, since converting a float outside the byte's range is undefined;
        // fractions are cut off, not rounded.
        return static_cast<std::uint8_t>(value <= 0.0f ? 0 : value >= 255.0f ? 255 : value);
    };
    return ZT_RGB32(channel(a.red, b.red), channel(a.green, b.green), channel(a.blue, b.blue),
                    a.alpha);
}

}  // namespace polyline_detail

namespace {

using namespace polyline_detail;

void draw_thin_solid(const Polyline_Call& call) {
    for (int i = 0; i + 1 < call.count; ++i) {
        const ZT_Point3D* ends = call.points + i;
        switch (call.colouring) {
            case Colouring::line:
                ZD_Span_DC_Line(call.renderer, &call.thin, ends);
                break;
            case Colouring::colorized:
                ZD_Span_DC_Colorized_Line(call.renderer, &call.thin, ends, call.segment_colour(i));
                break;
            case Colouring::gouraud:
                // Passes the pair of colours at i and i + 1, matching the two points in ends.
                ZD_Span_DC_Gouraud_Line(call.renderer, &call.thin, ends, call.colours + i);
                break;
        }
    }
}

// Each dash as a two-point line through entry 23, 24 or 25 with the thin rendition.
void draw_thin_dashed(const Polyline_Call& call) {
    const ZT_Action_Entry* actions = call.renderer->actions;
    // Declared outside the loop so that the pattern carries on from one segment to the next. Two
    // segments of length 10 give a dash over 0 to 8 on the first, and the gap then runs on to 6 on
    // the second.
    Dash_Walk dashes;
    for (int i = 0; i + 1 < call.count; ++i) {
        const Segment segment(call.points[i], call.points[i + 1]);
        // Skipping these leaves the dash pattern where it was and keeps colour_along from dividing
        // by zero.
        if (segment.length <= 0.0f) continue;
        dashes.walk(segment.length, [&](const Dash& dash) {
            // A dash touching an end of the segment takes the original point rather than a
            // computed one, so dashes that continue round a corner meet exactly.
            const ZT_Point3D ends[2] = {dash.from == 0.0f ? segment.a : segment.at(dash.from),
                                        dash.to_end ? segment.b : segment.at(dash.to)};
            switch (call.colouring) {
                case Colouring::line:
                    // The thin rendition has pattern 0 and weight 1, so if this entry holds the
                    // standard routine, it takes the solid branch and the recursion stops there.
                    ZD_Draw<ZT_ACTION_DC_POLYLINE>(actions[ZT_ACTION_DC_POLYLINE], call.thin, 2,
                                                   ends);
                    break;
                case Colouring::colorized:
                    // Any flag other than 0 applies the first colour to the whole line, here the
                    // colour of segment i.
                    ZD_Draw<ZT_ACTION_DC_COLORIZED_POLYLINE>(
                        actions[ZT_ACTION_DC_COLORIZED_POLYLINE], call.thin, 2, ends,
                        call.segment_colour(i), -1);
                    break;
                case Colouring::gouraud: {
                    const ZT_RGB32& a = call.colours[i];
                    const ZT_RGB32& b = call.colours[i + 1];
                    // The colours are worked out from distances on the whole segment, so the
                    // shading runs on across the gaps instead of restarting at each dash.
                    const ZT_RGB32 colours[2] = {
                        colour_along(a, b, dash.from, segment.length),
                        dash.to_end ? b : colour_along(a, b, dash.to, segment.length)};
                    ZD_Draw<ZT_ACTION_DC_GOURAUD_POLYLINE>(actions[ZT_ACTION_DC_GOURAUD_POLYLINE],
                                                           call.thin, 2, ends,
                                                           static_cast<const ZT_RGB32*>(colours));
                    break;
                }
            }
        });
    }
}

// The caller's rendition with pattern 0 and weight 1, so that everything below draws thin
// solid lines; false when the copy could not be made (nothing is drawn then: drawing with the
// caller's attributes would come back here).
bool make_thin(const ZT_Rendition& rendition, ZT_Rendition& thin) {
    // The caller passes a thin that is already a copy of this rendition, so nothing needs changing
    // in this case. A weight of 0 does not match and is rewritten to 1 below.
    if (rendition.line().pattern == 0 && rendition.line().weight == 1) return true;
    ZT_Line_Rendition* line = thin.w_line_rendition();
    if (line == nullptr) return false;
    line->pattern = 0;
    line->weight = 1;
    return true;
}

// Takes the call by value because make_thin alters its thin rendition. Weight and pattern must
// still be read from the untouched rendition, since the copy no longer has them.
void draw(Polyline_Call call, const ZT_Rendition& rendition) {
    if (call.count < 2 || !make_thin(rendition, call.thin)) return;
    const int weight = rendition.line().weight;
    // Weight is tested before pattern, so a wide dashed line goes to draw_wide with its last
    // argument true and never reaches the thin dash code.
    if (weight >= 2) {
        draw_wide(call, weight, rendition.line().pattern != 0);
    } else if (rendition.line().pattern != 0) {
        draw_thin_dashed(call);
    } else {
        draw_thin_solid(call);
    }
}

}  // namespace

void ZD_Standard_Draw_DC_Polyline(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                  int count, const ZT_Point3D* points) {
    // The rendition goes in twice: copied into the call, where it becomes the thin one, and by
    // reference as the source of the original attributes.
    draw({renderer, *rendition, count, points, Colouring::line, nullptr, 0}, *rendition);
}

void ZD_Standard_Draw_DC_Colorized_Polyline(const ZT_Renderer* renderer,
                                            const ZT_Rendition* rendition, int count,
                                            const ZT_Point3D* points, const ZT_RGB32* colours,
                                            int flag) {
    draw({renderer, *rendition, count, points, Colouring::colorized, colours, flag}, *rendition);
}

void ZD_Standard_Draw_DC_Gouraud_Polyline(const ZT_Renderer* renderer,
                                          const ZT_Rendition* rendition, int count,
                                          const ZT_Point3D* points, const ZT_RGB32* colours) {
    draw({renderer, *rendition, count, points, Colouring::gouraud, colours, 0}, *rendition);
}
