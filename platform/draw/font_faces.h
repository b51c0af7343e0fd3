// Internal to the drawing services: the faces offered to enumeration, the font mapper that picks
// one for a logical font, and the cell and metrics of a font (rules in text.h).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/draw/gdi_table.h"
#include "platform/draw/text.h"

namespace platform::detail {

struct FontFace {
    std::string_view family;
    std::string_view style;
    std::string_view full_name;
    bool truetype;
    std::uint8_t char_set;
    std::uint8_t pitch_and_family;
    int weight;
    bool italic;
    int height;  // enumerated cell height
    std::array<std::uint8_t, 10> panose;
};

std::span<const FontFace> font_faces();

// The face a logical font is drawn with, and its cell.
FontData realize_font(const LogFont& log_font);

TextMetrics metrics_of(const FontData& font);

}  // namespace platform::detail
