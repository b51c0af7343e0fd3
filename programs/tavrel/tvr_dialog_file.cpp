// The dialog file's id, one for the process.
#include "programs/tavrel/tvr_dialog_file.h"

#include "hostlink/qel.h"

namespace {

int dialog_file_id = 0;  // 0 while not loaded

}  // namespace

int tvr_dialog_file() {
    if (dialog_file_id == 0 && qel_dlg_load("dstyle.qdl", &dialog_file_id) != RTNORM) {
        dialog_file_id = 0;
    }
    return dialog_file_id;
}

void tvr_dialog_file_unload() {
    if (dialog_file_id == 0) return;
    qel_dlg_unload(dialog_file_id);
    dialog_file_id = 0;
}
