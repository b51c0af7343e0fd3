// One primitive: its face normal, culling, the shading mode, the transformation into a polygon
// record per triangle, clipping, and the rasteriser of the mode. Quadrilaterals that are not
// flat enough are split into two triangles; strips are one face whose triangles share their
// transformed and shaded vertices.
#include <cmath>

#include "render/pipeline/scan_clip.h"
#include "render/pipeline/scan_raster.h"
#include "render/pipeline/scan_shading.h"
#include "render/pipeline/scan_view.h"

namespace scan {

namespace {

// Vertex normals within this cosine of the first count as absent under Phong shading.
constexpr float kPhongSameNormal = 0.9999f;
// (na . nb)^2 above |na|^2 |nb|^2 times this makes a quadrilateral one flat face (about 0.8°).
constexpr float kQuadFlatness = 0.9998f;

using Point = float[3];

Vec3 triple_normal(const Point& a, const Point& b, const Point& c) {
    return cross(vec3(b) - vec3(a), vec3(c) - vec3(b));
}

// One face as the core shades it: vertices, optional vertex normals, and its triangles, either
// the fan (0, i + 1, i + 2) or the strip (i, i + 1, i + 2).
struct Face {
    const Point* vertex;
    const Point* normal;  // null when the face has no vertex normals
    int count;
    bool strip;
    Vec3 face_normal;
    Vec3 centroid;

    int triangles() const { return count - 2; }
    void triangle(int i, int index[3]) const {
        index[0] = strip ? i : 0;
        index[1] = i + 1;
        index[2] = i + 2;
    }
};

// The transformed and shaded vertices of the face's current triangles: a vertex keeps its slot
// while the triangles that share it are drawn. Colours are set under smooth shading, normals
// under smooth and Phong shading.
struct VertexSlots {
    int index[4] = {-1, -1, -1, -1};
    ClipVertex screen[4];
    float colour[4][3];
    Vec3 normal[4];
};

struct FaceShading {
    int mode;  // 1 flat, 2 smooth, 3 Phong
    bool back;
    float flat[3];  // the face colour under flat shading
};

Vec3 view_vector_at(const ScanContext& ctx, Vec3 p) {
    return ctx.projection == 2 ? unit(ctx.eye - p) : ctx.fixed_view;
}

// The vertex normal the face is shaded with at vertex i (negated on a back face).
Vec3 vertex_normal(const ScanContext& ctx, const Face& face, const FaceShading& s, int i) {
    if (!face.normal) return ctx.normal;
    const Vec3 n = vec3(face.normal[i]);
    return s.back ? -n : n;
}

int slot_of(ScanContext& ctx, const Face& face, const FaceShading& s, VertexSlots& slots, int i) {
    const int slot = i & 3;
    if (slots.index[slot] == i) return slot;
    slots.index[slot] = i;
    slots.screen[slot] = view_transform(ctx, vec3(face.vertex[i]));
    if (s.mode != 1) slots.normal[slot] = vertex_normal(ctx, face, s, i);
    if (s.mode == 2) {
        ctx.point = vec3(face.vertex[i]);
        const Vec3 saved_normal = ctx.normal, saved_view = ctx.view;
        ctx.normal = slots.normal[slot];
        ctx.view = view_vector_at(ctx, ctx.point);
        scan_shade_point(ctx, slots.colour[slot]);
        ctx.normal = saved_normal;
        ctx.view = saved_view;
    }
    return slot;
}

// Phong shading of one triangle, or flat when its normals and view vector are all constant
// and only distant lights shine on it.
void phong_triangle(ScanContext& ctx, const ClipPolygon& polygon, const Face& face,
                    const int index[3], const Vec3 normal[3]) {
    const Vec3 positions[3] = {vec3(face.vertex[index[0]]), vec3(face.vertex[index[1]]),
                               vec3(face.vertex[index[2]])};
    bool interpolated = face.normal && !(dot(normal[0], normal[1]) > kPhongSameNormal &&
                                         dot(normal[0], normal[2]) > kPhongSameNormal);
    const Vec3 saved = ctx.normal;
    if (face.normal && !interpolated) ctx.normal = normal[0];
    const int variant = (interpolated ? kPhongNormals : 0) | (ctx.projection == 2 ? kPhongView : 0);
    if (variant == 0 && !(ctx.light_flags & kHasPointOrSpot)) {
        float colour[3];
        ctx.point = positions[0];
        scan_shade_point(ctx, colour);
        tri_flat(ctx, polygon, colour);
    } else {
        const Vec3 normals[3] = {interpolated ? normal[0] : ctx.normal,
                                 interpolated ? normal[1] : ctx.normal,
                                 interpolated ? normal[2] : ctx.normal};
        tri_phong(ctx, polygon, positions, normals, variant);
    }
    ctx.normal = saved;
}

void draw_face(ScanContext& ctx, const Face& face) {
    const float normal_length = length(face.face_normal);
    if (normal_length == 0.0f) return;
    const Vec3 reference = ctx.shading == 1 ? face.centroid : vec3(face.vertex[0]);
    ctx.point = reference;
    Vec3 v = ctx.projection == 2 ? ctx.eye - reference : ctx.fixed_view;
    FaceShading s{};
    s.back = dot(v, face.face_normal) < 0.0f;
    if ((ctx.culling == 2 && s.back) || (ctx.culling == 3 && !s.back)) return;
    const Vec3 n = face.face_normal * (1.0f / normal_length);
    ctx.normal = s.back ? -n : n;
    ctx.view = unit(v);
    s.mode = ctx.light_flags == 0 ? 1 : ctx.shading;
    if (s.mode == 1) scan_shade_point(ctx, s.flat);

    VertexSlots slots;
    for (int t = 0; t < face.triangles(); ++t) {
        int index[3];
        face.triangle(t, index);
        ClipPolygon polygon;
        polygon.count = 3;
        polygon.weighted = s.mode != 1;
        int slot[3];
        for (int k = 0; k < 3; ++k) {
            slot[k] = slot_of(ctx, face, s, slots, index[k]);
            polygon.vertex[k] = slots.screen[slot[k]];
            if (polygon.weighted)
                for (int w = 0; w < 3; ++w) polygon.vertex[k].weight[w] = w == k ? 1.0f : 0.0f;
        }
        if (!clip_polygon(ctx, polygon)) continue;
        if (s.mode == 1) {
            tri_flat(ctx, polygon, s.flat);
        } else if (s.mode == 2) {
            const float* colours[3] = {slots.colour[slot[0]], slots.colour[slot[1]],
                                       slots.colour[slot[2]]};
            tri_smooth(ctx, polygon, colours);
        } else {
            const Vec3 normals[3] = {slots.normal[slot[0]], slots.normal[slot[1]],
                                     slots.normal[slot[2]]};
            phong_triangle(ctx, polygon, face, index, normals);
        }
    }
}

void draw_triangle(ScanContext& ctx, const Point vertex[3], const Point* normal) {
    Face face{vertex, normal, 3, false, triple_normal(vertex[0], vertex[1], vertex[2]), {}};
    face.centroid = (vec3(vertex[0]) + vec3(vertex[1]) + vec3(vertex[2])) * 0.33333334f;
    draw_face(ctx, face);
}

void copy_points(const Point* from, int a, int b, int c, Point to[3]) {
    const int index[3] = {a, b, c};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i) to[k][i] = from[index[k]][i];
}

void draw_quad(ScanContext& ctx, const ScanPrimitive& prim) {
    const bool with_normals = prim.kind == SCAN_QUAD_NORMALS;
    Point p[4], n[4];
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c) {
            p[i][c] = prim.vertices[i][c];
            n[i][c] = prim.normals[i][c];
        }
    Vec3 na = triple_normal(p[0], p[1], p[2]), nb = triple_normal(p[2], p[3], p[0]);
    if (dot(na, nb) <= 0.0f) {
        const Vec3 nc = triple_normal(p[1], p[2], p[3]), nd = triple_normal(p[3], p[0], p[1]);
        if (dot(nc, nd) > 0.0f || (dot(na, nb) < 0.0f && dot(nc, nd) == 0.0f)) {
            // Start at p1, so that the quadrilateral is split along its other diagonal.
            for (int i = 0; i < 4; ++i)
                for (int c = 0; c < 3; ++c) {
                    p[i][c] = prim.vertices[(i + 1) & 3][c];
                    n[i][c] = prim.normals[(i + 1) & 3][c];
                }
            na = nc;
            nb = nd;
        }
    }
    const float aa = dot(na, na), bb = dot(nb, nb), ab = dot(na, nb);
    if (aa == 0.0f && bb == 0.0f) return;
    if (ab * ab <= aa * bb * kQuadFlatness) {
        Point first[3], second[3], first_n[3], second_n[3];
        copy_points(p, 0, 1, 2, first);
        copy_points(p, 0, 2, 3, second);
        copy_points(n, 0, 1, 2, first_n);
        copy_points(n, 0, 2, 3, second_n);
        draw_triangle(ctx, first, with_normals ? first_n : nullptr);
        draw_triangle(ctx, second, with_normals ? second_n : nullptr);
        return;
    }
    Face face{p, with_normals ? n : nullptr, 4, false, aa > 0.0f ? na : nb, {}};
    face.centroid = (vec3(p[0]) + vec3(p[1]) + vec3(p[2]) + vec3(p[3])) * 0.25f;
    draw_face(ctx, face);
}

void draw_strip(ScanContext& ctx, const ScanPrimitive& prim) {
    const int count = prim.strip_count;
    if (count < 3 || !prim.strip_vertices) return;
    Face face{prim.strip_vertices, prim.strip_normals, count, true, {0, 0, 0}, {0, 0, 0}};
    for (int i = 0; i + 2 < count; ++i) {
        const Vec3 product = triple_normal(prim.strip_vertices[i], prim.strip_vertices[i + 1],
                                           prim.strip_vertices[i + 2]);
        if (dot(product, product) != 0.0f) {
            face.face_normal = (i & 1) ? -product : product;
            break;
        }
    }
    Vec3 sum{0, 0, 0};
    for (int i = 0; i < count; ++i) sum = sum + vec3(prim.strip_vertices[i]);
    face.centroid = sum * (1.0f / count);
    draw_face(ctx, face);
}

}  // namespace

}  // namespace scan

int scan_polygon(const ScanPrimitive* primitive) {
    scan::ScanContext& ctx = scan::scan_context();
    if (!primitive || !primitive->material || !ctx.depth || !ctx.colour) return -1;
    ctx.material = primitive->material;
    if (!ctx.prepared && scan::scan_prepare_lights(ctx) != 0) return -1;
    switch (primitive->kind) {
        case SCAN_TRIANGLE:
        case SCAN_TRIANGLE_NORMALS:
            scan::draw_triangle(
                ctx, primitive->vertices,
                primitive->kind == SCAN_TRIANGLE_NORMALS ? primitive->normals : nullptr);
            break;
        case SCAN_QUAD:
        case SCAN_QUAD_NORMALS:
            scan::draw_quad(ctx, *primitive);
            break;
        case SCAN_STRIP:
            scan::draw_strip(ctx, *primitive);
            break;
        default:
            break;
    }
    return 0;
}
