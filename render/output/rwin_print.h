// Printing a render window child on the default printer: the printer, the job with its abort
// dialog 402, and the pages of a grid of columns x rows.
#pragma once

#include <span>

#include "platform/draw/gdi_types.h"
#include "platform/draw/metafile.h"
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

// What the record filter brightens with: "PrtLght", whether the child has a palette object, and
// the palette copy (brightened when printing brightens).
struct RwinPrintFilter {
    bool brighten = false;
    bool child_palette = false;
    RwinPalette palette;
};
// Plays one metafile record for printing or the preview: map mode, window origin and window
// extent records are passed over; with `brighten`, a palette-creation record's entries become
// the brightened palette's (its own entries brightened when the child has no palette object),
// and pen and brush colours are brightened (rwin_brighten_colour), each in a copy of the
// record, so the metafile stays as it is; the answer is 1.
int rwin_print_record(platform::DeviceContext dc, platform::HandleTable& table,
                      std::span<const std::uint8_t> record, RwinPrintFilter& filter);

// The filter of a child: "PrtLght", its palette object, and its palette, brightened when
// printing brightens and the child has a palette object.
RwinPrintFilter rwin_print_filter(const RenderChild& child);
// Plays `metafile` through the filter with `window` of it mapped anisotropically onto
// `destination`; the context is in MM_TEXT again afterwards.
void rwin_play_mapped(platform::DeviceContext dc, platform::Metafile metafile,
                      const RwinMetafileFrame& window, platform::Rect destination,
                      RwinPrintFilter& filter);

// Print dialog 404 for `child`, over `owner`: 1 (OK) after storing the copies, the columns and
// rows, "PrtLght" (the settings written) and the image rectangle on the printing surface; 2
// (Cancel); 0 when there is no usable printer. Copies that are no number or 0 beep and keep the
// dialog. The columns and rows bars move by lines, pages of 10 and the thumb within 1 to
// 32767 / the page side, and lay the preview out again.
int rwin_print_dialog(platform::WindowHandle owner, RenderChild& child);

// Prints `child` with the stored settings, the frame `owner` disabled meanwhile.
void rwin_print(platform::WindowHandle owner, RenderChild& child);
