// The shared parts of the dimension style sub-dialogs.
#include "programs/tavrel/tvr_dimstyle_subdialog.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "programs/tavrel/tvr_colour_dialog.h"
#include "programs/tavrel/tvr_support.h"

namespace {

// Gives the sub-dialogs their common handling of tiles, numbers, colours, pictures and messages.
// Numbers pass through one reader that checks them against a rule, reports a refusal and rewrites
// the accepted value in standard form. On top of it, the positive-value functions keep the last
// valid value beside the rounded text, so accepting the dialog loses no digits. Colour pairs share
// one layer colour, which dstyle_bind_colour must set before their callbacks run.
constexpr int kReferenceStyle = 18;
constexpr int kNotANumber = 13;
constexpr int kNotAbove0 = 14;
constexpr int kBelow0 = 15;
constexpr int kNoColourAtOk = 3;
constexpr int kNoColourTyped = 4;
constexpr int kPictureFrame = -18;
constexpr int kDecimalUnits = 2;
constexpr int kFactorPlaces = 5;
constexpr int kTileTextSize = 221;

// The layer colour the colour pairs of the open sub-dialog show for by layer.
int pair_layer_colour = 0;

std::string colour_text(int colour) {
    char text[64];
    tvr_colour_text(text, sizeof text, colour);
    return text;
}

// The swatch's key of a pair's edit box or button.
std::string swatch_of(const std::string& key) {
    // Drops the one-letter ending: a pair with key "x" has the button "xl" and the edit box "xt".
    return key.substr(0, key.size() - 1);
}

void pick_colour(const QelDlgCallbackPacket* packet) {
    QelDialog dialog = packet->dialog;
    tvr_clear_error_tile(dialog);
    const std::string key = dstyle_key_of(packet);
    // The swatch and the button share this callback, and a final "l" tells them apart, so a
    // swatch's own key must not end in "l".
    const std::string swatch = key.back() == 'l' ? swatch_of(key) : key;
    const std::string edit = swatch + "t";
    const int typed = tvr_parse_colour(dstyle_tile_text(dialog, edit.c_str()).c_str());
    // Text that is no colour parses as negative and opens the colour dialog at 0.
    const int chosen = tvr_colour_dialog(std::max(typed, 0), 1, pair_layer_colour);
    // A negative choice leaves both the swatch and the text as they were.
    if (chosen < 0) return;
    tvr_draw_swatch(dialog, swatch.c_str(), chosen, pair_layer_colour);
    qel_dlg_set_tile(dialog, edit.c_str(), colour_text(chosen).c_str());
}

void type_colour(const QelDlgCallbackPacket* packet) {
    QelDialog dialog = packet->dialog;
    tvr_clear_error_tile(dialog);
    const std::string edit = dstyle_key_of(packet);
    const int colour = tvr_parse_colour(packet->value);
    tvr_draw_swatch(dialog, swatch_of(edit).c_str(), colour, pair_layer_colour);
    if (colour < 0) {
        qel_dlg_mode_tile(dialog, edit.c_str(), 3);
        dstyle_show_message(dialog, kTvrDimStyleDialogModule, kNoColourTyped);
        return;
    }
    qel_dlg_set_tile(dialog, edit.c_str(), colour_text(colour).c_str());
}

void cancel_subdialog(const QelDlgCallbackPacket* packet) {
    qel_dlg_done(packet->dialog, 0);
}

}  // namespace

DimStyleVars dstyle_shown_values(const DimStyleSession& session, int group) {
    // Until a group is accepted, its sub-dialog shows the current style's own values; afterwards
    // it shows the working copy. The working copy also serves when there is no current entry or it
    // has no values.
    if ((session.changed_groups & group) != 0 || session.current == nullptr ||
        !session.current->values) {
        return session.working;
    }
    return *session.current->values;
}

void dstyle_draw_picture(QelDialog dialog, const char* key, const char* slide, int grow, int x,
                         int y) {
    std::int16_t width = 0;
    std::int16_t height = 0;
    qel_dlg_tile_size(dialog, key, &width, &height);
    // Coordinates count from 0, so a tile 100 wide with no growth has its last column at 99.
    const int w = width - 1 + grow;
    const int h = height - 1 + grow;
    qel_dlg_image_start(dialog, key);
    qel_dlg_image_fill(0, 0, w, h, 0);
    qel_dlg_image_slide(x, y, w, h, slide);
    // The frame is drawn after the slide so that the slide cannot cover it.
    qel_dlg_image_vector(0, 0, w, 0, kPictureFrame);
    qel_dlg_image_vector(w, 0, w, h, kPictureFrame);
    qel_dlg_image_vector(w, h, 0, h, kPictureFrame);
    qel_dlg_image_vector(0, h, 0, 0, kPictureFrame);
    qel_dlg_image_end();
}

int dstyle_style_changeable(QelDialog dialog, const DimStyleSession& session) {
    // Names with "|" are also the ones dstyle_save_list skips, so a change to such a style would
    // never be saved.
    if (session.current == nullptr || session.current->name.find('|') == std::string::npos) {
        return 1;
    }
    dstyle_show_message(dialog, kTvrDimStyleModule, kReferenceStyle);
    return 0;
}

void dstyle_accept_group(DimStyleSession* session, int group) {
    session->changed_groups |= group;
    session->override_family = 0;
}

std::string dstyle_key_of(const QelDlgCallbackPacket* packet) {
    char key[32] = {};
    qel_dlg_get_attr_tile(packet->tile, "key", key, sizeof key);
    return key;
}

std::string dstyle_tile_text(QelDialog dialog, const char* key) {
    char text[kTileTextSize] = {};
    qel_dlg_get_tile(dialog, key, text, sizeof text);
    return text;
}

int dstyle_toggle(QelDialog dialog, const char* key) {
    // Empty text reads as 0, and any other number than 0 becomes 1.
    return std::atoi(dstyle_tile_text(dialog, key).c_str()) != 0 ? 1 : 0;
}

void dstyle_set_toggle(QelDialog dialog, const char* key, int on) {
    qel_dlg_set_tile(dialog, key, on != 0 ? "1" : "0");
}

int dstyle_row(QelDialog dialog, const char* key) {
    return std::atoi(dstyle_tile_text(dialog, key).c_str());
}

void dstyle_set_row(QelDialog dialog, const char* key, int row) {
    qel_dlg_set_tile(dialog, key, std::to_string(row).c_str());
}

void dstyle_enable(QelDialog dialog, const char* key, bool enabled) {
    qel_dlg_mode_tile(dialog, key, enabled ? 0 : 1);
}

void dstyle_point_at(QelDialog dialog, const char* key, bool in_ok) {
    // `in_ok` tells the OK button's handler, which uses mode 2, from an edit box's own callback,
    // which uses 3.
    qel_dlg_mode_tile(dialog, key, in_ok ? 2 : 3);
}

void dstyle_show_message(QelDialog dialog, int module, int number) {
    qel_dlg_set_tile(dialog, "error", tvr_text(module, number));
}

void dstyle_bind_ending(QelDialog dialog, QelDlgCallback accept, char* topic) {
    qel_dlg_action(dialog, "accept", accept);
    qel_dlg_action(dialog, "cancel", cancel_subdialog);
    qel_dlg_action(dialog, "help", dstyle_help);
    qel_dlg_client_data(dialog, "help", topic);
}

void dstyle_help(const QelDlgCallbackPacket* packet) {
    tvr_clear_error_tile(packet->dialog);
    const char* topic = static_cast<const char*>(packet->client_data);
    qel_help(nullptr, topic != nullptr ? topic : "DSTYLE", 0);
}

int dstyle_factor_precision(const DimStyleSession& session) {
    // At least five places: LUPREC 4 gives 5, and LUPREC 8 stays 8.
    return std::max(session.luprec, kFactorPlaces);
}

std::string dstyle_real_text(double value, int precision) {
    char text[64] = {};
    if (precision == kDimCurrentUnits) {
        qel_realtostr(value, -1, -1, text, sizeof text);
    } else {
        qel_realtostr(value, kDecimalUnits, precision, text, sizeof text);
    }
    return text;
}

void dstyle_show_real(QelDialog dialog, const char* key, double value, int precision) {
    qel_dlg_set_tile(dialog, key, dstyle_real_text(value, precision).c_str());
}

// Returns 0 on success and otherwise the kind of refusal. `value` is written only on success, so a
// caller's old value survives a refusal.
int dstyle_read_real(QelDialog dialog, const char* key, double* value, int rule, bool in_ok,
                     int precision) {
    const std::string text = dstyle_tile_text(dialog, key);
    double read = 0.0;
    int refusal = 0;
    int message = 0;
    if (qel_strtodist(text.c_str(), -1, &read) != RTNORM) {
        refusal = kDimRealRefused;
        message = kNotANumber;
    } else if (rule == kDimAbove0 && read <= 0.0) {
        refusal = read == 0.0 ? kDimZeroRefused : kDimRealRefused;
        // A zero spelled exactly as the dialog itself writes it may be a small value rounded for
        // display, so it is refused without a message.
        const bool own_zero = read == 0.0 && text == dstyle_real_text(0.0, precision);
        message = own_zero ? 0 : kNotAbove0;
    } else if (rule == kDimNotNegative && read < 0.0) {
        refusal = kDimRealRefused;
        message = kBelow0;
    }
    if (refusal != 0) {
        if (message != 0) dstyle_show_message(dialog, kTvrDimStyleModule, message);
        dstyle_point_at(dialog, key, in_ok);
        return refusal;
    }
    *value = read;
    // Writing the number back replaces what was typed with its standard form, which later
    // comparisons with the zero text depend on.
    dstyle_show_real(dialog, key, read, precision);
    return 0;
}

bool dstyle_zero_meant(QelDialog dialog, const char* key, int precision, double last_valid,
                       int places) {
    if (dstyle_tile_text(dialog, key) != dstyle_real_text(0.0, precision)) return true;
    // The zero was meant if the last valid value would still show a digit at `places`. With 4
    // places, 0.00004 gives trunc(0.4) = 0, so the zero is only its rounded form; 0.5 gives 5000,
    // so it was typed.
    return std::trunc(last_valid * std::pow(10.0, places)) > 0.0;
}

// `bit` marks this field in the shared `invalid` mask: a valid number clears it, a meant zero sets
// it, and other refusals leave it alone.
void dstyle_edit_positive(QelDialog dialog, const char* key, int precision, int places,
                          double* last_valid, int* invalid, int bit) {
    double value = 0.0;
    const int read = dstyle_read_real(dialog, key, &value, kDimAbove0, false, precision);
    if (read == 0) {
        *last_valid = value;
        *invalid &= ~bit;
    } else if (read == kDimZeroRefused &&
               dstyle_zero_meant(dialog, key, precision, *last_valid, places)) {
        *invalid |= bit;
    }
}

int dstyle_positive_at_ok(QelDialog dialog, const char* key, int precision, double last_valid,
                          bool marked, double* value) {
    double shown = 0.0;
    const bool converts =
        qel_strtodist(dstyle_tile_text(dialog, key).c_str(), -1, &shown) == RTNORM;
    // The stored value wins over the rounded text: 0.00004 shown as zero is accepted as 0.00004. A
    // marked zero, a negative number or unreadable text goes to the strict reader below, which
    // refuses it.
    if (converts && shown >= 0.0 && last_valid > 0.0 && !marked) {
        *value = last_valid;
        return 1;
    }
    return dstyle_read_real(dialog, key, value, kDimAbove0, true, precision) == 0;
}

void dstyle_bind_colour(QelDialog dialog, const char* key, int colour, int layer_colour) {
    pair_layer_colour = layer_colour;
    const std::string swatch = key;
    qel_dlg_action(dialog, key, pick_colour);
    qel_dlg_action(dialog, (swatch + "l").c_str(), pick_colour);
    qel_dlg_action(dialog, (swatch + "t").c_str(), type_colour);
    qel_dlg_set_tile(dialog, (swatch + "t").c_str(), colour_text(colour).c_str());
    tvr_draw_swatch(dialog, key, colour, layer_colour);
}

// On failure `colour` keeps its value and 0 tells the caller to keep the dialog open.
int dstyle_read_colour(QelDialog dialog, const char* key, std::int32_t* colour) {
    const std::string edit = std::string(key) + "t";
    const int read = tvr_parse_colour(dstyle_tile_text(dialog, edit.c_str()).c_str());
    if (read < 0) {
        dstyle_point_at(dialog, edit.c_str(), true);
        dstyle_show_message(dialog, kTvrDimStyleDialogModule, kNoColourAtOk);
        return 0;
    }
    *colour = read;
    return 1;
}
