// Dispatch code 120's first steps of the render-data initialisation, until the render command
// builds the whole of it: the lists emptied, the records made or upgraded, and the light and scene
// lists built from the drawing.
#include "render/data/lights.h"
#include "render/data/rdata.h"
#include "render/data/render_records.h"
#include "render/data/scenes.h"

namespace {

void light_list_build() {
    HostName set[2] = {};
    if (blk_select_inserts(kLightBlocks, set)) {
        pairlist_from_selection(set, &light_state().list, false);
        qel_ssrelease(set);
    }
    light_state().current = light_state().list;
}

}  // namespace

int cmd_convert_old_blocks(QelItem*) {
    rnd_reset_lists();
    appid_ensure("LUC_RENDER");
    blk_define("LUC_RENDER");
    rrec_create_defaults();
    light_list_build();
    scene_list_build();
    return RTNORM;
}
