// Placeholders of the render output until its own routines replace them.
#include "render/output/rout.h"

int replay_command(QelItem*) {
    return RTFAULT;
}
int saveimg_command(QelItem*) {
    return RTFAULT;
}
void rdev_show_last_image() {}
void rdev_toggle_option() {}
bool rdev_host_display_gated() {
    return false;
}
bool rdev_file_output_selected() {
    return false;
}
int fout_setup() {
    return 0;
}
void rdev_query_display() {}
void rdev_shutdown(int) {}
void pal_release_slots() {}
void rwin_close_all() {}
