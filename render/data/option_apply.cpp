// Option records of the renderers copied into their settings, and written back.
#include "render/data/pref_records_state.h"
#include "render/data/pref_setters.h"

namespace {

// Copies the items of a renderer's option record into the one settings object that
// renderer_options returns. Each value goes through option_short or option_real, which give zero
// for an item that is missing or has another type, so a short record switches options off instead
// of keeping earlier values. opt_apply picks the item layout by renderer number, and opt_store
// writes the record to the drawing before applying it.
int option_short(QelItem* record, int item) {
    PrefValue value;
    return xd_item_rw(record, item, &value, false) == RTNORM && value.code == 1070 ? value.int16
                                                                                    : 0;
}

double option_real(QelItem* record, int item) {
    PrefValue value;
    return xd_item_rw(record, item, &value, false) == RTNORM && value.code == 1040 ? value.real
                                                                                    : 0.0;
}

// Renderers 50 and 60 share this layout up to item 13, but each has its own settings; items 14 and
// 15 are read for 60 alone. The two back face options are common to the renderers, so the record
// applied last decides them.
void apply_scanray(int renderer, QelItem* record) {
    RendererOptions& options = renderer_options();
    ScanRayOptions& s = renderer == 60 ? options.raytrace : options.scanline;
    s.antialias = option_short(record, 5);
    s.texture_sampling = option_short(record, 7);
    s.shadow_bias[0] = option_real(record, 8);
    s.shadow_bias[1] = option_real(record, 9);
    options.discard_back_faces = option_short(record, 10) != 0;
    options.negative_back_normals = option_short(record, 11) != 0;
    s.adaptive = option_short(record, 12);
    s.contrast = option_real(record, 13);
    if (renderer == 60) {
        s.ray_depth = option_short(record, 14);
        s.ray_threshold = option_real(record, 15);
    }
}

}  // namespace

RendererOptions& renderer_options() {
    static RendererOptions options;
    return options;
}

void opt_apply(int renderer, QelItem* record) {
    RendererOptions& options = renderer_options();
    if (renderer == 50 || renderer == 60) {
        apply_scanray(renderer, record);
        return;
    }
    if (renderer != 30 && renderer != 40) return;
    for (int index = 0; index < 5; ++index) {
        options.shading_switches[index] = option_short(record, kRecordValueItem + index);
    }
    // Renderer 30 has its phong switch in item 10, which moves the face options to items 11 and
    // 12; for renderer 40 they are items 10 and 11.
    const int faces = renderer == 30 ? 11 : 10;
    if (renderer == 30) {
        options.phong = option_short(record, 10) != 0;
        options.renderer_switch = option_short(record, 13);
        options.tolerances[0] = option_real(record, 14);
        options.tolerances[1] = option_real(record, 15);
    }
    options.discard_back_faces = option_short(record, faces) != 0;
    options.negative_back_normals = option_short(record, faces + 1) != 0;
}

void opt_store(int renderer, QelItem* record) {
    // A failed write is reported, and the values still take effect in memory.
    if (qel_entmod(record) != RTNORM) rrec_print_error(24);
    opt_apply(renderer, record);
}
