// Internal to the drawing services: the built-in bitmap font, one glyph of 5 x 8 dots for each
// printable ASCII character (32-126) and for the Latin-1 letters and signs the resources use
// (á é í ó ú ñ ü Á É Í Ó Ú Ñ ¿ ¡ ®), and a box for every other character, placed in a cell of
// 6 x 10 dots (text.h). Text is UTF-8: each well-formed sequence is one character, and each
// byte that is not part of one is a character of its own, shown as a box.
#pragma once

#include <string_view>
#include <vector>

namespace platform::detail {

inline constexpr int kCellWidth = 6;
inline constexpr int kCellHeight = 10;
inline constexpr int kCellAscent = 8;  // rows 0-7 lie above the baseline

// U+FFFD, the character of a byte that is not part of a well-formed sequence.
inline constexpr char32_t kReplacement = 0xFFFD;

// The characters of `text`, as above.
std::vector<char32_t> text_characters(std::string_view text);

// Whether dot (column, row) of the cell of `character` is set; column 0-5, row 0-9.
bool glyph_dot(char32_t character, int column, int row);

}  // namespace platform::detail
