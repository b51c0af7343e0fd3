// Surfaces: pixel storage and access.
#include "platform/draw/surface.h"

namespace platform::detail {

// Gives the drawing code one view of pixels, whether they sit in the surface's own buffer or in
// the caller's memory. Both constructors reduce to a top-row pointer and a signed stride, which
// pixel() and set_pixel() reach through row().
Surface::Surface(int width, int height, int bits)
    : width_(width),
      height_(height),
      bits_(bits),
      owned_(dib_row_bytes(width, bits) * height),
      top_row_(owned_.data()),
      stride_(static_cast<std::ptrdiff_t>(dib_row_bytes(width, bits))) {}

Surface::Surface(int width, int height, int bits, std::uint8_t* top_row, std::ptrdiff_t stride)
    : width_(width), height_(height), bits_(bits), top_row_(top_row), stride_(stride) {}

std::uint32_t Surface::pixel(int x, int y) const {
    const std::uint8_t* p = row(y);
    if (bits_ == 8) return p[x];
    p += x * 4;
    return p[0] | (p[1] << 8) | (p[2] << 16);
}

void Surface::set_pixel(int x, int y, std::uint32_t value) {
    std::uint8_t* p = row(y);
    if (bits_ == 8) {
        p[x] = static_cast<std::uint8_t>(value);
        return;
    }
    // Low byte first: 0x00112233 is stored as 33, 22, 11, 00.
    p += x * 4;
    p[0] = value & 0xFF;
    p[1] = (value >> 8) & 0xFF;
    p[2] = (value >> 16) & 0xFF;
    p[3] = 0;
}

}  // namespace platform::detail
