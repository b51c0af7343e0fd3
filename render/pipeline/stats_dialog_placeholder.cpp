// Placeholder of the statistics dialog until the render dialogs build it: answers as cancelled.
#include "render/pipeline/stats.h"

int statsdlg_run() {
    return RTCANCEL;
}
