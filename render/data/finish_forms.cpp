// Placeholders of the LISP forms of finish and rmat and of the materials dialog, until their own
// issues replace them: the forms answer nil, the dialog as cancelled.
#include "render/data/finishes.h"

int lsp_finish(QelItem*) {
    return RV_NIL;
}
int lsp_rmat(QelItem*) {
    return RV_NIL;
}
int rmatdlg_run() {
    return RTCANCEL;
}
