// The palette entries of the dialogs' image tiles, over the dialogs' palette routines (rdlg.h).
#pragma once

#include <cstdint>

// Reserves `count` entries for an image tile: queries the display's free entries, clears the
// caller's flag word, fills the dialog colour table from the device palette, holds the display's
// palette in `handle` (given back with tilepal_release), hands back the caller's next-entry
// counter in `entry` and advances it by `count`: 1.
int tilepal_reserve(int* flags, int* next_entry, int count, int* entry, std::int32_t* handle);
