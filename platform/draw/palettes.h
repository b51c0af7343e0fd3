// Logical palettes and the system palette (CreatePalette, SelectPalette, RealizePalette,
// UnrealizeObject, GetPaletteEntries, SetPaletteEntries, GetSystemPaletteEntries,
// GetSystemPaletteUse, SetSystemPaletteUse).
//
// The system palette is the 256 colours an 8-bit display shows. With SYSPAL_STATIC (the start)
// entries 0-9 and 246-255 hold the 20 static colours and 10-245 are free for palettes; with
// SYSPAL_NOSTATIC only 0 (black) and 255 (white) are fixed and 1-254 are free.
//
// Realising the palette selected in a context on an 8-bit screen, window or compatible bitmap
// maps each logical entry to a system index:
//   in the foreground, the free entries are taken over afresh and the logical entries, in
//   order, go to
//     PC_EXPLICIT              the system index in the entry's low word
//     PC_RESERVED, PC_NOCOLLAPSE  the next free system entry, which takes the colour
//     flags 0                  a fixed entry or one set by this realisation with the same colour,
//                              else the next free entry
//   and when no free entry is left, to the nearest colour; in the background (selected with
//   `background` true) every entry goes to the nearest system colour, nothing changes.
// So a palette of the 20 static colours as explicit entries at 0-9 and 246-255 and 236 others
// at 10-245 is an identity palette: entry i is system index i. Realising on a true-colour
// surface or an 8-bit DIB section changes nothing (0 entries); PALETTEINDEX there is the entry's
// colour. DEFAULT_PALETTE holds the 20 static colours in order.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/draw/gdi_types.h"
#include "platform/error.h"

namespace platform {

// CreatePalette of a LOGPALETTE (version 0x300) with these entries. kInvalidParameter for none
// or more than 256.
Result<GdiObject> create_palette(std::span<const PaletteEntry> entries);

// SelectPalette: returns the palette it displaces.
Result<GdiObject> select_palette(DeviceContext dc, GdiObject palette, bool background);

// RealizePalette: the number of system entries it set.
Result<std::uint32_t> realize_palette(DeviceContext dc);

// UnrealizeObject of a palette: the next realisation maps it afresh.
Win32Error unrealize_object(GdiObject palette);

// UpdateColors: on an 8-bit window or screen surface, each pixel takes the system index nearest
// to the colour it showed under the system palette of the last foreground realisation on that
// surface (or of the last update), so pixels drawn before another window took the system
// palette show about their colours again. Elsewhere it changes nothing.
Win32Error update_colors(DeviceContext dc);

// GetPaletteEntries: up to `count` entries from `first` (fewer at the end).
Result<std::vector<PaletteEntry>> palette_entries(GdiObject palette, std::uint32_t first,
                                                  std::uint32_t count);

// SetPaletteEntries: replaces entries from `first`; returns how many (fewer at the end). The
// system palette shows new colours only when the palette is realised again.
Result<std::uint32_t> set_palette_entries(GdiObject palette, std::uint32_t first,
                                          std::span<const PaletteEntry> entries);

// GetSystemPaletteEntries: up to `count` entries of the system palette from `first`.
Result<std::vector<PaletteEntry>> system_palette_entries(DeviceContext dc, std::uint32_t first,
                                                         std::uint32_t count);

enum class SystemPaletteUse : int {
    kError = 0,     // SYSPAL_ERROR
    kStatic = 1,    // SYSPAL_STATIC
    kNoStatic = 2,  // SYSPAL_NOSTATIC
};

// GetSystemPaletteUse and SetSystemPaletteUse (which returns the previous use). Going back to
// kStatic puts the static colours back.
Result<SystemPaletteUse> system_palette_use(DeviceContext dc);
Result<SystemPaletteUse> set_system_palette_use(DeviceContext dc, SystemPaletteUse use);

}  // namespace platform
