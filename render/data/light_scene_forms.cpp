// Placeholders of the LISP forms and dialogs of lights and scenes, and of the dialogs' handle
// routine the scene loading uses, until their own issues replace them: the forms answer nil, the
// dialogs as cancelled, and a light's handles give no selection.
#include "render/data/light_scene_forms.h"
#include "render/data/lights.h"
#include "render/data/scenes.h"

int lsp_light(QelItem*) {
    return RV_NIL;
}
int lightdlg_run() {
    return RTCANCEL;
}
int lsp_scene(QelItem*) {
    return RV_NIL;
}
int scenedlg_run() {
    return RTCANCEL;
}
void ss_from_handles(const QelItem*, HostName* set) {
    set[0] = set[1] = 0;
}
