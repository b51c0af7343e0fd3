// Placeholders of the render data until its own routines replace them.
#include "render/data/rdata.h"

int cmd_light(QelItem*) {
    return RTFAULT;
}
int cmd_scene(QelItem*) {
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
void rnd_reset_lists() {}
void dbreactor_enable(int) {}
void dbreactor_detach() {}
