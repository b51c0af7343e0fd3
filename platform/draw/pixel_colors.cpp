// Colour references, colours and pixel values.
#include "platform/draw/pixel_colors.h"

#include <limits>

namespace platform::detail {
namespace {

Rgb system_color(const GdiState& state, int index) {
    const PaletteEntry& entry = state.system_palette[index];
    return {entry.red, entry.green, entry.blue};
}

// Squared distance is enough for comparing and needs no root. With 8-bit channels the largest
// value is 3 * 255 * 255 = 195075, which fits an int easily.
int distance(Rgb a, Rgb b) {
    const int red = a.red - b.red;
    const int green = a.green - b.green;
    const int blue = a.blue - b.blue;
    return red * red + green * green + blue * blue;
}

// Linear search shared by the palette and colour table lookups. The strict comparison keeps the
// lowest index among equally near colours, and an exact match ends the loop early. With a count of
// 0 it answers 0 without calling color_of.
template <class ColorOf>
int nearest_index(int count, Rgb color, ColorOf color_of) {
    int best = 0;
    int best_distance = std::numeric_limits<int>::max();
    for (int index = 0; index < count && best_distance != 0; ++index) {
        const int d = distance(color_of(index), color);
        if (d < best_distance) {
            best = index;
            best_distance = d;
        }
    }
    return best;
}

Rgb rgb_of(ColorRef color) {
    return {red_of(color), green_of(color), blue_of(color)};
}

}  // namespace

Rgb value_color(const GdiState& state, const Surface& surface, std::uint32_t value) {
    if (surface.bits() != 8) {
        // The casts drop all but the low 8 bits, so 0x102030 gives red 0x10, green 0x20 and blue
        // 0x30.
        return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                static_cast<std::uint8_t>(value)};
    }
    // The mask keeps the index within the 256 entries whatever the higher bits hold.
    if (surface.color_table()) return (*surface.color_table())[value & 0xFF];
    return system_color(state, value & 0xFF);
}

std::uint32_t nearest_value(const GdiState& state, const Surface& surface, Rgb color) {
    if (surface.bits() != 8) return pack_rgb(color);
    if (surface.color_table()) {
        const ColorTable& table = *surface.color_table();
        return nearest_index(256, color, [&](int i) { return table[i]; });
    }
    return nearest_system_index(state, color);
}

std::uint8_t nearest_system_index(const GdiState& state, Rgb color) {
    return static_cast<std::uint8_t>(
        nearest_index(256, color, [&](int i) { return system_color(state, i); }));
}

std::uint8_t nearest_entry(const GdiState& state, const PaletteData& palette, Rgb color) {
    return static_cast<std::uint8_t>(
        nearest_index(static_cast<int>(palette.entries.size()), color,
                      [&](int i) { return entry_color(state, palette.entries[i]); }));
}

Rgb entry_color(const GdiState& state, const PaletteEntry& entry) {
    // An explicit entry holds a system index in its red field, not a colour, so it must be looked
    // up before its channels are used.
    if (entry.flags & palette_flag::kExplicit) return system_color(state, entry.red);
    return {entry.red, entry.green, entry.blue};
}

// The order matters: an explicit entry names its system index itself, and a realised palette has
// its mapping stored. Otherwise the nearest system colour is searched for anew at each call, so
// the answer follows the system palette as it stands.
std::uint8_t entry_system_index(const GdiState& state, const PaletteData& palette, int index) {
    const PaletteEntry& entry = palette.entries[index];
    if (entry.flags & palette_flag::kExplicit) return entry.red;
    if (palette.realised) return palette.system_index[index];
    return nearest_system_index(state, entry_color(state, entry));
}

// First settles which logical entry, if any, the colour stands for, then turns that entry or the
// plain colour into a pixel value.
std::uint32_t color_value(GdiState& state, const DcData& dc, ColorRef color) {
    const Surface& surface = *dc.surface;
    const PaletteData& palette = selected_palette(state, dc);
    int entry = -1;  // the logical entry the colour names
    if (is_palette_index(color)) {
        // The low 16 bits are the entry number; with 256 entries, number 300 falls back to entry
        // 0.
        entry = (color & 0xFFFF) < palette.entries.size() ? static_cast<int>(color & 0xFFFF) : 0;
    } else if (surface.bits() == 8 && !surface.color_table()) {
        // Going through the logical palette first confines the result to colours the context has
        // selected, even if the system palette holds a nearer one.
        entry = nearest_entry(state, palette, rgb_of(color));
    }
    // Reached by a plain RGB colour on true colour or on an 8-bit surface with its own colour
    // table; the logical palette plays no part there.
    if (entry < 0) return nearest_value(state, surface, rgb_of(color));
    if (surface.bits() == 8 && !surface.color_table()) {
        return entry_system_index(state, palette, entry);
    }
    return nearest_value(state, surface, entry_color(state, palette.entries[entry]));
}

}  // namespace platform::detail
