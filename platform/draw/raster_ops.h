// Binary raster operations (SetROP2 codes) and how each combines a pen's pixel value P with the
// destination's pixel value D. They work bit by bit on pixel values: palette indices on 8-bit
// surfaces, 0x00RRGGBB on true colour, so R2_XORPEN drawn twice restores every pixel on both.
#pragma once

#include <cstdint>

namespace platform {

namespace rop2 {
inline constexpr int kBlack = 1;         // R2_BLACK        0
inline constexpr int kNotMergePen = 2;   // R2_NOTMERGEPEN  ~(P | D)
inline constexpr int kMaskNotPen = 3;    // R2_MASKNOTPEN   ~P & D
inline constexpr int kNotCopyPen = 4;    // R2_NOTCOPYPEN   ~P
inline constexpr int kMaskPenNot = 5;    // R2_MASKPENNOT   P & ~D
inline constexpr int kNot = 6;           // R2_NOT          ~D
inline constexpr int kXorPen = 7;        // R2_XORPEN       P ^ D
inline constexpr int kNotMaskPen = 8;    // R2_NOTMASKPEN   ~(P & D)
inline constexpr int kMaskPen = 9;       // R2_MASKPEN      P & D
inline constexpr int kNotXorPen = 10;    // R2_NOTXORPEN    ~(P ^ D)
inline constexpr int kNop = 11;          // R2_NOP          D
inline constexpr int kMergeNotPen = 12;  // R2_MERGENOTPEN  ~P | D
inline constexpr int kCopyPen = 13;      // R2_COPYPEN      P
inline constexpr int kMergePenNot = 14;  // R2_MERGEPENNOT  P | ~D
inline constexpr int kMergePen = 15;     // R2_MERGEPEN     P | D
inline constexpr int kWhite = 16;        // R2_WHITE        all bits set
}  // namespace rop2

// The code less 1 is the operation's truth table: bit (2P + D) is the result for the bits P, D.
// `mask` keeps the bits the surface uses (0xFF, 0xFFFFFF). R2_BLACK and R2_WHITE give all bits
// clear and set, which are black and white on true colour and indices 0 and 255 on 8 bits.
constexpr std::uint32_t combine_rop2(int code, std::uint32_t pen, std::uint32_t dest,
                                     std::uint32_t mask) {
    const unsigned table = static_cast<unsigned>(code - 1);
    std::uint32_t result = 0;
    if (table & 1) result |= ~pen & ~dest;
    if (table & 2) result |= ~pen & dest;
    if (table & 4) result |= pen & ~dest;
    if (table & 8) result |= pen & dest;
    return result & mask;
}

constexpr bool is_rop2(int code) {
    return code >= rop2::kBlack && code <= rop2::kWhite;
}

}  // namespace platform
