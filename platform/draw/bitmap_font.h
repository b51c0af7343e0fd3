// Internal to the drawing services: the built-in bitmap font, one glyph of 5 x 8 dots for each
// printable ASCII byte (32-126) and a box for every other byte, placed in a cell of 6 x 10 dots
// (text.h).
#pragma once

namespace platform::detail {

inline constexpr int kCellWidth = 6;
inline constexpr int kCellHeight = 10;
inline constexpr int kCellAscent = 8;  // rows 0-7 lie above the baseline

// Whether dot (column, row) of the cell of `byte` is set; column 0-5, row 0-9.
bool glyph_dot(unsigned char byte, int column, int row);

}  // namespace platform::detail
