// The colour map of the graphics object.
#include "dldriver/dl_colour_map.h"

#include <algorithm>

namespace {

// The host colour each special colour -2..-18 takes its index from.
constexpr int kSpecialSources[17] = {0, 5, 7, 8, 7, 1, 8, 7, 5, 8, 7, 5, 8, 9, 0, 8, 8};

constexpr int kUnmappedIndex = 2;
constexpr int kHostBase = 18;  // map position of host colour 0

}  // namespace

void DL_Fill_Colour_Map(std::span<const platform::PaletteEntry> host, const ZT_Palette& palette,
                        DL_Colour_Map& map) {
    map.fill(kUnmappedIndex);
    const std::size_t count = std::min<std::size_t>(host.size(), 256);
    for (std::size_t i = 0; i < count; ++i) {
        const platform::PaletteEntry& entry = host[i];
        int index = entry.red;
        if ((entry.flags & platform::palette_flag::kExplicit) == 0) {
            index = palette.closest_match(ZT_RGB32(entry.red, entry.green, entry.blue, 255));
            if (index < 0) index = kUnmappedIndex;
        }
        map[kHostBase + i] = index;
    }
    map[kHostBase - 1] = 0;  // colour -1
    for (int special = 2; special <= 18; ++special) {
        map[kHostBase - special] = map[kHostBase + kSpecialSources[special - 2]];
    }
}
