// The command scene and the reset of the module's render lists.
#include "render/data/lights.h"
#include "render/data/pref_records_state.h"
#include "render/data/rdata.h"
#include "render/data/scenes.h"

int cmd_scene(QelItem* arguments) {
    if (is_paper_space(0)) return rnd_flags().lisp_mode ? RV_NIL : RTNORM;
    rb_release(&scene_state().data);
    const int result = rnd_flags().lisp_mode ? lsp_scene(arguments) : scenedlg_run();
    rb_release(&scene_state().data);
    return result;
}

// The finish list joins these lists when the finishes are built.
void rnd_reset_lists() {
    RecordState& records = rrec_state();
    records.preferences[0] = records.preferences[1] = 0;
    SceneState& scenes = scene_state();
    rb_release(&scenes.data);
    rb_release(&scenes.list);
    scenes.current = nullptr;
    light_list_free();
}
