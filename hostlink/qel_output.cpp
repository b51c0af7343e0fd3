// The qel_ functions that show texts and draw temporary graphics: show text, alert box, text
// screen, help, redraw, vectors.
#include <cstdio>

#include "hostlink/qel.h"
#include "hostlink/qlk_area.h"
#include "hostlink/qlk_link.h"
#include "hostlink/qlk_request.h"
#include "hostlink/qlk_texts.h"

namespace {

using namespace qlk;

// Sends texts, redraws and temporary vectors to the host, which does the showing and drawing. The
// calls with arguments fill numbered slots of the exchange area, then one request goes out and its
// answer becomes the status. A matrix is laid out slot by slot ahead of the vector list that
// follows it.
constexpr int kRequestShowText = 7;
constexpr int kRequestAlertBox = 79;
constexpr int kRequestTextScreen = -61;
constexpr int kRequestHelp = 90;
constexpr int kRequestRedraw = 17;
constexpr int kRequestVectors = 87;
constexpr int kRequestDrawVector = 41;
constexpr int kVectorListSlot = 4;

int send_shown_text(int code, const char* text) {
    QelItem item{nullptr, static_cast<std::int16_t>(RV_STRING), {}};
    // A null text is sent as an empty one.
    item.value.string = const_cast<char*>(text != nullptr ? text : "");
    begin_request(code);
    if (!put_alone(&item)) return RTFAULT;
    return transact_status(code);
}

}  // namespace

int qel_showtext(const char* text) {
    return send_shown_text(kRequestShowText, text);
}

int qel_alertbox(const char* text) {
    return send_shown_text(kRequestAlertBox, text);
}

int qel_textscreen() {
    return transact_status(kRequestTextScreen);
}

int qel_help(const char* help_file, const char* topic, int command_number) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", command_number);
    // The command number travels as text, so it is measured with the other two before the request
    // is begun.
    if (!texts_fit(0, {help_file, topic, number})) return RTFAULT;
    begin_request(kRequestHelp);
    if (!put_next_text(help_file) || !put_next_text(topic) || !put_next_text(number)) {
        return RTFAULT;
    }
    if (qlk_transact(kRequestHelp) != 100) return RTFAULT;
    // An answer without a short compares unequal to 0 and so counts as a failure.
    return answer_short(0) == 0 ? RTNORM : RTFAULT;
}

int qel_redraw(const std::int32_t* entity, int mode) {
    begin_request(kRequestRedraw);
    qlk_put_name(entity, 0, kSlotEntity);
    // Mode 0 is sent as an empty slot and not as a short of 0.
    if (mode != 0) {
        put_short(1, mode);
    } else {
        put_empty(1);
    }
    return transact_status(kRequestRedraw);
}

void qlk_put_matrix(const double (*matrix)[4], int first_slot) {
    for (int k = 0; k < 4; ++k) {
        // Each column becomes one point and the fourth row is not sent; with first_slot 0, a shift
        // held in matrix[0..2][3] lands in slot 3.
        const double point[3] = {matrix[0][k], matrix[1][k], matrix[2][k]};
        qlk_put_point(point, first_slot + k);
    }
}

int qel_grvecs(const QelItem* vectors, const double (*matrix)[4]) {
    begin_request(kRequestVectors);
    if (matrix != nullptr) {
        qlk_put_matrix(matrix, 0);
    } else {
        // Without a matrix, zeros hold its four slots, so the vector list starts at slot 4 either
        // way.
        for (int slot = 0; slot < kVectorListSlot; ++slot) put_short(slot, 0);
    }
    if (qlk_send_list("qel_grvecs", vectors, kVectorListSlot) < 0) return RTFAULT;
    return transact_status(kRequestVectors);
}

int qel_drawvector(const double* from, const double* to, int colour, int highlight) {
    begin_request(kRequestDrawVector);
    if (qlk_put_point(from, 0) == 0 || qlk_put_point(to, 1) == 0) {
        print_error(kTextBadPoint);
        return RTFAULT;
    }
    put_short(2, colour);
    put_short(3, highlight);
    return transact_status(kRequestDrawVector);
}
