// The part of the driver's graphics object that its display lists draw with: the renderer the
// lists draw into, the background and erase renditions they copy, and the colour map from the
// driver's colour numbers to palette indexes. The graphics object fills these.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "graphics/zt.h"

class DL_Graphics {
  public:
    // Colour numbers -18..-1 are the special colours, 0..255 the host's colours.
    static constexpr int kFirstColour = -18;
    static constexpr int kColours = 274;

    virtual ~DL_Graphics() = default;

    int palette_index(int colour) const { return colour_map[colour - kFirstColour]; }

    ZT_Renderer* target = nullptr;  // the renderer the lists draw into (device or frame buffer)
    std::optional<ZT_Rendition> background;           // drawing rendition of lists 0 to 4
    std::optional<ZT_Rendition> erase;                // exclusive-or rendition of lists 5 to 7
    std::array<std::int32_t, kColours> colour_map{};  // palette index per colour + 18
};
