// What the dialogs share besides the palette: filling an image tile with one colour and the
// two-line confirmation box "cancel_ok_48".
#include <cstring>
#include <string>

#include "render/dialogs/rdlg.h"
#include "render/frame/dialog_plumbing.h"

namespace {
// The confirmation box's buttons; each carries the address of its slot as client data, by which
// the box's callback tells them apart.
const char* const kConfirmButtons[] = {"cancel", "accept"};
constexpr int kAcceptSlot = 1;

void end_confirm_box(const QelDlgCallbackPacket* packet) {
    const bool accepted = packet->client_data == &kConfirmButtons[kAcceptSlot];
    qel_dlg_done(packet->dialog, accepted ? 1 : 0);
}
}  // namespace

void qdl_fill_image(QelDialog dialog, const char* key, int colour) {
    int width = 0;
    int height = 0;
    qel_dlg_tile_size(dialog, key, &width, &height);
    qel_dlg_image_start(dialog, key);
    qel_dlg_image_fill(0, 0, width, height, colour);
    qel_dlg_image_end();
}

int qdl_confirm_box48(const char* title, const char* text) {
    QelDialog dialog = 0;
    if (!qdl_new_dialog("cancel_ok_48", rnd_dialog_action<end_confirm_box>, &dialog)) return 0;
    qel_dlg_set_tile(dialog, "dialog", title);
    const char* line_feed = std::strchr(text, '\n');
    if (line_feed == nullptr) {
        qel_dlg_set_tile(dialog, "line1", text);
    } else {
        qel_dlg_set_tile(dialog, "line1", std::string(text, line_feed).c_str());
        const char* second = line_feed + 1;
        qel_dlg_set_tile(dialog, "line2", std::string(second, std::strcspn(second, "\n")).c_str());
    }
    for (const char* const& key : kConfirmButtons) {
        qel_dlg_client_data(dialog, key, const_cast<void*>(static_cast<const void*>(&key)));
    }
    int status = 0;
    qel_dlg_start(dialog, &status);
    return status == 1 ? 1 : 0;
}
