// Dispatch code 120's render-data initialisation, until the render command builds the whole of
// it: the lists emptied, the records made or upgraded, the light and scene lists built from the
// drawing, the finishes read, the block references scanned and the reactor attached; and the
// reset of the module's lists.
#include "render/data/block_reactor.h"
#include "render/data/finishes.h"
#include "render/data/lights.h"
#include "render/data/pref_records_state.h"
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
    fin_init_drawing();
    blkref_scan_drawing();
    dbreactor_attach();
    return RTNORM;
}

void rnd_reset_lists() {
    RecordState& records = rrec_state();
    records.preferences[0] = records.preferences[1] = 0;
    SceneState& scenes = scene_state();
    rb_release(&scenes.data);
    rb_release(&scenes.list);
    scenes.current = nullptr;
    light_list_free();
    fin_list_free();
}
