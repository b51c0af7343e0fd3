// The command scene.
#include "render/data/rdata.h"
#include "render/data/scenes.h"

// Runs the scene command from LISP arguments or the dialog, releasing the current scene's data
// before and after.
int cmd_scene(QelItem* arguments) {
    if (is_paper_space(0)) return rnd_flags().lisp_mode ? RV_NIL : RTNORM;
    rb_release(&scene_state().data);
    const int result = rnd_flags().lisp_mode ? lsp_scene(arguments) : scenedlg_run();
    rb_release(&scene_state().data);
    return result;
}

