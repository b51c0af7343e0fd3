// The host's standard 256-colour palette, the one it hands to display drivers:
//   0 black, 1 red, 2 yellow, 3 green, 4 cyan, 5 blue, 6 magenta, 7 white, 8 dark grey,
//   9 light grey; 10-249 a 6 x 8 x 5 colour cube (red slowest, blue fastest); 250-255 greys
//   from dark to light.
#pragma once

#include <array>

#include "platform/draw/gdi_types.h"

namespace quillhost {

std::array<platform::PaletteEntry, 256> host_palette_entries();

}  // namespace quillhost
