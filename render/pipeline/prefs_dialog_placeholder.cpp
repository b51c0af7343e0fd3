// The render preferences dialog's entry before a rendering, until the dialogs build it: with
// SKIPRDLG on the preferences stand as they are, otherwise it answers as a cancelled dialog.
#include "render/data/render_records.h"
#include "render/frame/rnd.h"

namespace {
constexpr int kSkipDialogItem = 23;
}

int rprefdlg_run_if_needed() {
    PrefValue skip;
    return pref_get(kSkipDialogItem, &skip) == RTNORM && skip.int16 != 0 ? RTNORM : RTCANCEL;
}
