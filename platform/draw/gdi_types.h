// The value types the drawing services share: handles of device contexts and drawing objects,
// points and rectangles, colour references and palette entries, with the original's values.
//
// Coordinates are device pixels of the surface a device context draws on: x to the right,
// y downward, (0, 0) the top-left pixel. A rectangle is half-open: it covers the columns
// left .. right - 1 and the rows top .. bottom - 1, so {0, 0, 0, 0} covers nothing.
#pragma once

#include <cstdint>
#include <utility>

namespace platform {

// A device context (HDC); DeviceContext{} is none.
enum class DeviceContext : std::uint32_t {};

// A drawing object (HGDIOBJ: pen, brush, font, bitmap, region or palette); GdiObject{} is none.
enum class GdiObject : std::uint32_t {};

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
    bool empty() const { return right <= left || bottom <= top; }
};

// The rectangle with its corners put in order (left <= right, top <= bottom).
constexpr Rect ordered(Rect area) {
    if (area.left > area.right) std::swap(area.left, area.right);
    if (area.top > area.bottom) std::swap(area.top, area.bottom);
    return area;
}

// A colour reference (COLORREF):
//   0x00BBGGRR  an RGB colour
//   0x01000000 | i  PALETTEINDEX(i): entry i of the logical palette selected in the context
//   0x02BBGGRR  PALETTERGB: treated as the RGB colour
using ColorRef = std::uint32_t;

inline constexpr ColorRef kPaletteIndexFlag = 0x01000000u;

constexpr ColorRef rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return red | (green << 8) | (blue << 16);
}
constexpr ColorRef palette_index(std::uint16_t index) {
    return kPaletteIndexFlag | index;
}
// PALETTERGB(r, g, b).
constexpr ColorRef palette_rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return 0x02000000u | rgb(red, green, blue);
}
constexpr bool is_palette_index(ColorRef color) {
    return (color >> 24) == 1;
}
constexpr std::uint8_t red_of(ColorRef color) {
    return color & 0xFF;
}
constexpr std::uint8_t green_of(ColorRef color) {
    return (color >> 8) & 0xFF;
}
constexpr std::uint8_t blue_of(ColorRef color) {
    return (color >> 16) & 0xFF;
}

// Flags of a palette entry (peFlags).
namespace palette_flag {
inline constexpr std::uint8_t kReserved = 0x01;    // PC_RESERVED: animated, never shared
inline constexpr std::uint8_t kExplicit = 0x02;    // PC_EXPLICIT: red and green hold a system index
inline constexpr std::uint8_t kNoCollapse = 0x04;  // PC_NOCOLLAPSE: gets a slot of its own
}  // namespace palette_flag

// An entry of a logical or the system palette (PALETTEENTRY).
struct PaletteEntry {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t flags = 0;
    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

// A colour of a DIB colour table (RGBQUAD).
struct RgbQuad {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t reserved = 0;
    friend bool operator==(const RgbQuad&, const RgbQuad&) = default;
};

}  // namespace platform
