// Placeholders of the dialogs of lights and scenes, until their own issues replace them: the
// dialogs answer as cancelled.
#include "render/data/lights.h"
#include "render/data/scenes.h"

int lightdlg_run() {
    return RTCANCEL;
}
int scenedlg_run() {
    return RTCANCEL;
}
