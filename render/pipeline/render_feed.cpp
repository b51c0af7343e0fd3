// The geometry stage's polygons into the scan-line core: the material of each new object or
// colour, the primitive kind by vertex count, and the vertex order and normals by the render
// view's winding flag.
#include <vector>

#include "render/data/material.h"
#include "render/output/rout.h"
#include "render/pipeline/render_front.h"
#include "render/pipeline/render_view.h"
#include "render/pipeline/stats.h"

namespace {
// Turns each polygon from the geometry stage into one primitive of the scan-line core.
// feed_polygon is the callback: it renews the current material in the shared front state when a
// new one is flagged, picks the primitive kind, copies the vertices in the order
// feed_source_vertex gives and hands the result to scan_polygon. The current material outlives the
// call, so later polygons without the flag reuse it.
constexpr long kSpinEvery = 100;

struct FeedScratch {
    std::vector<float> positions;  // triples
    std::vector<float> normals;
};

FeedScratch& scratch() {
    static FeedScratch arrays;
    return arrays;
}

void spin() {
    char text[4] = {'\r', front_spin(), '\0', '\0'};
    qel_printf("%s", text);
}

// The default material steps in at three points: no material on the polygon, no shader record for
// it, or no handle from the core. The colour index is turned into red, green and blue first
// because the shader record is built from them.
ScanMaterialHandle polygon_material(const GeomPolygon& polygon) {
    FrontState& state = front_state();
    if (polygon.material == nullptr) return state.default_material;
    IndexColour colour;
    clr_aci_to_colour(polygon.colour, &colour);
    SurfaceRecord record{};
    if (mat_shader_record(polygon.material, colour.red, colour.green, colour.blue, &record) != 0) {
        return state.default_material;
    }
    ScanMaterial core{};
    for (int i = 0; i < 3; ++i) {
        core.ambient[i] = record.ambient[i];
        core.diffuse[i] = record.diffuse[i];
        core.specular[i] = record.specular[i];
    }
    core.roughness = record.roughness;
    const ScanMaterialHandle handle = scan_add_material(&core);
    return handle != nullptr ? handle : state.default_material;
}

}  // namespace

int feed_source_vertex(int k, int n, bool reversed) {
    // A strip zigzags between the two ends of the outline: for n = 6 the sources are 5, 0, 4, 1,
    // 3, 2, or 0, 5, 1, 4, 2, 3 when reversed.
    if (n <= 4) return reversed ? n - 1 - k : k;
    const int half = k / 2;
    const bool from_end = (k % 2 == 0) != reversed;
    return from_end ? n - 1 - half : half;
}

int feed_polygon(const GeomPolygon* polygon, const GeomNormals* normals) {
    FrontState& state = front_state();
    StatsState& stats = stats_state();
    if (++state.polygons % kSpinEvery == 0) spin();
    // This comes before the vertex count test, so a polygon of fewer than three vertices that
    // carries the flag still switches the material for those after it.
    if ((geom_material_flags() & kGeomNewMaterial) != 0) state.material = polygon_material(*polygon);
    const int n = polygon->vertex_count;
    if (n < 3) return 0;
    const RenderView& rv = render_view();
    const bool with_normals = normals != nullptr && state.options.shading >= 2;
    ScanPrimitive primitive{};
    primitive.material = state.material;
    float* positions = nullptr;
    float* vertex_normals = nullptr;
    FeedScratch& arrays = scratch();
    if (n > 4) {
        // Both arrays grow together and never shrink, so testing one is enough. The strip pointers
        // below are good only until the next large polygon overwrites them.
        const auto size = static_cast<std::size_t>(std::max(n, 20)) * 3;
        if (arrays.positions.size() < size) {
            arrays.positions.resize(size);
            arrays.normals.resize(size);
        }
        positions = arrays.positions.data();
        vertex_normals = arrays.normals.data();
        primitive.kind = SCAN_STRIP;
        primitive.strip_count = n;
        primitive.strip_vertices = reinterpret_cast<const float(*)[3]>(positions);
        primitive.strip_normals =
            with_normals ? reinterpret_cast<const float(*)[3]>(vertex_normals) : nullptr;
        stats.triangles += n - 2;
    } else {
        positions = &primitive.vertices[0][0];
        vertex_normals = &primitive.normals[0][0];
        primitive.kind = n == 3 ? (with_normals ? SCAN_TRIANGLE_NORMALS : SCAN_TRIANGLE)
                                : (with_normals ? SCAN_QUAD_NORMALS : SCAN_QUAD);
        stats.triangles += n == 3 ? 1 : 2;
    }
    ++stats.polygons;
    const bool reversed = rv.winding != 0;
    for (int k = 0; k < n; ++k) {
        const int from = feed_source_vertex(k, n, reversed);
        const double* v = polygon->vertices[from];
        positions[3 * k] = static_cast<float>(v[0]);
        positions[3 * k + 1] = static_cast<float>(v[1]);
        positions[3 * k + 2] = static_cast<float>(-v[2]);
        if (!with_normals) continue;
        const double* normal = normals->normals[from];
        // Negating z mirrors the normal into the core's space; with the winding flag clear the
        // mirrored normal is also turned round, so (0, 0, 1) stays (0, 0, 1) but becomes (0, 0,
        // -1) when reversed.
        vertex_normals[3 * k] = static_cast<float>(reversed ? normal[0] : -normal[0]);
        vertex_normals[3 * k + 1] = static_cast<float>(reversed ? normal[1] : -normal[1]);
        vertex_normals[3 * k + 2] = static_cast<float>(reversed ? -normal[2] : normal[2]);
    }
    return scan_polygon(&primitive);
}
