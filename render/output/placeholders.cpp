// Placeholders of the render output still to come: the render window,
// and the replay and save-image dialogs (cancelled).
#include "render/output/rout.h"

int replaydlg_run() {
    return 0;
}
int saveimgdlg_run() {
    return 0;
}
void rwin_close_all() {}
