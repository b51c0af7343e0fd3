// Fonts and text (CreateFontIndirect, EnumFontFamilies, GetTextMetrics, GetOutlineTextMetrics,
// GetTextFace, GetTextExtentPoint, TextOut), drawn with the built-in bitmap font.
//
// The faces offered (enumeration order):
//   face             kind       pitch     character set   enumerated height   styles
//   "Quill Sans"     TrueType   variable  ANSI (0)        20                  Regular, Bold,
//                                                                             Italic, Bold Italic
//   "Quill Mono"     TrueType   fixed     ANSI (0)        20                  Regular, Bold
//   "\x82\x70\x82\x6b Mincho"
//                    TrueType   fixed     Shift-JIS (128) 20                  Regular
//   "System"         raster     variable  ANSI (0)        20                  Regular
// The third face name is Shift-JIS: two double-byte characters, then " Mincho". The stock fonts
// are "System".
//
// Every face is drawn with one built-in bitmap font: glyphs of 5 x 8 dots (7 above the baseline,
// 1 below) in a cell of 6 x 10 dots (1 dot of internal leading above, 1 below the descender).
// A font is that cell scaled to its height: a TrueType face to the height asked for, a raster
// face always to its enumerated height.
//   lfHeight > 0    the cell height;  < 0  the character height (cell less internal leading);
//                   0  the enumerated height
//   lfWidth         the average character width; 0 keeps the cell's proportions
//   lfWeight >= 600 bold: each dot row is drawn twice, the second a dot to the right
//   lfItalic        each row leans right by (rows above the baseline) / 4 dots
//   lfEscapement    tenths of a degree counter-clockwise from the x axis: the whole string turns
//                   about its reference point
// Scaling is nearest-dot: destination dot (u, v) of a cell w x h shows glyph dot
// (u * 6 / w, v * 10 / h). Text is UTF-8: a well-formed sequence is one character, a byte
// that is not part of one a character of its own. Printable ASCII and the Latin-1 letters and
// signs á é í ó ú ñ ü Á É Í Ó Ú Ñ ¿ ¡ ® have glyphs (the accented capitals drawn at the
// x-height, their accents above); every other character (control characters, 127, the bytes of
// no sequence) shows a box.
//
// Metrics of a font of cell w x h (every face is drawn fixed pitch):
//   tmHeight h, tmAscent h * 8 / 10 (rounded), tmDescent h - tmAscent, tmInternalLeading
//   h / 10 (rounded), tmExternalLeading 0, tmAveCharWidth = tmMaxCharWidth = w; a string of n
//   characters is n * w wide and h high.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/draw/gdi_types.h"
#include "platform/error.h"

namespace platform {

// Character sets (lfCharSet).
namespace char_set {
inline constexpr std::uint8_t kAnsi = 0;
inline constexpr std::uint8_t kDefault = 1;
inline constexpr std::uint8_t kShiftJis = 128;
inline constexpr std::uint8_t kHangeul = 129;
inline constexpr std::uint8_t kGb2312 = 134;
inline constexpr std::uint8_t kBig5 = 136;
}  // namespace char_set

// Pitch bits of lfPitchAndFamily (the low two bits); the family is in bits 4-7.
namespace font_pitch {
inline constexpr std::uint8_t kDefault = 0;
inline constexpr std::uint8_t kFixed = 1;
inline constexpr std::uint8_t kVariable = 2;
}  // namespace font_pitch

inline constexpr std::uint32_t kRasterFontType = 0x0001;    // RASTER_FONTTYPE
inline constexpr std::uint32_t kTrueTypeFontType = 0x0004;  // TRUETYPE_FONTTYPE

inline constexpr std::size_t kFaceNameBytes = 31;  // LF_FACESIZE less its terminating zero

// A logical font (LOGFONTA).
struct LogFont {
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t escapement = 0;   // tenths of a degree
    std::int32_t orientation = 0;  // tenths of a degree; kept, drawn as the escapement
    std::int32_t weight = 400;     // 400 normal, 700 bold
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strike_out = 0;
    std::uint8_t char_set = char_set::kAnsi;
    std::uint8_t out_precision = 0;
    std::uint8_t clip_precision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitch_and_family = 0;
    std::string face_name;  // at most kFaceNameBytes bytes, 8-bit text of char_set
    friend bool operator==(const LogFont&, const LogFont&) = default;
};

// Text metrics (TEXTMETRICA; NEWTEXTMETRICA of an enumeration adds nothing used here).
struct TextMetrics {
    std::int32_t height = 0;
    std::int32_t ascent = 0;
    std::int32_t descent = 0;
    std::int32_t internal_leading = 0;
    std::int32_t external_leading = 0;
    std::int32_t average_char_width = 0;
    std::int32_t max_char_width = 0;
    std::int32_t weight = 0;
    std::uint8_t italic = 0;
    std::uint8_t first_char = 32;
    std::uint8_t last_char = 255;
    std::uint8_t default_char = 127;
    // tmPitchAndFamily: bit 0 set for a variable-pitch face (TMPF_FIXED_PITCH, whose name says
    // the opposite), bit 2 for TrueType (TMPF_TRUETYPE); family in bits 4-7.
    std::uint8_t pitch_and_family = 0;
    std::uint8_t char_set = 0;
};

// What an enumeration reports of one face (ENUMLOGFONTA, NEWTEXTMETRICA and the font type).
struct FontFaceInfo {
    LogFont log_font;       // lfHeight and lfWidth give the enumerated cell
    std::string full_name;  // elfFullName: face and style ("Quill Sans Bold")
    std::string style;      // elfStyle ("Bold")
    TextMetrics metrics;
    std::uint32_t font_type = 0;  // kTrueTypeFontType or kRasterFontType
};

// Answer of an enumeration callback: true goes on, false stops.
using FontFaceCallback = std::function<bool(const FontFaceInfo& face)>;

// EnumFontFamilies. With an empty `family`, calls `callback` once per face family (its first
// style); with a family name (compared case-blind), once per style of that family, nothing for an
// unknown one. Returns false when the callback stopped the walk. kInvalidHandle for a bad context.
Result<bool> enumerate_font_families(DeviceContext dc, std::string_view family,
                                     const FontFaceCallback& callback);

// CreateFontIndirect: the face is found by name (case-blind) and character set when it is one of
// the faces above, else it is "Quill Sans" (or the Shift-JIS face for character set 128).
// kInvalidParameter for a face name longer than kFaceNameBytes or a height or width beyond
// +-4096 (no bitmap that large can be drawn); then no font exists.
Result<GdiObject> create_font(const LogFont& log_font);

// The LOGFONT a font was made from (GetObject of a font); kInvalidHandle for another object.
Result<LogFont> font_log_font(GdiObject font);

// GetTextMetrics of the font selected in the context.
Result<TextMetrics> text_metrics(DeviceContext dc);

// GetTextFace: the face name of the font selected in the context.
Result<std::string> text_face(DeviceContext dc);

// GetOutlineTextMetrics of the selected font: its text metrics and its 10-byte classification
// (PANOSE). kInvalidParameter when the selected font is a raster face (it has no outline).
struct OutlineTextMetrics {
    TextMetrics metrics;
    std::array<std::uint8_t, 10> panose{};
};
Result<OutlineTextMetrics> outline_text_metrics(DeviceContext dc);

// GetTextExtentPoint: width and height of `text` in the selected font (before escapement).
Result<Size> text_extent(DeviceContext dc, std::string_view text);

// Text alignment (SetTextAlign): one horizontal and one vertical choice, ORed. TA_UPDATECP (1)
// is kept but not acted on: text never uses or moves the current position.
namespace text_align {
inline constexpr std::uint32_t kLeft = 0;       // TA_LEFT: the point is the left end
inline constexpr std::uint32_t kRight = 2;      // TA_RIGHT
inline constexpr std::uint32_t kCenter = 6;     // TA_CENTER
inline constexpr std::uint32_t kTop = 0;        // TA_TOP: the point is on the cell's top
inline constexpr std::uint32_t kBottom = 8;     // TA_BOTTOM: the point is below the cell
inline constexpr std::uint32_t kBaseline = 24;  // TA_BASELINE: the point is on the baseline
}  // namespace text_align

// TextOut: draws `text` (8-bit, one glyph a byte) in the selected font and the text colour from
// (x, y) placed by the text alignment. Set dots are painted in the text colour; in OPAQUE
// background mode the rest of each cell is painted in the background colour, in TRANSPARENT mode
// it is left alone. Text is painted as copies: the raster operation does not apply. Only dots
// inside the clip region change. An empty text draws nothing and succeeds.
Win32Error text_out(DeviceContext dc, Point at, std::string_view text);

}  // namespace platform

namespace platform {

// DrawText format bits.
namespace draw_text_format {
inline constexpr std::uint32_t kLeft = 0x00;        // DT_LEFT
inline constexpr std::uint32_t kCenter = 0x01;      // DT_CENTER
inline constexpr std::uint32_t kRight = 0x02;       // DT_RIGHT
inline constexpr std::uint32_t kVCenter = 0x04;     // DT_VCENTER, with DT_SINGLELINE only
inline constexpr std::uint32_t kBottom = 0x08;      // DT_BOTTOM, with DT_SINGLELINE only
inline constexpr std::uint32_t kSingleLine = 0x20;  // DT_SINGLELINE
inline constexpr std::uint32_t kCalcRect = 0x400;   // DT_CALCRECT: measure, draw nothing
}  // namespace draw_text_format

// DrawText: `text` as lines (broken at "\n" unless DT_SINGLELINE) placed in `area` by the
// format, each drawn as TextOut draws it; the text is not clipped to the area. With DT_CALCRECT
// the area's right and bottom become those of the text and nothing is drawn. The result is the
// height of the text.
Result<int> draw_text_in(DeviceContext dc, std::string_view text, Rect& area,
                         std::uint32_t format);

}  // namespace platform
