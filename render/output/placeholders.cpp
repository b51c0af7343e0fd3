// Placeholders of the render output still to come: the replay and save-image dialogs and the
// bitmap file dialogs (cancelled).
#include "render/output/rout.h"
#include "render/output/rwin_frame.h"

int replaydlg_run() {
    return 0;
}
int saveimgdlg_run() {
    return 0;
}
int filedlg_open_bmp(platform::WindowHandle, char*, int) {
    return 0;
}
int filedlg_save_bmp(platform::WindowHandle, char*, int) {
    return 0;
}
