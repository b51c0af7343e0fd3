// The maths of printing a render window child: the brightening curve and colour conversions,
// the print dialog's preview, its handles and scroll bars, and the tiles of the pages.
#pragma once

#include <cstdint>

#include "render/output/rwin_child.h"
#include "render/output/rwin_maths.h"

// ---- Brightening -----------------------------------------------------------------------------

// Builds the table: entry i = 255 x log10(1 + i x 9/255) rounded up, within 0..255.
void rwin_gamma_init();
int rwin_gamma_entry(int value);
// Packed HSV: value x 255 in bits 24-31, saturation x 255 in 16-23, hue in degrees (signed 16
// bits, -1 undefined) in 0-15; colours as 0x00bbggrr.
std::uint32_t rwin_rgb_to_hsv(std::uint32_t colour);
std::uint32_t rwin_hsv_to_rgb(std::uint32_t hsv);
// Brightens a colour value in place: kinds 0 and 2 (red-green-blue, palette-relative) by their
// HSV value; kind 1 (a palette index) brightens that entry of `palette` (flags 0).
void rwin_brighten_colour(std::uint32_t* colour, RwinPalette& palette);
// The 256 entries of `palette`, each brightened (version 0x300, 256 entries).
RwinPalette rwin_brighten_palette(const RwinPalette& palette);

// ---- The print dialog ---------------------------------------------------------------------

struct RwinBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const RwinBox&) const = default;
};

// The largest number of columns (rows) a page side allows: 32767 / side.
int rwin_print_tiles_limit(int page_side);
// The page area of `columns` x `rows` pages fitted into the preview's A x B keeping the
// surface's proportions.
void rwin_preview_fit(int columns, int rows, int page_width, int page_height, int area_width,
                      int area_height, int& width, int& height);
// The largest rectangle at (0, 0) of the image's proportions inside the page area.
RwinBox rwin_preview_image(int area_width, int area_height, int image_width, int image_height);

// Dragging handle 0..7 (from the top-left corner clockwise) or 8 (the image) to (x, y) in a
// page area of `width` x `height`; corner handles keep the proportion aw : ah, edge handles
// make the new rectangle's proportion the kept one. `grip_x`, `grip_y`: where the image was
// taken, within it.
struct RwinDrag {
    RwinBox box;
    int aspect_width = 1, aspect_height = 1;
};
void rwin_drag(RwinDrag& drag, int handle, int x, int y, int width, int height, int grip_x = 0,
               int grip_y = 0);

// The columns and rows scroll bars: lines by 1, pages to multiples of 10, the thumb.
int rwin_print_scroll(int position, int low, int high, int code, int thumb);

// The image rectangle on the printing surface from its place in the page area P x Q.
RwinBox rwin_surface_rect(const RwinBox& preview, int columns, int rows, int page_width,
                          int page_height, int area_width, int area_height);

// ---- Pages -----------------------------------------------------------------------------------

// What tile (column, row) prints of the image rectangle `image` (on the surface) of an image
// of `image_width` x `image_height`: the source part in image units and the destination on
// the page; false when the tile shows nothing of it.
struct RwinTile {
    int source_x = 0, source_y = 0, source_width = 0, source_height = 0;
    RwinBox destination;
};
bool rwin_print_tile(int column, int row, int page_width, int page_height, const RwinBox& image,
                     int image_width, int image_height, RwinTile& tile);
