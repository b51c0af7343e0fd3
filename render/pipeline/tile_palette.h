// The palette entries of the dialogs' image tiles. The dialogs' palette routines (query, colour
// table fill, handle) are the render dialogs'; until the library's shared services build them,
// placeholders find no settable palette (tile_palette_placeholders.cpp).
#pragma once

int tilepal_query(int* count, int* first_entry);  // 1 when the display lets the dialogs set entries
void tilepal_fill_table();
int tilepal_handle();

// Reserves `count` entries for an image tile: queries the display's free entries, clears the
// caller's flag word, fills the dialog colour table from the device palette, fetches the palette
// handle, hands back the caller's next-entry counter in `entry` and advances it by `count`: 1.
int tilepal_reserve(int* flags, int* next_entry, int count, int* entry);
