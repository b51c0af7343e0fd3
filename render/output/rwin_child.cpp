/*
 * Supplies the basic operations on a child's bitmap data: row size, pixel release, header
 * conversion and the palette object. The row size fixes how the pixel buffer is laid out, so
 * reading and painting must both use it. Header loading and storing mirror each other byte for
 * byte.
 */
#include "render/output/rwin_child.h"

#include <vector>

#include "platform/draw/palettes.h"
#include "platform/endian.h"
#include "render/frame/rnd.h"

// Rounds each row up to 4 bytes. Width 10 gives 4 bytes at 1 bit, 8 at 4 bits, 12 at 8 bits and 32
// at 24 bits.
int rwin_bytes_per_row(int width, int bits_per_pixel) {
    switch (bits_per_pixel) {
        case 1: return (width + 31) / 32 * 4;
        case 4: return (width + 7) / 8 * 4;
        case 8: return (width + 3) / 4 * 4;
        case 24: return (3 * width + 3) / 4 * 4;
        default: return 0;
    }
}

void rwin_release_pixels(RenderChild& child) {
    if (child.pixels != nullptr) rnd_free(child.pixels);
    // Clearing the pointer makes a second call do nothing.
    child.pixels = nullptr;
}

// Needs room for 40 bytes. Writing at fixed offsets keeps the file layout independent of the
// struct's padding and the machine's byte order.
void rwin_store_bitmap_header(const RwinBitmapHeader& header, unsigned char* bytes) {
    platform::store_le32(bytes, header.size);
    platform::store_le32(bytes + 4, static_cast<std::uint32_t>(header.width));
    platform::store_le32(bytes + 8, static_cast<std::uint32_t>(header.height));
    platform::store_le16(bytes + 12, header.planes);
    platform::store_le16(bytes + 14, header.bit_count);
    platform::store_le32(bytes + 16, header.compression);
    platform::store_le32(bytes + 20, header.image_size);
    platform::store_le32(bytes + 24, static_cast<std::uint32_t>(header.x_pixels_per_metre));
    platform::store_le32(bytes + 28, static_cast<std::uint32_t>(header.y_pixels_per_metre));
    platform::store_le32(bytes + 32, header.colours_used);
    platform::store_le32(bytes + 36, header.colours_important);
}

RwinBitmapHeader rwin_load_bitmap_header(const unsigned char* bytes) {
    RwinBitmapHeader header;
    header.size = platform::load_le32(bytes);
    header.width = static_cast<std::int32_t>(platform::load_le32(bytes + 4));
    header.height = static_cast<std::int32_t>(platform::load_le32(bytes + 8));
    header.planes = platform::load_le16(bytes + 12);
    header.bit_count = platform::load_le16(bytes + 14);
    header.compression = platform::load_le32(bytes + 16);
    header.image_size = platform::load_le32(bytes + 20);
    header.x_pixels_per_metre = static_cast<std::int32_t>(platform::load_le32(bytes + 24));
    header.y_pixels_per_metre = static_cast<std::int32_t>(platform::load_le32(bytes + 28));
    header.colours_used = platform::load_le32(bytes + 32);
    header.colours_important = platform::load_le32(bytes + 36);
    return header;
}

platform::GdiObject rwin_palette_object(const RwinPalette& palette) {
    // Takes the first count entries, so count must not exceed 256.
    std::vector<platform::PaletteEntry> entries(palette.count);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const RwinPaletteEntry& entry = palette.entries[i];
        entries[i] = {entry.red, entry.green, entry.blue, entry.flags};
    }
    auto made = platform::create_palette(entries);
    return made.ok() ? made.value() : platform::GdiObject{};
}
