// Fixed-point formats and operations of the rasterisers:
//   16.16  screen x, y, depth and their gradients; from a float by truncation towards zero
//   1.31   smooth colours: c * 2^31 * (1 - 2^-15), so 1.0 stays below 2^31; byte = value >> 23
//   2.30   the dot products and squared lengths of the Phong forms
#pragma once

#include <cmath>
#include <cstdint>

namespace scan {

constexpr double kFix16One = 65536.0;
constexpr double kColour131One = 2147483648.0 * (1.0 - 1.0 / 32768.0);
constexpr double kFix30One = 1073741824.0;

// Truncates towards zero, saturating outside the 32-bit range (NaN gives 0).
inline std::int32_t fix_from_double(double value) {
    if (!(value > -2147483648.0)) return value < 0 ? INT32_MIN : 0;
    if (value >= 2147483647.0) return INT32_MAX;
    return static_cast<std::int32_t>(value);
}

inline std::int32_t fix16_from_float(float value) {
    return fix_from_double(value * kFix16One);
}

// The 16.16 product: the product of the magnitudes in 64 bits shifted right by 16, with the
// sign restored; 0 when the 64-bit product reaches 2^47 (the result would not fit).
inline std::int32_t fix16_mul(std::int32_t a, std::int32_t b) {
    const std::uint64_t magnitude =
        static_cast<std::uint64_t>(std::llabs(a)) * static_cast<std::uint64_t>(std::llabs(b));
    if (magnitude >= (std::uint64_t{1} << 47)) return 0;
    const auto shifted = static_cast<std::int32_t>(magnitude >> 16);
    return (a < 0) != (b < 0) ? -shifted : shifted;
}

// ceil and floor of a 16.16 value, as integers.
inline std::int32_t fix16_ceil(std::int32_t value) {
    return static_cast<std::int32_t>((static_cast<std::int64_t>(value) + 0xFFFF) >> 16);
}
inline std::int32_t fix16_floor(std::int32_t value) {
    return value >> 16;
}

// floor(a / b) for b > 0.
inline std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Float to byte for flat and Phong colours: floor(c * 255) over [0, 1].
inline std::uint32_t byte_from_unit(float c) {
    if (!(c > 0.0f)) return 0;
    if (c >= 1.0f) return 255;
    return static_cast<std::uint32_t>(c * 255.0f);
}

// A colour word: red, green, blue from the least significant byte, then the written mark.
constexpr std::uint32_t kWrittenMark = 0xFF000000u;
inline std::uint32_t colour_word(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    return red | (green << 8) | (blue << 16) | kWrittenMark;
}

}  // namespace scan
