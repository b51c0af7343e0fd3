// Device capabilities from the display settings.
#include "platform/draw/device_caps.h"

#include "platform/draw/display_settings.h"
#include "platform/draw/gdi_table.h"

namespace platform {

// Answers capability queries in three steps: the handle is checked under the GDI lock, printer
// contexts are passed to printer_caps, and other contexts are answered from the display settings
// alone. Nothing stored in the context affects the display answers.
Result<std::int32_t> device_caps(DeviceContext dc, int item) {
    {
        // The inner braces release the lock before the printer and display calls below.
        detail::GdiLock state;
        if (detail::find_dc(*state, dc) == nullptr) return detail::invalid_handle("GetDeviceCaps");
    }
    if (detail::is_printer_dc(dc)) return detail::printer_caps(dc, item);
    const DisplaySettings display = display_settings();
    const bool palette = is_palette_display(display);
    switch (item) {
        case device_cap::kTechnology:
            return 1;
        case device_cap::kHorizontalSize:
            // 254 / 960 is 25.4 mm per 96 dots in whole numbers, with the fraction dropped: a
            // width of 640 gives 162560 / 960 = 169.
            return static_cast<std::int32_t>(display.width * 254 / 960);
        case device_cap::kVerticalSize:
            return static_cast<std::int32_t>(display.height * 254 / 960);
        case device_cap::kHorizontalResolution:
            return display.width;
        case device_cap::kVerticalResolution:
            return display.height;
        case device_cap::kBitsPerPixel:
            return display.bits_per_pixel;
        case device_cap::kPlanes:
            return 1;
        case device_cap::kNumColors:
            return palette ? 20 : -1;
        case device_cap::kRasterCaps:
            return palette ? kRasterCapsBase | kRcPalette : kRasterCapsBase;
        case device_cap::kLogPixelsX:
        case device_cap::kLogPixelsY:
            return 96;
        case device_cap::kSizePalette:
            return palette ? 256 : 0;
        case device_cap::kNumReserved:
            return palette ? 20 : 0;
        case device_cap::kColorResolution:
            return palette ? 18 : 24;
        // An unknown item is no error, so callers cannot tell it from a real 0 such as
        // kSizePalette without a palette.
        default:
            return 0;
    }
}

}  // namespace platform
