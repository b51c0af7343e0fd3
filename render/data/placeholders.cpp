// Placeholders of the render data until its own routines replace them.
#include "render/data/rdata.h"

int cmd_finish(QelItem*) {
    return RTFAULT;
}
int cmd_rmat(QelItem*) {
    return RTFAULT;
}
int cmd_showmat(QelItem*) {
    return RTFAULT;
}
void dbreactor_enable(int) {}
void dbreactor_detach() {}
