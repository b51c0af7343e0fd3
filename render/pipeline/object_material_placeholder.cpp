// Placeholders of the render data's material lookup until the finishes are built: no object has
// a material record, so the front end renders every polygon with its default material. The
// finishes replace them with mat_for_entity and the global finish's material.
#include "render/pipeline/geometry_stage.h"

const Material* geom_global_material() {
    return nullptr;
}

const Material* geom_material_lookup(const HostName*, int, const char*, int) {
    return nullptr;
}
