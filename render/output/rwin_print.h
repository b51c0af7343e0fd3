// Printing a render window child on the default printer: the printer, the job with its abort
// dialog 402, and the pages of a grid of columns x rows.
#pragma once

#include "platform/draw/gdi_types.h"
#include "platform/messages.h"
#include "render/output/rwin_child.h"
#include "render/output/rwin_print_maths.h"

// Kept while the library is loaded: copies, columns and rows, and the image rectangle on the
// printing surface (printer pixels).
struct RwinPrintSettings {
    int copies = 1, columns = 1, rows = 1;
    RwinBox image;
};
RwinPrintSettings& rwin_print_settings();

// The default printer of the "device" entry of the system profile's "windows" section (name,
// driver, port); none when the entry is incomplete or the printer takes no bitmaps.
platform::DeviceContext rwin_printer_dc();

// Prints `child` with the stored settings, the frame `owner` disabled meanwhile.
void rwin_print(platform::WindowHandle owner, RenderChild& child);
