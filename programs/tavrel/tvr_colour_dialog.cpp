// The colour dialog: its tiles, the palettes, the swatch and the handlers of its tiles.
#include "programs/tavrel/tvr_colour_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "programs/tavrel/tvr_dialog_file.h"
#include "programs/tavrel/tvr_support.h"

namespace {

// Runs the modal colour dialog and keeps its result in file-level state. tvr_colour_dialog makes
// the dialog, prepare attaches the handlers and draws the tiles, and the host then calls the
// handlers until accept or cancel ends the run. Buttons, palettes and the edit box put their
// colour into chosen_colour and redraw the swatch; accept has the last word, from the text in the
// edit box. shown_layer_colour has to be set before prepare, which already draws the swatch.
constexpr int kNoDialogFile = 1;
constexpr int kNoDialog = 2;
constexpr int kNotAColour = 3;

constexpr int kBackground = -15;  // the dialog's background
constexpr int kLineColour = -18;  // the dialog's line colour
constexpr int kPaletteColumns = 24;
constexpr int kPaletteRows = 5;

// The client data of "color_edit" and "accept": whether by block and by layer are allowed.
char kSpecialsAllowed[] = "1";
char kSpecialsRefused[] = "0";

// The run in progress (one at a time).
int chosen_colour = -1;
int shown_layer_colour = 0;

bool specials_allowed(const QelDlgCallbackPacket* packet) {
    // Compares addresses, not text: prepare hands the tiles one of the two static arrays, so
    // another string reading "1" would count as refused.
    return packet->client_data == kSpecialsAllowed;
}

std::int16_t width_of(QelDialog dialog, const char* key, std::int16_t* height) {
    std::int16_t width = 0;
    qel_dlg_tile_size(dialog, key, &width, height);
    return width;
}

void show_colour_text(QelDialog dialog, int colour) {
    char text[64];
    tvr_colour_text(text, sizeof text, colour);
    qel_dlg_set_tile(dialog, "color_edit", text);
}

// A colour chosen by a button or a palette: it is the result, shown in the swatch and the
// edit box.
void choose(QelDialog dialog, int colour) {
    // By block and by layer are not tested here, because prepare disables their buttons when they
    // are refused.
    chosen_colour = colour;
    tvr_draw_swatch(dialog, "color_image", colour, shown_layer_colour);
    show_colour_text(dialog, colour);
    tvr_clear_error_tile(dialog);
}

void colour_button(const QelDlgCallbackPacket* packet) {
    // The key is the colour number itself, "007" for colour 7, so one handler serves all the
    // buttons.
    char key[8] = {};
    qel_dlg_get_attr_tile(packet->tile, "key", key, sizeof key);
    choose(packet->dialog, tvr_parse_colour(key));
}

void palette(const QelDlgCallbackPacket* packet) {
    char key[8] = {};
    qel_dlg_get_attr_tile(packet->tile, "key", key, sizeof key);
    std::int16_t height = 0;
    const std::int16_t width = width_of(packet->dialog, key, &height);
    // An empty tile would divide by zero below.
    if (width <= 0 || height <= 0) return;
    // With a width of 240, x = 55 gives 55 * 24 / 240 = column 5. The minimum keeps x = 240, which
    // would give 24, in the last column.
    const int column = std::min(packet->x * kPaletteColumns / width, kPaletteColumns - 1);
    const int row = std::min(packet->y * kPaletteRows / height, kPaletteRows - 1);
    // Must agree with the formula in draw_palette. Column 5, row 2 is 50 + 4 + 11 = 65 in "loside"
    // and 50 + 18 - 4 = 64 in "hiside", whose colours fall from top to bottom.
    const bool odd = std::strcmp(key, "loside") == 0;
    choose(packet->dialog, odd ? column * 10 + row * 2 + 11 : column * 10 + 18 - row * 2);
}

void colour_typed(const QelDlgCallbackPacket* packet) {
    tvr_clear_error_tile(packet->dialog);
    int colour = tvr_parse_colour(packet->value);
    // Provisional only: accept parses the edit box again and overwrites this.
    if (colour > 0) chosen_colour = colour;
    if ((colour == kColourByBlock || colour == kColourByLayer) && !specials_allowed(packet)) {
        colour = -1;
    }
    tvr_draw_swatch(packet->dialog, "color_image", colour, shown_layer_colour);
    // A refused entry stays in the box to be corrected, beside a crossed-out swatch; an accepted
    // one is rewritten in the form tvr_colour_text gives.
    if (colour < 0) {
        qel_dlg_set_tile(packet->dialog, "error", tvr_text(kTvrColourDialogModule, kNotAColour));
    } else {
        show_colour_text(packet->dialog, colour);
    }
}

void accept(const QelDlgCallbackPacket* packet) {
    char text[41] = {};
    qel_dlg_get_tile(packet->dialog, "color_edit", text, sizeof text);
    // The edit box decides, not chosen_colour: choose writes each button and palette choice into
    // it, so it holds the latest choice however it was made.
    const int colour = tvr_parse_colour(text);
    if (colour < 0 ||
        ((colour == kColourByBlock || colour == kColourByLayer) && !specials_allowed(packet))) {
        qel_dlg_set_tile(packet->dialog, "error", tvr_text(kTvrColourDialogModule, kNotAColour));
        qel_dlg_mode_tile(packet->dialog, "color_edit", 2);
        qel_dlg_mode_tile(packet->dialog, "color_edit", 3);
        return;
    }
    chosen_colour = colour;
    qel_dlg_done(packet->dialog, 1);
}

void cancel(const QelDlgCallbackPacket* packet) {
    qel_dlg_done(packet->dialog, 0);
}

void help(const QelDlgCallbackPacket*) {
    qel_help(nullptr, "ddcolor", 0);
}

// A one-pixel frame inside a colour button.
void frame_button(QelDialog dialog, const char* key) {
    std::int16_t h = 0;
    const std::int16_t w = width_of(dialog, key, &h);
    qel_dlg_image_start(dialog, key);
    qel_dlg_image_vector(1, 1, 1, h - 2, kLineColour);
    qel_dlg_image_vector(1, h - 2, w - 2, h - 2, kLineColour);
    qel_dlg_image_vector(w - 2, h - 2, w - 2, 1, kLineColour);
    qel_dlg_image_vector(w - 2, 1, 1, 1, kLineColour);
    qel_dlg_image_end();
}

// The 24 x 5 cells of a palette, a one-pixel gap between them: even colours 10..248 in
// "hiside", odd colours 11..249 in "loside".
void draw_palette(QelDialog dialog, const char* key) {
    const bool odd = std::strcmp(key, "loside") == 0;
    std::int16_t h = 0;
    const std::int16_t w = width_of(dialog, key, &h);
    qel_dlg_image_start(dialog, key);
    qel_dlg_image_fill(0, 0, w, h, kBackground);
    for (int i = 0; i < kPaletteColumns; ++i) {
        // Multiplying before dividing spreads the rounding over the cells and ends the last one
        // exactly at w. For w = 250 the cells start at 0, 10, 20, 31 and so on.
        const int x0 = i * w / kPaletteColumns;
        const int x1 = (i + 1) * w / kPaletteColumns;
        for (int r = 0; r < kPaletteRows; ++r) {
            const int y0 = r * h / kPaletteRows;
            const int y1 = (r + 1) * h / kPaletteRows;
            const int colour = odd ? 10 * i + 11 + 2 * r : 10 * i + 18 - 2 * r;
            qel_dlg_image_fill(x0, y0, x1 - 1 - x0, y1 - y0 - 1, colour);
        }
    }
    qel_dlg_image_end();
}

void prepare(QelDialog dialog, int colour, int allow_special) {
    char* specials = allow_special != 0 ? kSpecialsAllowed : kSpecialsRefused;
    qel_dlg_action(dialog, "color_edit", colour_typed);
    qel_dlg_client_data(dialog, "color_edit", specials);
    qel_dlg_client_data(dialog, "accept", specials);
    // Steps from 0 to 9 and then from 250 to 256; the colours between them belong to the palettes.
    for (int c = 0; c <= 256; c = c == 9 ? 250 : c + 1) {
        char key[16];
        std::snprintf(key, sizeof key, "%03d", c);
        qel_dlg_action(dialog, key, colour_button);
        if (c != kColourByBlock && c != kColourByLayer) frame_button(dialog, key);
    }
    // Disabling the buttons stops clicks; the client data set above stops the same two colours
    // when they are typed.
    if (allow_special == 0) {
        qel_dlg_mode_tile(dialog, "000", 1);
        qel_dlg_mode_tile(dialog, "256", 1);
    }
    qel_dlg_action(dialog, "hiside", palette);
    qel_dlg_action(dialog, "loside", palette);
    qel_dlg_action(dialog, "help", help);
    qel_dlg_action(dialog, "accept", accept);
    qel_dlg_action(dialog, "cancel", cancel);
    draw_palette(dialog, "hiside");
    draw_palette(dialog, "loside");
    chosen_colour = colour;
    show_colour_text(dialog, colour);
    tvr_draw_swatch(dialog, "color_image", colour, shown_layer_colour);
    qel_dlg_mode_tile(dialog, "color_edit", 2);
    qel_dlg_mode_tile(dialog, "color_edit", 3);
}

}  // namespace

int tvr_colour_dialog(int colour, int allow_special, int layer_colour) {
    shown_layer_colour = layer_colour;
    const int file = tvr_dialog_file();
    if (file == 0) {
        qel_apperror(tvr_text(kTvrDialogModule, kNoDialogFile));
        return -1;
    }
    QelDialog dialog = 0;
    if (qel_dlg_new("rq_chroma", file, nullptr, &dialog) != RTNORM || dialog == 0) {
        tvr_dialog_file_unload();
        qel_apperror(tvr_text(kTvrDialogModule, kNoDialog));
        return -1;
    }
    prepare(dialog, colour, allow_special);
    int status = 0;
    // chosen_colour may hold a colour clicked before the user cancelled, so any ending but
    // accept's status 1 resets it.
    if (qel_dlg_start(dialog, &status) != RTNORM || status != 1) chosen_colour = -1;
    return chosen_colour;
}

void tvr_draw_swatch(QelDialog dialog, const char* key, int colour, int layer_colour) {
    std::int16_t h = 0;
    std::int16_t w = width_of(dialog, key, &h);
    // From sizes to last coordinates: a 40 x 20 tile is framed from 0,0 to 39,19.
    --w;
    --h;
    const int effective = colour == kColourByLayer ? layer_colour : colour;
    const int shown = colour == kColourByBlock ? 7 : effective;
    qel_dlg_image_start(dialog, key);
    // The first test catches -1, also when it arrives as the layer's colour; the second catches
    // 257.
    if (effective < 0 || shown > kColourByLayer) {
        qel_dlg_image_fill(0, 0, w, h, kBackground);
        qel_dlg_image_vector(0, 0, w, h, kLineColour);
        qel_dlg_image_vector(0, h, w, 0, kLineColour);
    } else {
        qel_dlg_image_fill(0, 0, w, h, shown);
    }
    // The frame comes after the fill, which would otherwise cover its top and left sides.
    qel_dlg_image_vector(0, 0, w, 0, kLineColour);
    qel_dlg_image_vector(w, 0, w, h, kLineColour);
    qel_dlg_image_vector(w, h, 0, h, kLineColour);
    qel_dlg_image_vector(0, h, 0, 0, kLineColour);
    qel_dlg_image_end();
}
