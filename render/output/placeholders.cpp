// Placeholders of the render output still to come: replay, save image, file output and the
// render window.
#include "render/output/rout.h"

int replay_command(QelItem*) {
    return RTFAULT;
}
int saveimg_command(QelItem*) {
    return RTFAULT;
}
bool rdev_file_output_selected() {
    return false;
}
int fout_setup() {
    return 0;
}
void rwin_close_all() {}
