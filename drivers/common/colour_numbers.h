// The colour numbers of packets as the GDI drivers draw them.
//
//   0 .. 255    palette indices, drawn as PALETTEINDEX values
//   -1          the exclusive-or colour (display state's xor_color)
//   -18 .. -2   the special colours: palette indices from one fixed table
//   any other   colour 1
//
//   -2 -> 0   -3 -> 5   -4 -> 7   -5 -> 8   -6 -> 7   -7 -> 1   -8 -> 8   -9 -> 7   -10 -> 5
//   -11 -> 8  -12 -> 7  -13 -> 5  -14 -> 8  -15 -> 9  -16 -> 0  -17 -> 8  -18 -> 8
#pragma once

#include <array>
#include <cstdint>

namespace drivers {

inline constexpr int kXorColour = -1;

// Indexed by -2 - colour number: entry 0 is colour -2, entry 16 colour -18.
inline constexpr std::array<std::int16_t, 17> kSpecialColours = {0, 5, 7, 8, 7, 1, 8, 7, 5,
                                                                 8, 7, 5, 8, 9, 0, 8, 8};

// The palette index (or kXorColour) that colour number `colour` draws in.
constexpr int resolve_colour(int colour) {
    if (colour == kXorColour || (colour >= 0 && colour <= 255)) return colour;
    if (colour >= -18 && colour <= -2)
        return kSpecialColours[static_cast<std::size_t>(-2 - colour)];
    return 1;
}

static_assert(resolve_colour(300) == 1 && resolve_colour(-3) == 5 && resolve_colour(-19) == 1);

}  // namespace drivers
