// GdiDriver's text requests: the line buffer (9, 10), strings at the text position (11, 12),
// the text row (13) and text anywhere (31).
#include <string>

#include "drivers/common/colour_numbers.h"
#include "drivers/common/gdi_drawing.h"
#include "drivers/common/gdi_driver.h"
#include "drivers/common/orbel_fields.h"
#include "drivers/common/orbel_requests.h"
#include "platform/draw/device_context.h"
#include "platform/draw/pens_brushes.h"
#include "platform/draw/text.h"

namespace drivers {

namespace {

// Draws the host's text in the drawing contexts, either at a text position kept between requests
// or at a point the packet gives. A row request sets that position and clears the row; strings and
// the flushed line buffer are then drawn there, so a row has to be chosen before them. A row below
// the last one sets text_y_ to -1, and text is then accepted but not drawn until a visible row is
// chosen. Text at a given point brings its own colours and leaves the position alone.
constexpr int kTransparentTextFlag = 0x4;
// Without this bit the packet's x and y are a column and a row, which are multiplied by the cell
// size.
constexpr int kPixelCoordinatesFlag = 0x8;

void set_text_colours(const OrbelDisplayState& state, platform::ColorRef text,
                      platform::ColorRef background, bool transparent) {
    // Colours and background mode belong to a context, so each target gets them before text is
    // drawn; they stay set until the next call.
    for (const platform::DeviceContext dc : GdiTargets(state)) {
        (void)platform::set_text_color(dc, text);
        (void)platform::set_background_color(dc, background);
        (void)platform::set_background_mode(
            dc, transparent ? platform::kTransparent : platform::kOpaque);
    }
}

}  // namespace

void GdiDriver::text_out(const OrbelDisplayState& state, platform::Point at,
                         std::string_view text) {
    for (const platform::DeviceContext dc : GdiTargets(state)) platform::text_out(dc, at, text);
}

bool GdiDriver::text_request(OrbelDisplayState& state, OrbelPacket& packet) {
    switch (packet.code()) {
        case OREQ_TEXT_CHAR:
            // Characters beyond the buffer's size are dropped, and the request still succeeds.
            if (line_length_ < line_.size())
                line_[line_length_++] =
                    static_cast<char>(packet.get(OrbelTextCharFields::kCharacter));
            return true;
        case OREQ_TEXT_FLUSH:
            if (text_y_ != -1) {
                set_text_colours(state, state.text_color, state.text_background, false);
                text_out(state, {text_x_, text_y_}, {line_.data(), line_length_});
            }
            // The buffer is emptied even when nothing was drawn, so characters meant for a hidden
            // row do not turn up on the next visible one.
            line_length_ = 0;
            return true;
        case OREQ_TEXT_STRING_INVERSE:
        case OREQ_TEXT_STRING: {
            using F = OrbelTextStringFields;
            const int length = packet.get(F::kLength);
            // The length comes from the host, so it is checked against the packet's room before
            // the characters are read.
            if (length < 0 || !OrbelPacket::fits(F::kCharacters, length)) return false;
            if (text_y_ == -1 || current_row_ >= row_count_) return true;
            const auto bytes = packet.bytes(F::kCharacters, length);
            const bool inverse = packet.code() == OREQ_TEXT_STRING_INVERSE;
            set_text_colours(state, inverse ? state.text_background : state.text_color,
                             inverse ? state.text_color : state.text_background, false);
            text_out(state, {text_x_, text_y_},
                     {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
            // The normal colours are put back, so that the swapped pair does not outlast this
            // string in the contexts.
            if (inverse) set_text_colours(state, state.text_color, state.text_background, false);
            return true;
        }
        case OREQ_TEXT_LINE: {
            // The profile's offset shifts the host's row numbers; a row that is still negative is
            // refused before the current position changes.
            const int row = packet.get(OrbelTextLineFields::kRow) + profile_.text_row_offset;
            if (row < 0) return false;
            current_row_ = row;
            text_x_ = text_area_x_;
            if (row >= row_count_) {
                text_y_ = -1;
                return true;
            }
            // Row 3 with cells 16 high starts at 48, and the fill below clears 48 up to 64 across
            // to the right edge of the surface.
            text_y_ = row * state.cell_height;
            set_text_colours(state, state.text_color, state.text_background, false);
            gdi_fill(state, {text_x_, text_y_, state.screen_width, text_y_ + state.cell_height},
                     state.text_area_brush);
            return true;
        }
        case OREQ_TEXT: {
            using F = OrbelTextFields;
            const int flags = packet.get(F::kFlags);
            const int length = packet.get(F::kLength);
            if (length < 0 || !OrbelPacket::fits(F::kCharacters, length)) return false;
            std::int32_t x = packet.get(F::kX);
            std::int32_t y = packet.get(F::kY);
            if ((flags & kPixelCoordinatesFlag) == 0) {
                // Cell coordinates: a column or row outside the surface is a bad packet.
                x *= state.cell_width;
                y *= state.cell_height;
                // Checked after the multiplication, so the limits are in pixels. Pixel coordinates
                // skip this check and may start outside the surface.
                if (x < 0 || y < 0 || x >= state.screen_width || y >= state.screen_height) {
                    return false;
                }
            }
            const int background = packet.get(F::kBackground);
            const platform::ColorRef text_ref =
                gdi_color_ref(state, colour(packet.get(F::kColour)));
            // The exclusive-or colour as background forces transparent mode, so no background box
            // is painted behind the characters.
            const bool transparent =
                (flags & kTransparentTextFlag) != 0 || background == kXorColour;
            set_text_colours(state, text_ref, gdi_color_ref(state, colour(background)),
                             transparent);
            // The text ends at its first zero byte; blanks make up the given length.
            const auto bytes = packet.bytes(F::kCharacters, length);
            std::string text(bytes.begin(), bytes.end());
            // With length 6, the bytes A, B, zero, x, y, z become A, B and four blanks. Keeping
            // the full length lets opaque text cover the whole field, including what an earlier,
            // longer text left there.
            const std::size_t zero = text.find('\0');
            if (zero != std::string::npos)
                text.replace(zero, std::string::npos, length - zero, ' ');
            text_out(state, {x, y}, text);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace drivers
