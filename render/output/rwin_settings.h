// The render window's settings, kept in the ini section and file named by string 1
// ("lucenta", in "lucenta.ini" of the per-user profile folder), and the options dialog 403.
#pragma once

#include <string>

#include "platform/messages.h"

struct RwinSettings {
    int use_palette = 1;   // "UsePal"
    int keep_aspect = 1;   // "KeepAspect"
    int fit_bits = 1;      // "FitBits"
    int write_header = 1;  // "WrtHdr"
    int bitmap_choice = 0; // "iBitmap": index into the bitmap size table
    int colours = 306;     // "iColors": 306 8 bits, 307 24 bits (the dialog's button ids)
    int reuse = 0;         // "ReUse"
    int print_light = 1;   // "PrtLght"
    int bit_restore = 1;   // "BitRestore"
    int x_size = 500;      // "xSize"
    int y_size = 500;      // "ySize"
    // The chosen bitmap size, taken from the size table at creation and after the dialog.
    int bitmap_width = 640, bitmap_height = 480;
};
RwinSettings& rwin_settings();

// The section ("lucenta") and the file ("lucenta.ini").
std::string rwin_ini_section();
std::string rwin_ini_file();
// Reads every key with its current value as default, then takes the chosen bitmap size.
void rwin_read_ini();
// Writes each key whose stored value (read with default -1) differs from the current one.
void rwin_write_ini();
// Takes the chosen bitmap size from the size table.
void rwin_take_bitmap_size();

// Options dialog 403, centred over `owner`; 1 when accepted (the settings taken and written),
// 2 when cancelled. `changed_fit` and `changed_aspect` tell whether "FitBits" and "KeepAspect"
// changed, for the children to be laid out or replayed anew.
int rwin_options_dialog(platform::WindowHandle owner, bool& changed_fit, bool& changed_aspect);
