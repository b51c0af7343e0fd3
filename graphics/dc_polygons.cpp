// The standard DC polygon and polytriangle routines.
#include "graphics/dc_polygons.h"

#include <utility>

#include "graphics/action_call.h"
#include "graphics/face_triangulation.h"
#include "graphics/renderer.h"
#include "graphics/scratch_array.h"
#include "graphics/span_walk.h"

namespace {

using namespace span_detail;

// ---- Polygons --------------------------------------------------------------------------------

struct Polygon_Call {
    const ZT_Renderer* renderer;
    const ZT_Rendition* rendition;
    // The indexes that reach emit_triangle count into this array, and the struct only borrows its
    // pointers, so they must stay valid until draw_polygon returns.
    const ZT_Point3D* points;
    const ZT_RGB32* colour;  // null: the plain polygon
};

// Goes through the renderer's action table instead of calling the strip routines below, so
// whichever routine stands in the entry receives the triangle.
void draw_polygon_triangle(const Polygon_Call& call, const ZT_Point3D* triangle) {
    const ZT_Action_Entry* actions = call.renderer->actions;
    if (call.colour == nullptr) {
        ZD_Draw<ZT_ACTION_DC_POLYTRIANGLE>(actions[ZT_ACTION_DC_POLYTRIANGLE], *call.rendition, 3,
                                           triangle);
    } else {
        // The final 0 is the flag for one colour per triangle. Three points make only triangle 0,
        // so one colour is enough.
        ZD_Draw<ZT_ACTION_DC_COLORIZED_POLYTRIANGLE>(actions[ZT_ACTION_DC_COLORIZED_POLYTRIANGLE],
                                                     *call.rendition, 3, triangle, call.colour, 0);
    }
}

// Called back by ZD_Triangulate_Face for each triangle it cuts; data is the Polygon_Call handed
// over by draw_polygon.
void emit_triangle(void* data, int, int i, int j, int k) {
    const auto& call = *static_cast<const Polygon_Call*>(data);
    // The corners may lie anywhere in the polygon, while the polytriangle entries take consecutive
    // points, so they are gathered here first.
    const ZT_Point3D triangle[3] = {call.points[i], call.points[j], call.points[k]};
    draw_polygon_triangle(call, triangle);
}

void draw_polygon(const Polygon_Call& call, int count) {
    if (count <= 2) return;
    if (count == 3) {
        // Three points already lie side by side as a strip of one triangle, so no face list is
        // needed.
        draw_polygon_triangle(call, call.points);
        return;
    }
    // The face list: one loop of all the points.
    ZT_Scratch_Array<int, 16> face(static_cast<long long>(count) + 1);
    if (face.data() == nullptr) return;
    // The loop's length comes first and its point indexes follow: 5 points give 5, 0, 1, 2, 3, 4.
    // That is count + 1 ints, which is also where the end pointer passed below comes from.
    face[0] = count;
    for (int i = 0; i < count; ++i) face[i + 1] = i;
    const ZT_Vector3D normal(0.0f, 0.0f, 1.0f);
    // The const_cast only satisfies the untyped data pointer; emit_triangle turns it back into a
    // const reference and never writes through it.
    ZD_Triangulate_Face(call.points, &normal, face.data(), face.data() + count + 1, &emit_triangle,
                        const_cast<Polygon_Call*>(&call));
}

// ---- Triangles -------------------------------------------------------------------------------

// The rows `rows` of one half of a triangle between two edges, one span each.
template <bool Gouraud>
void scan_half(Span_Batch& batch, Edge_Walk<Gouraud>& left, Edge_Walk<Gouraud>& right, int rows) {
    // Each row stores the edge positions before stepping them. The edges are references, so the
    // long edge leaves the first half already standing at the first row of the second.
    for (int row = 0; row < rows; ++row) {
        ZT_Span& span = batch.next();
        left.store(span.left);
        right.store(span.right);
        left.advance();
        right.advance();
    }
}

// Splits the triangle at its middle vertex into two halves. The long edge from low to high bounds
// both, and each half has its own short edge on the other side. The vertices are reordered in the
// caller's array.
template <bool Gouraud>
void scan_triangle(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                   const ZT_Span_Rendition& span_rendition, Span_Vertex v[3]) {
    // Order by y; equal ys keep their order.
    if (v[1].y < v[0].y) std::swap(v[0], v[1]);
    // Three neighbour swaps are enough for three vertices: ys 5, 3, 1 become 3, 5, 1, then 3, 1,
    // 5, then 1, 3, 5.
    if (v[2].y < v[1].y) std::swap(v[1], v[2]);
    if (v[1].y < v[0].y) std::swap(v[0], v[1]);
    const Span_Vertex &low = v[0], &mid = v[1], &high = v[2];
    // With no rows there is nothing to scan, and the edge walks below rely on a row count above
    // zero.
    if (high.y - low.y <= 0) return;

    // The batch starts at row low.y and both halves add their rows to it in order without a gap,
    // so the same batch must serve both.
    Span_Batch batch(renderer, rendition, &span_rendition,
                     Gouraud ? &ZD_Rasterize_DC_Spans_C24_G : &ZD_Rasterize_DC_Spans_C24_C, low.y);
    Edge_Walk<Gouraud> long_edge(low, high, high.y - low.y);
    if (mid.y > low.y) {
        Edge_Walk<Gouraud> short_edge(low, mid, mid.y - low.y);
        // Both edges start at low, so their x values cannot tell them apart and the steps decide.
        // With low (0,0), mid (10,5) and high (0,10) the long edge steps 0 and the short one 2, so
        // the long edge is on the left.
        const bool long_left = long_edge.x.step < short_edge.x.step;
        scan_half(batch, long_left ? long_edge : short_edge, long_left ? short_edge : long_edge,
                  mid.y - low.y);
    }
    if (high.y > mid.y) {
        Edge_Walk<Gouraud> short_edge(mid, high, high.y - mid.y);
        // Here the edges start apart and meet at high, so their current x values decide instead.
        // In the same example the short edge starts at x = 10 and the long one is at 0, so the
        // long edge stays on the left.
        const bool short_left = short_edge.x.value < long_edge.x.value;
        scan_half(batch, short_left ? short_edge : long_edge, short_left ? long_edge : short_edge,
                  high.y - mid.y);
    }
    // Sends on the rows still waiting in the batch. It also means no span outlives this call, so
    // callers may change the span rendition afterwards.
    batch.flush();
}

// The span rendition of filled faces: face colour, contrast and pattern, without indexes.
ZT_Span_Rendition face_span_rendition(const ZT_Rendition& rendition) {
    const ZT_Face_Rendition& face = rendition.face();
    ZT_Span_Rendition span_rendition;
    span_rendition.color.color = face.color.color;
    span_rendition.contrast_color.color = face.contrast_color.color;
    span_rendition.pattern = face.pattern;
    return span_rendition;
}

// The flat strip; `colours` (null: the face colour) advance per triangle when flag is 0.
void draw_flat_strip(const ZT_Renderer* renderer, const ZT_Rendition* rendition, int count,
                     const ZT_Point3D* points, const ZT_RGB32* colours, int flag) {
    ZT_Span_Rendition span_rendition = face_span_rendition(*rendition);
    const std::int32_t bias = rendition->face().depth_bias;
    const ZT_RGB32 none(0, 0, 0);
    // With 5 points k runs over 0, 1 and 2; with fewer than 3 the body never runs.
    for (int k = 0; k + 2 < count; ++k) {
        if (colours != nullptr) span_rendition.color.color = colours[flag == 0 ? k : 0];
        // Built afresh for each triangle because scan_triangle sorts the array in place. The
        // vertex colour is a filler, as a flat triangle takes its colour from span_rendition.
        Span_Vertex v[3] = {span_vertex(points[k], bias, none),
                            span_vertex(points[k + 1], bias, none),
                            span_vertex(points[k + 2], bias, none)};
        scan_triangle<false>(renderer, rendition, span_rendition, v);
    }
}

// Compares the second and third colours with the first, not with each other: reds of 100, 97 and
// 103 pass although the last two differ by 6, while 100 and 104 fail. Alpha is not compared.
bool nearly_flat(const ZT_RGB32* c) {
    // The bytes are promoted to int before subtracting, so a negative difference does not wrap
    // round.
    const auto near = [](std::uint8_t a, std::uint8_t b) { return a - b <= 3 && b - a <= 3; };
    for (int i = 1; i <= 2; ++i) {
        if (!near(c[i].red, c[0].red) || !near(c[i].green, c[0].green) ||
            !near(c[i].blue, c[0].blue)) {
            return false;
        }
    }
    return true;
}

}  // namespace

void ZD_Standard_Draw_DC_Polygon(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                 int count, const ZT_Point3D* points) {
    draw_polygon({renderer, rendition, points, nullptr}, count);
}

void ZD_Standard_Draw_DC_Colorized_Polygon(const ZT_Renderer* renderer,
                                           const ZT_Rendition* rendition, int count,
                                           const ZT_Point3D* points, const ZT_RGB32* colour) {
    draw_polygon({renderer, rendition, points, colour}, count);
}

void ZD_Standard_Draw_DC_Polytriangle(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                      int count, const ZT_Point3D* points) {
    draw_flat_strip(renderer, rendition, count, points, nullptr, 0);
}

void ZD_Standard_Draw_DC_Colorized_Polytriangle(const ZT_Renderer* renderer,
                                                const ZT_Rendition* rendition, int count,
                                                const ZT_Point3D* points, const ZT_RGB32* colours,
                                                int flag) {
    draw_flat_strip(renderer, rendition, count, points, colours, flag);
}

void ZD_Standard_Draw_DC_Gouraud_Polytriangle(const ZT_Renderer* renderer,
                                              const ZT_Rendition* rendition, int count,
                                              const ZT_Point3D* points, const ZT_RGB32* colours) {
    const ZT_Shading_Parameters shading;
    ZT_Span_Rendition span_rendition = face_span_rendition(*rendition);
    // Points at a local, which works because every scan_triangle call below flushes its spans
    // before returning.
    span_rendition.shading = &shading;
    const std::int32_t bias = rendition->face().depth_bias;
    for (int k = 0; k + 2 < count; ++k) {
        if (nearly_flat(colours + k)) {
            // A strip of three points with flag 0 uses just colours[k], the first colour of this
            // triangle.
            ZD_Standard_Draw_DC_Colorized_Polytriangle(renderer, rendition, 3, points + k,
                                                       colours + k, 0);
            continue;
        }
        // Each colour is stored in its vertex, so it moves along when scan_triangle sorts by y.
        Span_Vertex v[3] = {span_vertex(points[k], bias, colours[k]),
                            span_vertex(points[k + 1], bias, colours[k + 1]),
                            span_vertex(points[k + 2], bias, colours[k + 2])};
        scan_triangle<true>(renderer, rendition, span_rendition, v);
    }
}
