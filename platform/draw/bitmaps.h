// Bitmaps, DIB sections and transfers (CreateCompatibleBitmap, CreateDIBSection,
// SetDIBColorTable, GetObject of a bitmap, BitBlt, PatBlt, SetDIBitsToDevice, StretchDIBits,
// GetDIBits).
//
// A DIB is described by a BitmapInfo: width, height (positive: rows stored bottom-up, the last
// image row first; negative: top-down), 8, 24 or 32 bits a pixel, rows of dib_row_bytes. An 8-bit
// DIB's pixel values index its colour table: RGB colours (DIB_RGB_COLORS) or 16-bit indices into
// the logical palette selected in the context (DIB_PAL_COLORS). A 24-bit pixel is blue, green,
// red; a 32-bit pixel blue, green, red, unused.
//
// Colour rules of a transfer, per pixel: the source colour is found (through its colour table,
// the palette or the system palette), then written as the destination's nearest colour:
//   true-colour destination   the RGB colour
//   8-bit destination         the index whose colour it is, where the source index already
//                             holds it (an identity palette copies indices unchanged); else the
//                             nearest colour of the destination's colour table or system palette
//                             (squared distance, first of equals)
// DIB_PAL_COLORS onto an 8-bit device surface goes straight to the system index the palette
// entry was realised to.
//
// Transfers clip to the destination's surface and clip region; parts of the source outside it
// are not read. Source and destination may be one surface (the copy behaves as if read first).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/draw/gdi_types.h"
#include "platform/error.h"

namespace platform {

enum class ColorUse : std::uint32_t {
    kRgbColors = 0,  // DIB_RGB_COLORS
    kPalColors = 1,  // DIB_PAL_COLORS
};

// BITMAPINFO: the header fields used and the colour table of an 8-bit DIB.
struct BitmapInfo {
    std::int32_t width = 0;
    std::int32_t height = 0;  // negative: top-down
    std::uint16_t bit_count = 8;
    std::vector<RgbQuad> colors;         // kRgbColors: up to 256 colours
    std::vector<std::uint16_t> indices;  // kPalColors: up to 256 logical palette indices
};

// Bytes of one DIB row (width x bits, rounded up to 4 bytes).
std::size_t dib_row_size(std::int32_t width, std::uint16_t bit_count);

// CreateCompatibleBitmap: a bitmap of the display's depth (8 bits on a palette display, else
// true colour), all black. kInvalidParameter for a width or height outside 1 .. 16384.
Result<GdiObject> create_compatible_bitmap(DeviceContext dc, std::int32_t width,
                                           std::int32_t height);

// CreateDIBSection: an 8- or 32-bit DIB whose pixels the caller writes through `bits`, valid
// until the bitmap is deleted. An 8-bit section's colour table comes from `info`: its colours,
// or with kPalColors its indices looked up in the palette selected in `dc`. kNotSupported when
// the display offers no DIB sections (display_settings.h); kInvalidParameter for another depth
// or a size outside 1 .. 16384.
struct DibSection {
    GdiObject bitmap{};
    std::uint8_t* bits = nullptr;  // the first stored row (the bottom row when bottom-up)
};
Result<DibSection> create_dib_section(DeviceContext dc, const BitmapInfo& info, ColorUse use);

// SetDIBColorTable: sets `colors` from entry `first` of the colour table of the 8-bit DIB section
// selected in the memory context; returns the number of entries set (0 for anything else).
Result<std::uint32_t> set_dib_color_table(DeviceContext dc, std::uint32_t first,
                                          std::span<const RgbQuad> colors);

// GetObject of a bitmap (BITMAP).
struct BitmapDescription {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t row_bytes = 0;
    std::uint16_t bits_per_pixel = 0;
    std::uint8_t* bits = nullptr;  // a DIB section's pixels, else null
};
Result<BitmapDescription> bitmap_description(GdiObject bitmap);

// Raster operations of a block transfer (dwRop), with the original's codes.
namespace raster_op {
inline constexpr std::uint32_t kSourceCopy = 0x00CC0020;         // SRCCOPY    D = S
inline constexpr std::uint32_t kSourcePaint = 0x00EE0086;        // SRCPAINT   D = S | D
inline constexpr std::uint32_t kSourceAnd = 0x008800C6;          // SRCAND     D = S & D
inline constexpr std::uint32_t kSourceInvert = 0x00660046;       // SRCINVERT  D = S ^ D
inline constexpr std::uint32_t kNotSourceCopy = 0x00330008;      // NOTSRCCOPY D = ~S
inline constexpr std::uint32_t kPatternCopy = 0x00F00021;        // PATCOPY    D = brush
inline constexpr std::uint32_t kPatternInvert = 0x005A0049;      // PATINVERT  D = brush ^ D
inline constexpr std::uint32_t kDestinationInvert = 0x00550009;  // DSTINVERT  D = ~D
inline constexpr std::uint32_t kBlackness = 0x00000042;          // BLACKNESS  D = black
inline constexpr std::uint32_t kWhiteness = 0x00FF0062;          // WHITENESS  D = white
}  // namespace raster_op
// The bitwise operations work on pixel values: indices on 8-bit surfaces, RGB on true colour.
// Black and white are the nearest colours to (0, 0, 0) and (255, 255, 255).

// BitBlt of the w x h block at `source` in `source_dc` to `dest` in `dest_dc`. The pattern and
// destination-only operations (PATCOPY, PATINVERT, DSTINVERT, BLACKNESS, WHITENESS) take no
// source (`source_dc` may be none). kInvalidParameter for another operation.
Win32Error bit_blt(DeviceContext dest_dc, Point dest, Size size, DeviceContext source_dc,
                   Point source, std::uint32_t operation);

// PatBlt: bit_blt with a pattern or destination-only operation.
Win32Error pat_blt(DeviceContext dc, Rect area, std::uint32_t operation);

// SetDIBitsToDevice: copies the w x h block whose top-left pixel is `source` (rows counted from
// the top of the image, whatever the DIB's row order) of the DIB in `bits` to `dest`.
// kInvalidParameter when `bits` holds fewer bytes than the DIB's rows or the depth is not 8, 24
// or 32. Returns the number of rows copied.
Result<std::int32_t> set_dib_bits_to_device(DeviceContext dc, Point dest, Size size, Point source,
                                            const BitmapInfo& info,
                                            std::span<const std::uint8_t> bits, ColorUse use);

// StretchDIBits: as set_dib_bits_to_device, scaling the source block onto the destination block
// by nearest pixel (destination pixel i of a row shows source pixel i * source width / dest
// width), combined with the destination by SRCCOPY, SRCPAINT, SRCAND, SRCINVERT or NOTSRCCOPY.
// A destination or source size of 0 or less copies nothing.
Result<std::int32_t> stretch_dib_bits(DeviceContext dc, Rect dest, Rect source,
                                      const BitmapInfo& info, std::span<const std::uint8_t> bits,
                                      ColorUse use, std::uint32_t operation);

// GetDIBits: reads rows of `bitmap` (selected in a context or not) as a DIB described by `info`
// (width, height sign, bit_count 8, 24 or 32). The stored rows `first_row` .. first_row + rows - 1
// are read: stored row 0 is the bitmap's bottom row for a bottom-up `info`, its top row for a
// top-down one. For 8 bits `info` receives the colour table: with kRgbColors the bitmap's colours,
// with kPalColors the indices 0..255 of the palette selected in `dc`, each pixel then the logical
// entry realised to the pixel's system index (else the palette's nearest colour). Columns past the
// bitmap's width and rows outside it read as 0. Returns the rows read. With `bits` empty only the
// header is filled in: the bitmap's width, height (bottom-up) and depth (8 or 32), and 0 is
// returned. kInvalidParameter when `bits` is too small for the rows or the depth is not 8, 24
// or 32.
Result<std::int32_t> get_dib_bits(DeviceContext dc, GdiObject bitmap, std::int32_t first_row,
                                  std::int32_t rows, BitmapInfo& info, std::span<std::uint8_t> bits,
                                  ColorUse use);

}  // namespace platform
