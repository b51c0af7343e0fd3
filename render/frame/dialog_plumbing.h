// What every dialog of the library shares: dialogs made from the library's dialog file and run,
// the help call, formatted tile texts, the confirmation box "cancel_ok_32", the linked pair of a
// 0..1 edit box and a 0..100 slider, and the colour-index buffer painted into image tiles.
#pragma once

#include <cstdint>

#include "render/frame/rnd.h"

// The dialog `name` of the library's dialog file with its default action: 1, or 0 after (14,5).
int qdl_new_dialog(const char* name, QelDlgCallback action, QelDialog* dialog);
// Makes, starts and runs the dialog: `init` (when given) before it starts, `end` (when given)
// after it ended; the dialog's status, or RTFAULT after the host's error (29,1) when it cannot be
// made.
int qdl_run_dialog(const char* name, QelDlgCallback action, void (*init)(QelDialog),
                   void (*end)());
void qdl_report_failure();  // message (14,6)
// The host's help on `topic`; with no topic its contents (mode 3). The file is not used: 1.
int qdl_help(const char* file, const char* topic);
// Tile `key` set to the formatted text (at most 255 characters).
void qdl_set_tilef(QelDialog dialog, const char* key, const char* format, ...);
// The box "cancel_ok_32" over `texts` 1 and 2; accepted, the parent dialog of `packet` ends
// with status 12.
void qdl_confirm_box(const QelDlgCallbackPacket* packet, const char* text1, const char* text2);
void qdl_done_ok(const QelDlgCallbackPacket* packet);  // ends the dialog with status 1

// The edit tile's text as a value 0..1 (cut into the range, the edit tile then "0.00" or
// "1.00"), the slider set to value x 100: 1. Not a number: the edit tile gets the focus and
// "error" message (14,1), 0. A good value clears the error this edit tile had raised.
int dlg_unit_field(QelDialog dialog, const char* text, double* value, const char* edit_key,
                   const char* slider_key);
// The slider's value x 0.01 into the edit tile (two decimals): the value.
double dlg_slider_to_field(const QelDlgCallbackPacket* packet, const char* edit_key);

// Colour indexes painted into an image tile, row by row; 0xFFF1 marks an empty cell.
inline constexpr std::uint16_t kCibEmpty = 0xFFF1;
struct ColourIndexBuffer {
    std::uint16_t columns;
    std::int32_t rows;
    std::uint16_t* cells;  // rows x columns, row by row
};
ColourIndexBuffer* cib_new(int columns, int rows);  // every cell empty; null when short of memory
void cib_free(ColourIndexBuffer** buffer);
// Every row (cib_draw) or row `y`: each run of equal cells that are not empty is one image
// vector from its first to its last column.
void cib_draw(const ColourIndexBuffer* buffer);
void cib_draw_row(const ColourIndexBuffer* buffer, int y);
