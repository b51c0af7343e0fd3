// The material the geometry stage gives an object's polygons: the render data's finish lookup
// (the object's own attachment, the inserts around it, its colour index, its layer) or, with
// finishes off, the global finish's material.
#include "render/data/finishes.h"
#include "render/data/render_records.h"
#include "render/pipeline/geometry_stage.h"

namespace {
constexpr int kFinishToggleItem = 14;  // the preferences' FINISH toggle: apply finishes
}

bool geom_finishes_on() {
    PrefValue finishes;
    return pref_get(kFinishToggleItem, &finishes) != RTNORM || finishes.int16 != 0;
}

const Material* geom_global_material() {
    const Finish* global = fin_global();
    return global != nullptr ? global->material : nullptr;
}

const Material* geom_material_lookup(const HostName* entity, int colour, const char* layer,
                                     int flag4) {
    // Before the drawing's finish list is built there is no finish to look up.
    if (fin_global() == nullptr) return nullptr;
    int where = kFoundGlobal;
    return mat_for_entity(entity, &where, colour, layer, flag4);
}

const Material* geom_object_material(bool finishes, const HostName* entity, int colour,
                                     const char* layer, int flag4) {
    return finishes ? geom_material_lookup(entity, colour, layer, flag4) : geom_global_material();
}
