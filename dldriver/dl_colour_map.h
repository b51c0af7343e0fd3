// The graphics object's colour map: from the driver's colour numbers (-18..-1 special, 0..255
// the host's) to indexes of the device palette.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "graphics/zt.h"
#include "platform/draw/gdi_types.h"

using DL_Colour_Map = std::array<std::int32_t, 274>;

// Fills `map` from the host palette's entries: an entry with the explicit-index flag names its
// index in its low byte, any other goes to the closest colour of `palette`; entries the host
// palette leaves out, and a colour nothing matches, map to 2. The special colours follow from
// host colours 0, 1, 5, 7, 8 and 9, except -1, which is index 0 itself.
void DL_Fill_Colour_Map(std::span<const platform::PaletteEntry> host, const ZT_Palette& palette,
                        DL_Colour_Map& map);
