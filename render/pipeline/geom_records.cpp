// The geometry stage's polygon and normal records, its polygon callback and the material flag
// word that every polygon it feeds keeps in step.
#include "render/pipeline/geometry_stage.h"

namespace {

// Keeps one shared polygon, its normals, the callback and the flag word for the whole stage. A
// caller reserves room, fills the records through the returned references, raises flags, then
// feeds; the next face overwrites the same storage.
struct GeomRecords {
    GeomPolygon polygon{};
    GeomNormals normals{};
    GeomPolygonFn callback = nullptr;
    int material_flags = 0;
};

GeomRecords& records() {
    static GeomRecords state;
    return state;
}

// Grows `array` to `count` vertex triples; false when the heap refuses.
bool grow(double (*&array)[3], std::int32_t& capacity, std::int32_t count) {
    if (count <= capacity) return true;
    auto* grown = static_cast<double(*)[3]>(
        cache_try_alloc(static_cast<std::size_t>(count), sizeof(double[3])));
    // The old array is freed only once the new block exists, so a failure leaves array and
    // capacity matching. Old contents are not copied, so reserve before filling.
    if (grown == nullptr) return false;
    rnd_free(array);
    array = grown;
    capacity = count;
    return true;
}

}  // namespace

void geom_set_polygon_callback(GeomPolygonFn callback) {
    records().callback = callback;
}

int& geom_material_flags() {
    return records().material_flags;
}

GeomPolygon& geom_polygon() {
    return records().polygon;
}

GeomNormals& geom_normals() {
    return records().normals;
}

bool geom_reserve(std::int32_t vertices, bool normals) {
    GeomRecords& state = records();
    const bool grown = grow(state.polygon.vertices, state.polygon.capacity, vertices) &&
                       (!normals || grow(state.normals.normals, state.normals.capacity, vertices));
    if (!grown) rnd_print(rnd_message(63, 22));
    return grown;
}

void geom_release_records() {
    GeomRecords& state = records();
    rnd_free(state.polygon.vertices);
    rnd_free(state.normals.normals);
    // Zeroing the capacity along with the pointer makes the next reserve allocate again; the
    // callback and flag word survive.
    state.polygon = {};
    state.normals = {};
}

int geom_feed(bool with_normals, bool last_of_object) {
    GeomRecords& state = records();
    if (last_of_object) state.material_flags |= kGeomLastFace;
    state.normals.count = state.polygon.vertex_count;
    const int result =
        state.callback != nullptr
            ? state.callback(&state.polygon, with_normals ? &state.normals : nullptr)
            : 0;
    // The one-shot bits are cleared only after the callback has read them: a single-face object
    // starts at 1, is fed with 1 | 4 = 5, and leaves 2.
    state.material_flags = (state.material_flags & ~(kGeomNewMaterial | kGeomLastFace)) |
                           kGeomObjectFed;
    return result;
}
