// The span lines: thin solid segments scan-converted into spans.
#include "graphics/action_call.h"
#include "graphics/dc_polylines.h"
#include "graphics/renderer.h"
#include "graphics/span_walk.h"
#include "graphics/spans.h"

namespace {

using namespace span_detail;

// Scan-converts the segment with the span rendition prepared by the caller.
template <bool Gouraud>
void scan_line(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
               const ZT_Span_Rendition& span_rendition, const ZT_Point3D* ends,
               const ZT_RGB32* colours) {
    const ZT_RGB32 none(0, 0, 0);
    // The flat callers pass null for `colours`, so it may only be read when Gouraud is true. Lines
    // take no depth bias.
    const Span_Vertex a = span_vertex(ends[0], 0, Gouraud ? colours[0] : none);
    const Span_Vertex b = span_vertex(ends[1], 0, Gouraud ? colours[1] : none);
    // The lower end first; of a horizontal line the second end given.
    const Span_Vertex& low = a.y < b.y ? a : b;
    const Span_Vertex& high = a.y < b.y ? b : a;
    const int rows = high.y - low.y;
    const int dx = high.x - low.x;
    // Both ends round to the same pixel, so nothing is drawn.
    if (rows == 0 && dx == 0) return;

    // The batch numbers its rows upwards from low.y, so each pass below must take exactly one span
    // per row. The Gouraud rasteriser reads edge colours, which the edge walk stores only when
    // Gouraud is true.
    Span_Batch batch(renderer, rendition, &span_rendition,
                     Gouraud ? &ZD_Rasterize_DC_Spans_C24_G : &ZD_Rasterize_DC_Spans_C24_C, low.y);
    Edge_Walk<Gouraud> here(low, high, rows);
    // Exact diagonals count as steep. From (0,0) to (2,4), x runs 0.5, 1.0, 1.5, 2.0, giving
    // pixels 0, 1, 1, 2 in rows 0 to 3; the upper end's row 4 is not drawn.
    if ((dx < 0 ? -dx : dx) <= rows) {
        // One pixel per row, at the integer part of x.
        for (int row = 0; row < rows; ++row) {
            ZT_Span& span = batch.next();
            here.store(span.left);
            // Dropping the fraction makes the span exactly one pixel wide.
            span.left.x = here.x.whole() * 65536;
            span.right = span.left;
            span.right.x += 65536;
            here.advance();
        }
    } else {
        // From the x of one row to the x of the next.
        for (int row = 0; row < (rows > 1 ? rows : 1); ++row) {
            ZT_Span& span = batch.next();
            Edge_Walk<Gouraud> next = here;
            next.advance();
            // The rasteriser skips spans whose right is not beyond their left, so a line running
            // towards smaller x swaps its edges. The right edge's pixel is excluded: (0,0) to
            // (10,2) fills 0 to 4 in row 0 and 5 to 9 in row 1.
            here.store(dx > 0 ? span.left : span.right);
            next.store(dx > 0 ? span.right : span.left);
            here = next;
        }
    }
    // The batch does not flush itself on destruction; without this call the last rows, up to 64,
    // would be lost.
    batch.flush();
}

// The span rendition of lines: the colour given, contrast the line colour, no pattern.
ZT_Span_Rendition line_span_rendition(const ZT_Rendition& rendition, const ZT_RGB32& colour) {
    ZT_Span_Rendition span_rendition;
    span_rendition.color.color = colour;
    span_rendition.contrast_color.color = rendition.line().color.color;
    return span_rendition;
}

// A weight of 0 or less still counts as a thin line.
bool needs_polyline(const ZT_Rendition& rendition) {
    return rendition.line().pattern != 0 || rendition.line().weight > 1;
}

}  // namespace

void ZD_Span_DC_Line(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                     const ZT_Point3D* ends) {
    if (needs_polyline(*rendition)) {
        ZD_Standard_Draw_DC_Polyline(renderer, rendition, 2, ends);
        return;
    }
    scan_line<false>(renderer, rendition,
                     line_span_rendition(*rendition, rendition->line().color.color), ends, nullptr);
}

void ZD_Span_DC_Colorized_Line(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                               const ZT_Point3D* ends, const ZT_RGB32* colour) {
    if (needs_polyline(*rendition)) {
        ZD_Standard_Draw_DC_Colorized_Polyline(renderer, rendition, 2, ends, colour, -1);
        return;
    }
    scan_line<false>(renderer, rendition, line_span_rendition(*rendition, *colour), ends, nullptr);
}

void ZD_Span_DC_Gouraud_Line(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                             const ZT_Point3D* ends, const ZT_RGB32* colours) {
    if (needs_polyline(*rendition)) {
        ZD_Standard_Draw_DC_Gouraud_Polyline(renderer, rendition, 2, ends, colours);
        return;
    }
    const ZT_Shading_Parameters shading;
    ZT_Span_Rendition span_rendition =
        line_span_rendition(*rendition, rendition->line().color.color);
    // Only the pointer is stored, so `shading` must live until scan_line returns, which is after
    // its last flush. The Gouraud rasteriser takes the opacity from it.
    span_rendition.shading = &shading;
    scan_line<true>(renderer, rendition, span_rendition, ends, colours);
}
