// A stand-in for WinG, which tests load through set_optional_module: its five entry points over
// the drawing services of the program that loads it (whose exported symbols it uses). Built a
// second time with WING_STAND_IN_INCOMPLETE, which leaves WinGBitBlt out.
#include "platform/draw/bitmaps.h"
#include "platform/draw/device_context.h"
#include "platform/draw/display_settings.h"

using namespace platform;

extern "C" {

DeviceContext WinGCreateDC() {
    auto dc = create_compatible_dc(DeviceContext{});
    return dc ? dc.value() : DeviceContext{};
}

int WinGRecommendDIBFormat(BitmapInfo* info) {
    info->width = 1;
    info->height = -1;
    info->bit_count = 8;
    return 1;
}

// WinG's bitmaps are DIB sections of its own, so they exist where the display refuses DIB
// sections to everyone else.
GdiObject WinGCreateBitmap(DeviceContext dc, const BitmapInfo* info, void** bits) {
    const DisplaySettings settings = display_settings();
    DisplaySettings with_sections = settings;
    with_sections.dib_sections = true;
    set_display_settings(with_sections);
    auto dib = create_dib_section(dc, *info, ColorUse::kRgbColors);
    set_display_settings(settings);
    if (!dib) return GdiObject{};
    *bits = dib.value().bits;
    return dib.value().bitmap;
}

std::uint32_t WinGSetDIBColorTable(DeviceContext dc, std::uint32_t first, std::uint32_t count,
                                   const RgbQuad* colors) {
    auto set = set_dib_color_table(dc, first, std::span(colors, count));
    return set ? set.value() : 0;
}

#ifndef WING_STAND_IN_INCOMPLETE
int WinGBitBlt(DeviceContext dest, int x, int y, int width, int height, DeviceContext source,
               int source_x, int source_y) {
    return bit_blt(dest, {x, y}, {width, height}, source, {source_x, source_y},
                   raster_op::kSourceCopy) == Win32Error::kSuccess;
}
#endif

}  // extern "C"
