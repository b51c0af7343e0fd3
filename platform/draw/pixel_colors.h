// Internal to the drawing services: between colour references, colours and the pixel values of a
// surface (rules in bitmaps.h and pens_brushes.h).
#pragma once

#include <cstdint>

#include "platform/draw/gdi_table.h"

namespace platform::detail {

inline std::uint32_t pack_rgb(Rgb color) {
    return (color.red << 16) | (color.green << 8) | color.blue;
}

// The bits a pixel value of the surface uses (0xFF or 0xFFFFFF).
inline std::uint32_t value_mask(const Surface& surface) {
    return surface.bits() == 8 ? 0xFFu : 0xFFFFFFu;
}

// The colour a pixel value of the surface shows.
Rgb value_color(const GdiState& state, const Surface& surface, std::uint32_t value);

// The pixel value of the surface nearest to `color`: the colour itself on true colour, else the
// first index of the least squared distance in its colour table or the system palette.
std::uint32_t nearest_value(const GdiState& state, const Surface& surface, Rgb color);

// The system index nearest to `color`.
std::uint8_t nearest_system_index(const GdiState& state, Rgb color);

// The logical palette entry nearest to `color`.
std::uint8_t nearest_entry(const GdiState& state, const PaletteData& palette, Rgb color);

// The colour of a logical palette entry (a PC_EXPLICIT entry shows its system entry).
Rgb entry_color(const GdiState& state, const PaletteEntry& entry);

// The system index that entry `index` of `palette` stands for on an 8-bit device surface.
std::uint8_t entry_system_index(const GdiState& state, const PaletteData& palette, int index);

// The pixel value `color` paints with in `dc` (rules in pens_brushes.h).
std::uint32_t color_value(GdiState& state, const DcData& dc, ColorRef color);

}  // namespace platform::detail
