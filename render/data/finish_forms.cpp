// Placeholder of the materials dialog, until its own issue replaces it: it answers as cancelled.
#include "render/data/finishes.h"

int rmatdlg_run() {
    return RTCANCEL;
}
