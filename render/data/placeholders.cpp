// Placeholders of the render data until its own routines replace them.
#include "render/data/rdata.h"

int cmd_light(QelItem*) {
    return RTFAULT;
}
int cmd_scene(QelItem*) {
    return RTFAULT;
}
int cmd_rpref_text(QelItem*) {
    return RTFAULT;
}
int cmd_finish(QelItem*) {
    return RTFAULT;
}
int cmd_rmat(QelItem*) {
    return RTFAULT;
}
int cmd_showmat(QelItem*) {
    return RTFAULT;
}
int cmd_convert_old_blocks(QelItem*) {
    return RTEMPTY;
}
int rrec_find(int, std::int32_t*, std::int32_t*) {
    return 0;
}
bool rrec_preferences_known() {
    return false;
}
void rnd_reset_lists() {}
void dbreactor_enable(int) {}
void dbreactor_detach() {}
