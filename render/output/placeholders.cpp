// Placeholders of the render output still to come: the replay and save-image dialogs.
#include "render/output/rout.h"

int replaydlg_run() {
    return 0;
}
int saveimgdlg_run() {
    return 0;
}
