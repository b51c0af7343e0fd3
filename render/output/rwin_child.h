// The render window's child record: one rendered image or opened .bmp file, either a bitmap
// (rows bottom-up, padded to 4 bytes) or a recorded metafile.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/draw/gdi_types.h"
#include "platform/draw/metafile.h"
#include "platform/messages.h"

inline constexpr int kRwinMetafileChild = 1;
inline constexpr int kRwinBitmapChild = 2;
inline constexpr int kRwinNameSize = 20;  // at most 19 characters and the zero

// A logical palette: version, entry count and 256 (red, green, blue, flags) entries.
struct RwinPaletteEntry {
    std::uint8_t red = 0, green = 0, blue = 0, flags = 0;
};
struct RwinPalette {
    std::uint16_t version = 0;
    std::uint16_t count = 0;
    RwinPaletteEntry entries[256];
};

// The 40-byte bitmap header, its fields in file order.
struct RwinBitmapHeader {
    std::uint32_t size = 0;
    std::int32_t width = 0, height = 0;
    std::uint16_t planes = 0, bit_count = 0;
    std::uint32_t compression = 0, image_size = 0;
    std::int32_t x_pixels_per_metre = 0, y_pixels_per_metre = 0;
    std::uint32_t colours_used = 0, colours_important = 0;
};
inline constexpr std::size_t kRwinBitmapHeaderSize = 40;

// A metafile child's window origin and extent (32-bit signed).
struct RwinMetafileFrame {
    std::int32_t origin_x = 0, origin_y = 0, extent_x = 0, extent_y = 0;
};

// A brush of the render window device's cache, by colour index.
struct RwinBrushSlot {
    int colour_index = -1;
    platform::GdiObject brush{};
};
inline constexpr int kRwinBrushSlots = 20;

// What the frame keeps of a child: its windows (a bitmap child's view and scroll bars), the
// scrolling, its z-order rank (1 for the active child, 0 until first ranked) and the
// palette-changed count.
struct RwinChildWindows {
    platform::WindowHandle window = 0;
    platform::WindowHandle view = 0, horizontal_bar = 0, vertical_bar = 0;
    int scroll_x = 0, scroll_y = 0, range_x = 0, range_y = 0;
    int rank = 0;
    int palette_changes = 0;
};

struct RenderChild {
    RwinChildWindows windows;
    char name[kRwinNameSize] = {};
    int kind = 0;
    int instance = 0;  // 0: none
    // Bitmap: pixels; metafile: the extent.
    int width = 0, height = 0;
    int bytes_per_row = 0, bits_per_pixel = 0;
    unsigned char* pixels = nullptr;  // rnd_alloc storage, bytes_per_row x height
    long polygon_count = 0;           // metafile children, set by the render window device
    // A loaded .bmp: the header kind (40 or 12), the file's pixel offset, colour table bytes.
    int header_kind = 0;
    std::uint32_t pixel_offset = 0;
    int colour_table_bytes = 0;
    RwinPalette palette;
    // Palette images keep the indices 0, 1, 2 ... in the slots (palette-relative drawing).
    RwinBitmapHeader header;
    std::uint16_t colour_slots[256] = {};

    // ---- Metafile children (rwin_metafile.h) ----
    platform::Metafile metafile{};
    RwinMetafileFrame frame;                // the metafile's window origin and extent
    platform::GdiObject palette_object{};   // none without "UsePal" (and for 24-bit bitmaps)
    // While the image is recorded: the metafile context, the polygons' bounding box and the
    // brush cache.
    platform::DeviceContext record_dc{};
    int box_left = 0, box_bottom = 0, box_right = 0, box_top = 0;
    RwinBrushSlot brushes[kRwinBrushSlots];
    platform::GdiObject selected_brush{};
    // The replay: flags, progress, the off-screen copy of the picture.
    bool replaying = false, replay_pending = false;
    long records_total = 0, records_played = 0;
    std::uint32_t progress_time = 0;  // milliseconds of the last caption renewal
    platform::DeviceContext replay_dc{};  // while a replay draws straight into the window
    platform::GdiObject backing{};
    bool backing_complete = false, backing_to_make = false;
};

// Bytes of one row by bits per pixel: 0 for depths other than 1, 4, 8 and 24.
int rwin_bytes_per_row(int width, int bits_per_pixel);
// Frees the pixel buffer.
void rwin_release_pixels(RenderChild& child);

// A palette object of the logical palette's entries; none when it cannot be made.
platform::GdiObject rwin_palette_object(const RwinPalette& palette);

// The header's 40 bytes, field by field.
void rwin_store_bitmap_header(const RwinBitmapHeader& header, unsigned char* bytes);
RwinBitmapHeader rwin_load_bitmap_header(const unsigned char* bytes);
