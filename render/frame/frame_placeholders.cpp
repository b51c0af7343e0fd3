// Placeholders of what the frame calls of the render dialogs and of the model exchange, until
// their own routines replace them.
#include "render/frame/rnd.h"

int rprefdlg_run() {
    return RTCANCEL;
}
int matlibdlg_command(QelItem*) {
    return RTCANCEL;
}
int geodlg_run() {
    return RTCANCEL;
}
int kbmin_command(QelItem*) {
    return RTCANCEL;
}
int kbmin_run() {
    return RTCANCEL;
}
int kbmout_command(QelItem*) {
    return RTCANCEL;
}
int kbmout_run() {
    return RTCANCEL;
}
int fbconv_command(QelItem*) {
    return RTCANCEL;
}
int fbconv_run() {
    return RTCANCEL;
}
