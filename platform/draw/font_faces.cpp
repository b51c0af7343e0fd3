// The faces offered, the font mapper and font metrics.
#include "platform/draw/font_faces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "platform/case_blind.h"
#include "platform/draw/bitmap_font.h"

namespace platform::detail {
namespace {

// Chooses a built-in face for a logical font and derives its cell and text metrics from the
// proportions kCellWidth, kCellHeight and kCellAscent. realize_font asks best_style for the
// nearest style of the named family, tries a fallback family when the name is unknown, then sizes
// the cell; metrics_of reads the resulting FontData. FontData points into kFaces, whose static
// storage keeps the pointer valid for the life of the process.
constexpr std::uint8_t kSwiss = 0x20;   // FF_SWISS
constexpr std::uint8_t kModern = 0x30;  // FF_MODERN
constexpr std::uint8_t kRoman = 0x10;   // FF_ROMAN

// Shared by the face table and the mapper's Shift-JIS fallback, which finds the row by this name.
constexpr std::string_view kMincho = "\x82\x70\x82\x6b Mincho";

// Row order breaks ties in best_style. The mapper's two fallback families must stay listed,
// because realize_font uses the second lookup without a null check.
constexpr std::array<FontFace, 8> kFaces = {{
    {"Quill Sans",
     "Regular",
     "Quill Sans",
     true,
     char_set::kAnsi,
     font_pitch::kVariable | kSwiss,
     400,
     false,
     20,
     {2, 11, 6, 4, 2, 2, 2, 2, 2, 4}},
    {"Quill Sans",
     "Bold",
     "Quill Sans Bold",
     true,
     char_set::kAnsi,
     font_pitch::kVariable | kSwiss,
     700,
     false,
     20,
     {2, 11, 8, 4, 2, 2, 2, 2, 2, 4}},
    {"Quill Sans",
     "Italic",
     "Quill Sans Italic",
     true,
     char_set::kAnsi,
     font_pitch::kVariable | kSwiss,
     400,
     true,
     20,
     {2, 11, 6, 4, 2, 2, 2, 9, 2, 4}},
    {"Quill Sans",
     "Bold Italic",
     "Quill Sans Bold Italic",
     true,
     char_set::kAnsi,
     font_pitch::kVariable | kSwiss,
     700,
     true,
     20,
     {2, 11, 8, 4, 2, 2, 2, 9, 2, 4}},
    {"Quill Mono",
     "Regular",
     "Quill Mono",
     true,
     char_set::kAnsi,
     font_pitch::kFixed | kModern,
     400,
     false,
     20,
     {2, 11, 6, 9, 2, 2, 2, 2, 2, 4}},
    {"Quill Mono",
     "Bold",
     "Quill Mono Bold",
     true,
     char_set::kAnsi,
     font_pitch::kFixed | kModern,
     700,
     false,
     20,
     {2, 11, 8, 9, 2, 2, 2, 2, 2, 4}},
    {kMincho,
     "Regular",
     kMincho,
     true,
     char_set::kShiftJis,
     font_pitch::kFixed | kRoman,
     400,
     false,
     20,
     {2, 2, 6, 9, 4, 2, 5, 8, 3, 4}},
    {"System",
     "Regular",
     "System",
     false,
     char_set::kAnsi,
     font_pitch::kVariable | kSwiss,
     400,
     false,
     20,
     {}},
}};

int round_to_int(double value) {
    return static_cast<int>(std::lround(value));
}

// Of the styles of `family`, the one nearest the wanted slant and weight.
const FontFace* best_style(std::string_view family, const LogFont& log_font) {
    // Stays null when no row has the family, which tells realize_font to fall back.
    const FontFace* best = nullptr;
    int best_score = 1 << 30;
    for (const FontFace& face : kFaces) {
        if (!equal_case_blind(face.family, family)) continue;
        const int weight = log_font.weight == 0 ? 400 : log_font.weight;
        // For weights up to 1000 the slant penalty outweighs any weight difference, so slant
        // decides first. Bold 600 italic in Quill Sans scores 100 for Bold Italic, 200 for Italic
        // and 10100 for Bold.
        const int score =
            std::abs(face.weight - weight) + (face.italic != (log_font.italic != 0) ? 10000 : 0);
        // Strictly less, so the earlier row wins a tie: weight 550 is 150 from both 400 and 700
        // and gets Regular.
        if (score < best_score) {
            best = &face;
            best_score = score;
        }
    }
    return best;
}

}  // namespace

std::span<const FontFace> font_faces() {
    return kFaces;
}

FontData realize_font(const LogFont& log_font) {
    const FontFace* face = best_style(log_font.face_name, log_font);
    if (face == nullptr) {
        face =
            best_style(log_font.char_set == char_set::kShiftJis ? kMincho : "Quill Sans", log_font);
    }
    FontData font;
    font.log_font = log_font;
    font.face = face;
    // Kept when no height is asked for, and for a face that is not TrueType whatever is asked.
    int height = face->height;
    if (face->truetype && log_font.height > 0) height = log_font.height;
    if (face->truetype && log_font.height < 0) {
        // A negative height excludes the internal leading, so the cell is enlarged to make room
        // for it. With a kCellHeight of 10, a height of -18 would give a cell of 20, from which
        // metrics_of takes a leading of 2.
        height = round_to_int(-log_font.height * double(kCellHeight) / (kCellHeight - 1));
    }
    font.cell_height = std::max(height, 1);
    font.cell_width =
        face->truetype && log_font.width > 0
            ? log_font.width
            : std::max(round_to_int(font.cell_height * double(kCellWidth) / kCellHeight), 1);
    return font;
}

TextMetrics metrics_of(const FontData& font) {
    const FontFace& face = *font.face;
    TextMetrics metrics;
    metrics.height = font.cell_height;
    metrics.ascent = round_to_int(font.cell_height * double(kCellAscent) / kCellHeight);
    // Taken as the remainder instead of being rounded separately, so ascent and descent add up to
    // the height exactly.
    metrics.descent = metrics.height - metrics.ascent;
    metrics.internal_leading = round_to_int(font.cell_height / double(kCellHeight));
    metrics.external_leading = 0;
    metrics.average_char_width = font.cell_width;
    metrics.max_char_width = font.cell_width;
    // A requested weight is reported as asked, even where the face differs: 600 in Quill Mono
    // picks the 700 face but reports 600.
    metrics.weight = font.log_font.weight == 0 ? face.weight : font.log_font.weight;
    metrics.italic = font.log_font.italic != 0 ? 1 : 0;
    const bool variable = (face.pitch_and_family & 3) == font_pitch::kVariable;
    // In the metrics, bit 0x01 means variable pitch, despite its Win32 name TMPF_FIXED_PITCH.
    // Quill Sans thus gives 0x25 and Quill Mono 0x34.
    metrics.pitch_and_family = static_cast<std::uint8_t>(
        (face.pitch_and_family & 0xF0) | (variable ? 0x01 : 0) | (face.truetype ? 0x04 : 0));
    metrics.char_set = face.char_set;
    return metrics;
}

}  // namespace platform::detail
