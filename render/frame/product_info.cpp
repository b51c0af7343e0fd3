// The product information: its record of seven texts and the dialog "pref_info" that shows it.
#include <cstdio>

#include "render/data/render_config.h"
#include "render/frame/dialog_plumbing.h"
#include "render/frame/product_info.h"

namespace {

// Gathers seven texts about the program into a record and shows them in a dialog beside a list of
// fixed messages. The tile names and the record's texts are matched by index, so both must keep
// the same order. The tiles, the list and the button's action are set before qel_dlg_start runs
// the dialog.
constexpr const char* kProductInfoTiles[kProductInfoFields] = {
    "prodname", "cyears", "release", "rendering", "rendname", "hardcopy", "hardname"};
constexpr int kExtrasFirst = 2;
// Inclusive, so messages (31,2) to (31,9) give eight lines; (31,1) is the text for a dialog that
// fails to open.
constexpr int kExtrasLast = 9;

}  // namespace

void rnd_product_record(ProductInfoRecord* record) {
    std::snprintf(record->text[0], kProductInfoTextSize, "%s", "Talvo_RENDER");
    rnd_product_text(record->text[1], record->text[2]);
    rcfg_describe(record->text[3], record->text[4], record->text[5], record->text[6]);
}

int dlg_product_info(int dialog_file) {
    QelDialog dialog = 0;
    if (qel_dlg_new(dialog_file, "pref_info", rnd_dialog_action<qdl_done_ok>, &dialog) != RTNORM) {
        qel_apperror(rnd_message(31, 1));
        return RTFAULT;
    }
    ProductInfoRecord record{};
    rnd_product_record(&record);
    for (int field = 0; field < kProductInfoFields; ++field) {
        qel_dlg_set_tile(dialog, kProductInfoTiles[field], record.text[field]);
    }
    qel_dlg_list_start(dialog, "extras", 2, 0);
    for (int number = kExtrasFirst; number <= kExtrasLast; ++number) {
        qel_dlg_list_add(rnd_message(31, number));
    }
    qel_dlg_list_end();
    qel_dlg_action(dialog, "accept", rnd_dialog_action<qdl_done_ok>);
    int status = 0;
    qel_dlg_start(dialog, &status);
    return 0;
}
