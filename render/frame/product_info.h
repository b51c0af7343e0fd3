// The product information record and dialog, and the output file name asked of the user: the
// dialog routines that read the render configuration and the file output.
#pragma once

#include <cstddef>

#include "render/frame/rnd.h"

inline constexpr int kProductInfoFields = 7;
inline constexpr std::size_t kProductInfoTextSize = 60;
// The product tag, its years, its release with the build code, then the label and the
// configured name of the rendering driver and of the hard-copy driver.
struct ProductInfoRecord {
    char text[kProductInfoFields][kProductInfoTextSize];
};
void rnd_product_record(ProductInfoRecord* record);
// The dialog "pref_info" over the record and the extras list, run until "accept": 0, or
// RTFAULT after the host's error (31,1) when it cannot be made.
int dlg_product_info(int dialog_file);

// The output file's name without its extension into `name` (`size` bytes): asked on the command
// line with (30,1) while CMDACTIVE is 4, else in the host's file dialog titled `title` with the
// current format's extension. 1 when a name was given; 0 when cancelled, or after (30,2) when the
// user chose to type it.
int dlg_ask_file_name(const char* title, char* name, std::size_t size);
