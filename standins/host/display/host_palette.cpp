// The host's standard palette.
#include "standins/host/display/host_palette.h"

#include <cstdint>

namespace quillhost {
namespace {

// Fills the table in three runs that share one running index: ten fixed colours, the cube, then
// the greys, so a change in the length of one run shifts all that follow. level spreads the steps
// of a cube axis over 0 to 255, cutting fractions off: step 1 of 8 gives 255 / 7 = 36.
std::uint8_t level(int step, int steps) {
    return static_cast<std::uint8_t>(step * 255 / (steps - 1));
}

}  // namespace

std::array<platform::PaletteEntry, 256> host_palette_entries() {
    std::array<platform::PaletteEntry, 256> entries{};
    constexpr platform::PaletteEntry kFirstTen[10] = {
        {0, 0, 0, 0},       {255, 0, 0, 0},    {255, 255, 0, 0}, {0, 255, 0, 0},
        {0, 255, 255, 0},   {0, 0, 255, 0},    {255, 0, 255, 0}, {255, 255, 255, 0},
        {128, 128, 128, 0}, {192, 192, 192, 0}};
    for (int i = 0; i < 10; ++i) entries[i] = kFirstTen[i];
    int index = 10;
    for (int red = 0; red < 6; ++red) {
        for (int green = 0; green < 8; ++green) {
            for (int blue = 0; blue < 5; ++blue) {
                entries[index++] = {level(red, 6), level(green, 8), level(blue, 5), 0};
            }
        }
    }
    // The cube ends at 10 + 6 * 8 * 5 = 250, which leaves six greys, from 51 up to 51 + 5 * 34 =
    // 221.
    for (int grey = 0; index < 256; ++grey) {
        const auto value = static_cast<std::uint8_t>(51 + grey * 34);
        entries[index++] = {value, value, value, 0};
    }
    return entries;
}

}  // namespace quillhost
