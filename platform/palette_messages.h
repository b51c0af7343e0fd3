// The palette messages (WM_QUERYNEWPALETTE, WM_PALETTECHANGED). A window that is about to take
// the foreground is asked with kQueryNewPalette to realise its palette in the foreground (it
// answers 1 when it did); after a foreground realisation changed the system palette, the
// other top-level windows get kPaletteChanged, wparam the window that realised it, so they can
// realise theirs in the background and update their colours. This platform realises palettes
// only when asked (draw/palettes.h) and sends neither message by itself: the program that
// activates a window or changes the system palette sends them.
#pragma once

#include <cstdint>

namespace platform::message {
inline constexpr std::uint32_t kQueryNewPalette = 0x030F;  // WM_QUERYNEWPALETTE
inline constexpr std::uint32_t kPaletteChanged = 0x0311;   // WM_PALETTECHANGED: wparam the window
}  // namespace platform::message
