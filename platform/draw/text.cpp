// Fonts: enumeration, creation, metrics; and drawing text with the built-in bitmap font.
#include "platform/draw/text.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/case_blind.h"
#include "platform/draw/bitmap_font.h"
#include "platform/draw/canvas.h"
#include "platform/draw/font_faces.h"
#include "platform/draw/gdi_log.h"
#include "platform/draw/gdi_table.h"
#include "platform/draw/pens_brushes.h"
#include "platform/draw/raster_ops.h"

namespace platform {
namespace {

using detail::FontData;
using detail::FontFace;

// Turns font requests into scaled cells, reports their measurements and paints strings with them.
// Creation checks the request and stores a realised font; the metric, extent and drawing calls
// then look up the font selected in a context, under the drawing lock, and work from its cell
// size. Painting goes backwards: each device dot in reach is turned back into the unturned text
// box and tested against the glyph there. Enumeration walks the face list and realises a font for
// each face it reports.
constexpr int kMaxFontSide = 4096;

// Fills a LogFont from the face's own values, realises it as a created font would be, and takes
// the width and metrics from the result, so the report agrees with what is drawn.
FontFaceInfo face_info(const FontFace& face) {
    FontFaceInfo info;
    info.log_font.height = face.height;
    info.log_font.weight = face.weight;
    info.log_font.italic = face.italic ? 1 : 0;
    info.log_font.char_set = face.char_set;
    info.log_font.pitch_and_family = face.pitch_and_family;
    info.log_font.face_name = std::string(face.family);
    // The fields above must be set first, since they are what gets realised; the width is still 0
    // here and is filled in from the resulting cell.
    const FontData font = detail::realize_font(info.log_font);
    info.log_font.width = font.cell_width;
    info.full_name = std::string(face.full_name);
    info.style = std::string(face.style);
    info.metrics = detail::metrics_of(font);
    info.font_type = face.truetype ? kTrueTypeFontType : kRasterFontType;
    return info;
}

// The font selected in the context, or null (with the failure recorded) for a bad context.
const FontData* selected_font(detail::GdiState& state, DeviceContext handle, const char* call) {
    detail::DcData* dc = detail::find_dc(state, handle);
    if (dc == nullptr) {
        detail::invalid_handle(call);
        return nullptr;
    }
    // The pointer leads into the shared table, so callers use it only while they hold their
    // GdiLock.
    return detail::find_object<FontData>(state, dc->font);
}

// Paints a string: the cells of the font placed by the alignment, turned by the escapement.
class TextPainter {
  public:
    TextPainter(detail::Canvas& canvas, const FontData& font, std::string_view text)
        : canvas_(canvas),
          font_(font),
          characters_(detail::text_characters(text)),
          metrics_(detail::metrics_of(font)),
          bold_(metrics_.weight >= 600),
          italic_(font.log_font.italic != 0) {}

    void paint(Point at) {
        const detail::DcData& dc = canvas_.dc();
        const int width = font_.cell_width * static_cast<int>(characters_.size());
        const std::uint32_t align = dc.text_align;
        // Centre (6) contains the bit of right (2), so both bits are compared together. A 60-dot
        // string starts at 0, -30 or -60 from the point for left, centre and right.
        left_ = (align & 6) == text_align::kCenter  ? -width / 2
                : (align & 6) == text_align::kRight ? -width
                                                    : 0;
        // The same holds for baseline (24) and bottom (8). With height 20 and ascent 16 the box
        // starts 16 dots above the point for baseline, 20 for bottom.
        top_ = (align & 24) == text_align::kBaseline ? -metrics_.ascent
               : (align & 24) == text_align::kBottom ? -metrics_.height
                                                     : 0;
        fore_ = canvas_.value_of(dc.text_color);
        back_ = canvas_.value_of(dc.background);
        opaque_ = dc.background_mode == kOpaque;
        // Tenths of a degree to radians: 900 is 90 degrees, or pi / 2.
        const double angle = font_.log_font.escapement / 10.0 * std::numbers::pi / 180.0;
        cosine_ = std::cos(angle);
        sine_ = std::sin(angle);
        // Whole turns get exact values, because the computed sine of 2 pi is not quite 0 and
        // upright text should map dot for dot.
        if (font_.log_font.escapement % 3600 == 0) {
            cosine_ = 1;
            sine_ = 0;
        }
        // Room to the right of the last cell for slanted and doubled dots: with ascent 16, italic
        // adds 4 and bold 1. The top row leans by (16 - 1) / 4 = 3, so it fits.
        overhang_ = (italic_ ? metrics_.ascent / 4 : 0) + (bold_ ? 1 : 0);
        paint_box(at, width);
    }

  private:
    void paint_box(Point at, int width) {
        // The device box covering the turned text box.
        const double corners_u[] = {double(left_), double(left_ + width + overhang_)};
        const double corners_v[] = {double(top_), double(top_ + metrics_.height)};
        double min_x = 1e18, max_x = -1e18, min_y = 1e18, max_y = -1e18;
        for (const double u : corners_u) {
            for (const double v : corners_v) {
                // Device y grows downwards, hence the minus sign: at 90 degrees a dot u along the
                // text lands u dots above the point, which is a counter-clockwise turn.
                const double x = at.x + u * cosine_ + v * sine_;
                const double y = at.y - u * sine_ + v * cosine_;
                min_x = std::min(min_x, x);
                max_x = std::max(max_x, x);
                min_y = std::min(min_y, y);
                max_y = std::max(max_y, y);
            }
        }
        const Rect& clip = canvas_.clip();
        // The scan is cut to the clip, with one spare dot on each side for rounding. A box wholly
        // outside the clip leaves an empty range and paints nothing.
        const int x0 = static_cast<int>(std::max<double>(clip.left, std::floor(min_x) - 1));
        const int x1 = static_cast<int>(std::min<double>(clip.right, std::ceil(max_x) + 1));
        const int y0 = static_cast<int>(std::max<double>(clip.top, std::floor(min_y) - 1));
        const int y1 = static_cast<int>(std::min<double>(clip.bottom, std::ceil(max_y) + 1));
        // Walking device dots instead of glyph dots leaves no holes in turned text and paints each
        // dot at most once.
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                // The half picks the dot's centre, so that floor gives x - at.x exactly when the
                // text is not turned.
                const double dx = x - at.x + 0.5;
                const double dy = y - at.y + 0.5;
                // The inverse of the turn in the corner loop; the two must change together.
                // Subtracting left_ and top_ makes the box start at 0: with left_ = -30, the dot
                // 30 to the left of the point gives u = 0.
                const int u = static_cast<int>(std::floor(dx * cosine_ - dy * sine_)) - left_;
                const int v = static_cast<int>(std::floor(dx * sine_ + dy * cosine_)) - top_;
                if (v < 0 || v >= metrics_.height || u < 0 || u >= width + overhang_) continue;
                // The background fills only the cells proper; in the overhang beyond width, only
                // set dots are painted.
                if (text_dot(u, v)) {
                    canvas_.paint(x, y, fore_, rop2::kCopyPen);
                } else if (opaque_ && u < width) {
                    canvas_.paint(x, y, back_, rop2::kCopyPen);
                }
            }
        }
    }

    // Whether dot (u, v) of the unturned text box is set.
    bool text_dot(int u, int v) const {
        // Leans a row right by reading further left: with ascent 16, row 3 reads (16 - 1 - 3) / 4
        // = 3 dots back. The max keeps rows below the baseline upright.
        if (italic_) u -= std::max(metrics_.ascent - 1 - v, 0) / 4;
        return cell_dot(u, v) || (bold_ && cell_dot(u - 1, v));
    }

    bool cell_dot(int u, int v) const {
        // Slant and bold can step left of the first cell. Division truncates towards zero, so
        // without this test -1 would read from the first character.
        if (u < 0) return false;
        const std::size_t index = static_cast<std::size_t>(u / font_.cell_width);
        if (index >= characters_.size()) return false;
        // In a 12 x 20 cell, u = 15 falls in the second character at column 3 * 6 / 12 = 1, and v
        // = 15 gives row 15 * 10 / 20 = 7.
        const int column = (u % font_.cell_width) * detail::kCellWidth / font_.cell_width;
        const int row = v * detail::kCellHeight / font_.cell_height;
        return detail::glyph_dot(characters_[index], column, row);
    }

    detail::Canvas& canvas_;
    // Held by reference into the drawing state, so a painter must not outlive the lock it was made
    // under.
    const FontData& font_;
    std::vector<char32_t> characters_;
    TextMetrics metrics_;
    bool bold_;
    bool italic_;
    int left_ = 0;
    int top_ = 0;
    int overhang_ = 0;
    std::uint32_t fore_ = 0;
    std::uint32_t back_ = 0;
    bool opaque_ = false;
    double cosine_ = 1;
    double sine_ = 0;
};

}  // namespace

Result<bool> enumerate_font_families(DeviceContext dc, std::string_view family,
                                     const FontFaceCallback& callback) {
    {
        // The lock covers only the context check and is released before the walk, so the callback
        // does not run under it.
        detail::GdiLock state;
        if (detail::find_dc(*state, dc) == nullptr)
            return detail::invalid_handle("EnumFontFamilies");
    }
    std::string_view previous;
    for (const FontFace& face : detail::font_faces()) {
        // Comparing with the face just before reports a family once only if its styles stand next
        // to each other in the list.
        const bool wanted =
            family.empty() ? face.family != previous : equal_case_blind(face.family, family);
        previous = face.family;
        if (wanted && !callback(face_info(face))) return false;
    }
    return true;
}

Result<GdiObject> create_font(const LogFont& log_font) {
    log_gdi_call("CreateFontIndirect",
                 {log_font.height, log_font.width, log_font.escapement, log_font.orientation,
                  log_font.weight, log_font.italic, log_font.char_set});
    if (log_font.face_name.size() > kFaceNameBytes) {
        return detail::invalid_parameter("CreateFontIndirect", "face name longer than 31 bytes");
    }
    if (std::abs(log_font.height) > kMaxFontSide || std::abs(log_font.width) > kMaxFontSide) {
        return detail::invalid_parameter("CreateFontIndirect", "height or width beyond 4096");
    }
    detail::GdiLock state;
    return detail::add_object(*state, detail::realize_font(log_font));
}

Result<LogFont> font_log_font(GdiObject font) {
    detail::GdiLock state;
    const FontData* data = detail::find_object<FontData>(*state, font);
    if (data == nullptr) return detail::invalid_handle("GetObject");
    return data->log_font;
}

Result<TextMetrics> text_metrics(DeviceContext dc) {
    detail::GdiLock state;
    const FontData* font = selected_font(*state, dc, "GetTextMetrics");
    // selected_font has already recorded the failure, so only the code is returned.
    if (font == nullptr) return Win32Error::kInvalidHandle;
    return detail::metrics_of(*font);
}

Result<std::string> text_face(DeviceContext dc) {
    detail::GdiLock state;
    const FontData* font = selected_font(*state, dc, "GetTextFace");
    if (font == nullptr) return Win32Error::kInvalidHandle;
    return std::string(font->face->family);
}

Result<OutlineTextMetrics> outline_text_metrics(DeviceContext dc) {
    detail::GdiLock state;
    const FontData* font = selected_font(*state, dc, "GetOutlineTextMetrics");
    if (font == nullptr) return Win32Error::kInvalidHandle;
    if (!font->face->truetype) {
        return detail::invalid_parameter("GetOutlineTextMetrics", "a raster font has no outline");
    }
    return OutlineTextMetrics{detail::metrics_of(*font), font->face->panose};
}

Result<Size> text_extent(DeviceContext dc, std::string_view text) {
    detail::GdiLock state;
    const FontData* font = selected_font(*state, dc, "GetTextExtentPoint");
    if (font == nullptr) return Win32Error::kInvalidHandle;
    // Characters are counted after decoding, not bytes: a two-byte é counts once. The overhang of
    // italic and bold is not included.
    const auto characters = static_cast<std::int32_t>(detail::text_characters(text).size());
    return Size{font->cell_width * characters, font->cell_height};
}

Win32Error text_out(DeviceContext handle, Point at, std::string_view text) {
    // Logged before any check, so failing calls appear too. The text follows as byte values, made
    // unsigned so that bytes above 127 do not turn negative.
    std::vector<std::int64_t> args = {handle_number(handle), at.x, at.y,
                                      static_cast<std::int64_t>(text.size())};
    for (const char c : text) args.push_back(static_cast<unsigned char>(c));
    log_gdi_call("TextOut", std::move(args));
    detail::GdiLock state;
    detail::DcData* dc = detail::find_dc(*state, handle);
    if (dc == nullptr) return detail::invalid_handle("TextOut");
    const FontData* font = detail::find_object<FontData>(*state, dc->font);
    // Tested after the context, so an empty text on a bad handle still fails.
    if (text.empty() || font == nullptr) return Win32Error::kSuccess;
    detail::Canvas canvas(*state, *dc);
    TextPainter(canvas, *font, text).paint(at);
    return Win32Error::kSuccess;
}

}  // namespace platform
