// The screen's colour information, from a screen context's device caps.
#include "drivers/common/gdi_screen_colors.h"

#include "drivers/common/gdi_result.h"
#include "platform/draw/device_caps.h"
#include "platform/draw/device_context.h"

namespace drivers {

// Reads three device caps from a screen context and derives depth, bits per primary and levels
// from them; without a context the struct's defaults of 24, 8 and 256 stand.
GdiScreenColors read_screen_colors() {
    GdiScreenColors colors;
    const auto screen = platform::get_dc(0);
    if (!screen.ok()) return colors;
    const platform::DeviceContext dc = screen.value();
    const int bits = value_or(platform::device_caps(dc, platform::device_cap::kBitsPerPixel), 24);
    const int raster = value_or(platform::device_caps(dc, platform::device_cap::kRasterCaps), 0);
    const int resolution =
        value_or(platform::device_caps(dc, platform::device_cap::kColorResolution), 0);
    platform::release_dc(0, dc);
    colors.depth = bits > 8 ? 24 : 8;
    // COLORRES counts all three primaries together: 18 on a palette device gives 6 bits each and
    // so 64 levels.
    colors.bits_per_primary =
        (raster & platform::kRcPalette) != 0 && resolution / 3 != 0 ? resolution / 3 : 8;
    colors.levels = 1 << colors.bits_per_primary;
    return colors;
}

}  // namespace drivers
