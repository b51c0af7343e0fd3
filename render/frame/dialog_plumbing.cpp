// The product texts of the banner and the information dialog, the key wait on the command line,
// and what every dialog shares (dialog_plumbing.h).
#include "render/frame/dialog_plumbing.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kBuildCode = "R1.0";
constexpr std::size_t kProductTextSize = 60;
constexpr std::size_t kTileTextSize = 256;
constexpr int kStatusParentEnds = 12;
constexpr int kModeFocus = 2;

// The edit tile whose bad value the "error" tile shows, or empty.
char error_edit_key[64] = "";

// The confirmation box's buttons, told apart by their client data: the address of their slot.
const char* const kConfirmKeys[] = {"cancel", "accept"};

// Compares addresses, not texts: the client data must be the address of a slot in kConfirmKeys, as
// qdl_confirm_box attaches it. The slot of "accept" ends the box with 1, any other value with 0.
void confirm_done(const QelDlgCallbackPacket* packet) {
    qel_dlg_done(packet->dialog, packet->client_data == &kConfirmKeys[1] ? 1 : 0);
}

void set_two_decimals(QelDialog dialog, const char* key, double value) {
    char text[32] = "";
    qel_realtostr(value, 2, 2, text, sizeof text);
    qel_dlg_set_tile(dialog, key, text);
}

}  // namespace

// Both buffers must hold at least kProductTextSize bytes; a longer text is cut to 59 characters
// and its terminator.
void rnd_product_text(char* years, char* release) {
    std::snprintf(years, kProductTextSize, "%s", rnd_message(47, 1));
    std::snprintf(release, kProductTextSize, "%s %s", rnd_message(47, 2), kBuildCode);
}

// Only the first byte of the answer counts, and an empty answer gives key 0. The step through
// unsigned char keeps high bytes positive: 0xE9 becomes 233, not -23.
int ui_ask_char(short* key) {
    char text[8] = "";
    qel_askstring(1, "", text, sizeof text);
    *key = static_cast<short>(static_cast<unsigned char>(text[0]));
    return 1;
}

int qdl_new_dialog(const char* name, QelDlgCallback action, QelDialog* dialog) {
    if (qel_dlg_new(rnd_dialog_file(), name, action, dialog) == RTNORM) return 1;
    rnd_print(rnd_message(14, 5));
    return 0;
}

int qdl_run_dialog(const char* name, QelDlgCallback action, void (*init)(QelDialog),
                   void (*end)()) {
    QelDialog dialog = 0;
    if (qel_dlg_new(rnd_dialog_file(), name, action, &dialog) != RTNORM) {
        qel_apperror(rnd_message(29, 1));
        return RTFAULT;
    }
    if (init != nullptr) init(dialog);
    int status = 0;
    qel_dlg_start(dialog, &status);
    // `end` runs after the status has been stored, so it can clean up without changing the answer.
    if (end != nullptr) end();
    return status;
}

void qdl_report_failure() {
    rnd_print(rnd_message(14, 6));
}

int qdl_help(const char*, const char* topic) {
    const bool contents = topic == nullptr || topic[0] == '\0';
    qel_help(nullptr, contents ? "" : topic, contents ? 3 : 0);
    return 1;
}

// The text is built in one static buffer that the next call overwrites. `format` often comes from
// the message file, so its conversions must match the arguments passed here.
void qdl_set_tilef(QelDialog dialog, const char* key, const char* format, ...) {
    static char text[kTileTextSize];
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    qel_dlg_set_tile(dialog, key, text);
}

void qdl_confirm_box(const QelDlgCallbackPacket* packet, const char* text1, const char* text2) {
    QelDialog box = 0;
    if (!qdl_new_dialog("cancel_ok_32", rnd_dialog_action<confirm_done>, &box)) return;
    qdl_set_tilef(box, "dialog", rnd_message(14, 2), text1);
    qdl_set_tilef(box, "line1", rnd_message(14, 3), text2);
    qel_dlg_set_tile(box, "line2", rnd_message(14, 4));
    // `key` has to be a reference: its address is then that of the array slot, which confirm_done
    // compares. A copied pointer would give the address of the loop variable, and no button would
    // count as "accept".
    for (const char* const& key : kConfirmKeys) {
        qel_dlg_client_data(box, key, const_cast<void*>(static_cast<const void*>(&key)));
    }
    int status = 0;
    qel_dlg_start(box, &status);
    if (status == 1) qel_dlg_done(packet->dialog, kStatusParentEnds);
}

void qdl_done_ok(const QelDlgCallbackPacket* packet) {
    qel_dlg_done(packet->dialog, 1);
}

int dlg_unit_field(QelDialog dialog, const char* text, double* value, const char* edit_key,
                   const char* slider_key) {
    double read = 0.0;
    // On a text that is no number `*value` stays as it was, and the edit key is remembered so that
    // only a good value in this same tile clears the message.
    if (qel_strtodist(text, 2, &read) != RTNORM) {
        qel_dlg_mode_tile(dialog, edit_key, kModeFocus);
        qel_dlg_set_tile(dialog, "error", rnd_message(14, 1));
        std::snprintf(error_edit_key, sizeof error_edit_key, "%s", edit_key);
        return 0;
    }
    // Text "1.5" is cut to 1.0: the edit tile then shows "1.00" and the slider tile is set from
    // 100.0. A value already in range leaves the edit tile's text as typed.
    if (read < 0.0) {
        read = 0.0;
        qel_dlg_set_tile(dialog, edit_key, "0.00");
    } else if (read > 1.0) {
        read = 1.0;
        qel_dlg_set_tile(dialog, edit_key, "1.00");
    }
    set_two_decimals(dialog, slider_key, read * 100.0);
    if (std::strcmp(error_edit_key, edit_key) == 0) {
        qel_dlg_set_tile(dialog, "error", "");
        error_edit_key[0] = '\0';
    }
    *value = read;
    return 1;
}

double dlg_slider_to_field(const QelDlgCallbackPacket* packet, const char* edit_key) {
    double slider = 0.0;
    qel_strtodist(packet->value != nullptr ? packet->value : "", 2, &slider);
    // A slider text of "37" gives 0.37, which goes into the edit tile and back to the caller. A
    // packet without a value is read as empty text.
    const double value = slider * 0.01;
    set_two_decimals(packet->dialog, edit_key, value);
    return value;
}

ColourIndexBuffer* cib_new(int columns, int rows) {
    // The column count is stored in 16 bits, hence the upper limit. The cell count is multiplied
    // as size_t, so a large tile does not overflow int.
    if (columns <= 0 || columns > 0xFFFF || rows <= 0) return nullptr;
    const std::size_t cells = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    auto* buffer = static_cast<ColourIndexBuffer*>(rnd_alloc_if_room(sizeof(ColourIndexBuffer)));
    if (buffer == nullptr) return nullptr;
    buffer->cells = static_cast<std::uint16_t*>(rnd_alloc_if_room(cells * sizeof(std::uint16_t)));
    // Without room for the cells the header is given back too, so the caller gets either a
    // complete buffer or null.
    if (buffer->cells == nullptr) {
        rnd_free(buffer);
        return nullptr;
    }
    buffer->columns = static_cast<std::uint16_t>(columns);
    buffer->rows = rows;
    for (std::size_t cell = 0; cell < cells; ++cell) buffer->cells[cell] = kCibEmpty;
    return buffer;
}

// Takes the address of the caller's pointer and clears it, so a second call does nothing. The
// cells go first, because their address is read from the header.
void cib_free(ColourIndexBuffer** buffer) {
    if (*buffer == nullptr) return;
    rnd_free((*buffer)->cells);
    rnd_free(*buffer);
    *buffer = nullptr;
}

void cib_draw_row(const ColourIndexBuffer* buffer, int y) {
    if (y < 0 || y >= buffer->rows) return;
    const std::uint16_t* row = buffer->cells + static_cast<std::size_t>(y) * buffer->columns;
    // Cells 5 5 empty 7 give two vectors: columns 0 to 1 in colour 5 and column 3 alone in colour
    // 7. An empty run is stepped over, which leaves what the tile shows there.
    for (int x1 = 0; x1 < buffer->columns;) {
        int x2 = x1;
        while (x2 + 1 < buffer->columns && row[x2 + 1] == row[x1]) ++x2;
        if (row[x1] != kCibEmpty) qel_dlg_image_vector(x1, y, x2, y, row[x1]);
        x1 = x2 + 1;
    }
}

void cib_draw(const ColourIndexBuffer* buffer) {
    for (int y = 0; y < buffer->rows; ++y) cib_draw_row(buffer, y);
}
