// Internal to the drawing services: a surface, the pixels a device context draws on (the
// screen, a window's client area, a bitmap or a DIB section).
//
// A surface is 8 bits a pixel (a palette index) or 32 bits a pixel (bytes blue, green, red, 0).
// Pixel values are the index, or 0x00RRGGBB. An 8-bit surface reads its indices through its own
// colour table (a DIB section) or, without one, through the system palette (the screen, windows
// and bitmaps compatible with them).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/draw/gdi_types.h"

namespace platform::detail {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

using ColorTable = std::array<Rgb, 256>;

class Surface {
  public:
    // Owns its pixels, all 0; bits is 8 or 32.
    Surface(int width, int height, int bits);
    // Over memory owned by the caller (a DIB section): `top_row` is the first byte of row 0 (the
    // top row) and `stride` the signed distance between rows.
    Surface(int width, int height, int bits, std::uint8_t* top_row, std::ptrdiff_t stride);

    int width() const { return width_; }
    int height() const { return height_; }
    int bits() const { return bits_; }
    Rect bounds() const { return {0, 0, width_, height_}; }

    std::uint8_t* row(int y) { return top_row_ + y * stride_; }
    const std::uint8_t* row(int y) const { return top_row_ + y * stride_; }

    // Pixel values as described above; (x, y) must lie on the surface.
    std::uint32_t pixel(int x, int y) const;
    void set_pixel(int x, int y, std::uint32_t value);

    // The surface's own colour table (8-bit DIB sections); none reads through the system palette.
    std::optional<ColorTable>& color_table() { return color_table_; }
    const std::optional<ColorTable>& color_table() const { return color_table_; }

    // The system palette as it was when the pixels were last drawn or updated against it (an
    // 8-bit device surface), for UpdateColors; none until a foreground realisation on it.
    std::optional<ColorTable>& shown_palette() { return shown_palette_; }

  private:
    int width_;
    int height_;
    int bits_;
    std::vector<std::uint8_t> owned_;
    std::uint8_t* top_row_;
    std::ptrdiff_t stride_;
    std::optional<ColorTable> color_table_;
    std::optional<ColorTable> shown_palette_;
};

// Bytes of one row of a DIB of `width` pixels at `bits` a pixel, rounded up to 4 bytes.
inline std::size_t dib_row_bytes(int width, int bits) {
    return ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
}

}  // namespace platform::detail
