// QMRK_COLORDLG: the arguments of the colour dialog and its answer.
#include <cstdlib>

#include "hostlink/qel.h"
#include "programs/tavrel/tvr_colour_dialog.h"
#include "programs/tavrel/tvr_program.h"
#include "programs/tavrel/tvr_support.h"

namespace {

constexpr int kBadColour = 21;
constexpr int kNoColour = 257;  // opens the dialog with no colour chosen

}  // namespace

int tvr_colordlg() {
    const QelItem* first = qel_callargs();
    int colour = first != nullptr && first->type == RV_SHORT ? first->value.int16 : -1;
    const QelItem* second = first != nullptr ? first->next : nullptr;
    const int allow_special = second == nullptr || second->type != RV_NIL ? 1 : 0;
    const QelItem* third = second != nullptr ? second->next : nullptr;
    int layer_colour = 0;
    if (allow_special == 1 && third != nullptr && third->type == RV_SHORT) {
        layer_colour = std::abs(third->value.int16);
        if (layer_colour > 255) layer_colour = 0;
    }
    if (colour < 0 || colour > kNoColour) {
        qel_apperror(tvr_text(kTvrProgramModule, kBadColour));
        qel_retquiet();
        return 1;
    }
    // By block and by layer are no colour when they may not be chosen: the dialog opens with
    // none selected.
    if (allow_special == 0 && (colour == kColourByBlock || colour == kColourByLayer)) colour = -1;
    const int chosen = tvr_colour_dialog(colour, allow_special, layer_colour);
    if (chosen < 0) {
        qel_retnil();
        return 1;
    }
    QelItem answer{};
    answer.type = RV_SHORT;
    answer.value.int16 = static_cast<std::int16_t>(chosen);
    qel_retval(&answer);
    return 1;
}
