// The material the geometry stage gives an object's polygons.
#include "render/data/render_records.h"
#include "render/pipeline/geometry_stage.h"

namespace {
constexpr int kFinishToggleItem = 14;  // the preferences' FINISH toggle: apply finishes
}

bool geom_finishes_on() {
    PrefValue finishes;
    return pref_get(kFinishToggleItem, &finishes) != RTNORM || finishes.int16 != 0;
}

const Material* geom_object_material(bool finishes, const HostName* entity, int colour,
                                     const char* layer, int flag4) {
    return finishes ? geom_material_lookup(entity, colour, layer, flag4) : geom_global_material();
}
