// The companion stand-in: records the buffers it gets and draws their records. Its platform
// calls are resolved in the test program that loads it.
#include "drivers/brisca/tests/tharp16_stand_in.h"

#include <cstddef>

#include "platform/draw/device_context.h"
#include "platform/draw/filled_shapes.h"
#include "platform/draw/lines.h"
#include "platform/draw/pens_brushes.h"
#include "platform/draw/raster_ops.h"
#include "platform/draw/regions.h"
#include "platform/draw/universal_thunk.h"
#include "platform/endian.h"
#include "platform/window_family.h"

namespace {

// Each call to UT16PROC first logs a copy of the buffer, then acts on the code. For the two
// drawing codes the buffer is a context word followed by records, which a bounded word reader
// walks and draws one at a time. The clip rectangle, the log and the answer are kept between
// calls, so a 1002 buffer has to come before the 1003 buffers it is meant to clip.
constexpr std::size_t kWords = 2048;
constexpr std::uint32_t kDraw = 1001;
constexpr std::uint32_t kScreenClip = 1002;
constexpr std::uint32_t kDrawScreen = 1003;

std::vector<Tharp16Message> messages;
std::uint32_t answer = 1;
platform::Rect screen_clip;

// A forward reader over one buffer of kWords little-endian words. next() does no bounds check, so
// callers ask left() first: at word 2047, left(1) holds and left(2) does not.
class Words {
  public:
    explicit Words(const std::uint8_t* buffer) : buffer_(buffer) {}
    bool left(std::size_t count) const { return at_ + count <= kWords; }
    std::int16_t next() {
        const auto word = static_cast<std::int16_t>(platform::load_le16(buffer_ + 2 * at_));
        ++at_;
        return word;
    }

  private:
    const std::uint8_t* buffer_;
    std::size_t at_ = 0;
};

// Draws with the pen (and brush) of palette index `colour`.
void draw_shape(platform::DeviceContext dc, std::uint16_t record, int colour,
                const std::vector<platform::Point>& points) {
    const platform::ColorRef color = platform::palette_index(static_cast<std::uint16_t>(colour));
    const auto pen = platform::create_pen(platform::pen_style::kSolid, 1, color);
    const auto brush = platform::create_solid_brush(color);
    if (!pen.ok() || !brush.ok()) return;
    const auto old_pen = platform::select_object(dc, pen.value());
    const auto old_brush = platform::select_object(dc, brush.value());
    // The context may arrive with another mix mode, such as exclusive-or; copying makes the shape
    // take exactly its palette colour.
    const auto old_rop = platform::set_rop2(dc, platform::rop2::kCopyPen);
    // Only 2002 is closed and filled; 2001 and 2003 are open lines, for which the brush plays no
    // part.
    if (record == 2002) {
        platform::polygon(dc, points);
    } else {
        platform::polyline(dc, points);
    }
    // The old objects go back in before the new ones are deleted, because GDI objects must not be
    // deleted while selected in a context.
    if (old_rop.ok()) (void)platform::set_rop2(dc, old_rop.value());
    if (old_brush.ok()) (void)platform::select_object(dc, old_brush.value());
    if (old_pen.ok()) (void)platform::select_object(dc, old_pen.value());
    platform::delete_object(pen.value());
    platform::delete_object(brush.value());
}

// Record coordinates have `origin` taken off, so screen positions become client ones: x 110 with
// origin 100 draws at 10. Reading starts at word 0, the context word, even if the caller has
// already read it.
void draw_records(const std::uint8_t* buffer, platform::Point origin, bool clipped) {
    Words words(buffer);
    const auto dc = platform::device_context_of_word(static_cast<std::uint16_t>(words.next()));
    if (!dc) return;
    platform::GdiObject clip{};
    if (clipped) {
        // The clip rectangle is in screen coordinates too and needs the same shift as the points.
        const auto region = platform::create_rect_region(
            {screen_clip.left - origin.x, screen_clip.top - origin.y,
             screen_clip.right - origin.x, screen_clip.bottom - origin.y});
        if (!region.ok()) return;
        clip = region.value();
        (void)platform::select_clip_region(*dc, clip);
    }
    std::vector<platform::Point> points;
    while (words.left(1)) {
        const auto record = static_cast<std::uint16_t>(words.next());
        points.clear();
        int colour = 0;
        if (record == 2001 || record == 2002) {
            if (!words.left(2)) break;
            const int count = words.next();
            colour = words.next();
            // The sign is tested before the cast, since -1 would turn into a huge size. A count
            // whose points would run past the buffer ends the walk with nothing drawn for that
            // record.
            if (count < 0 || !words.left(2 * static_cast<std::size_t>(count))) break;
            for (int i = 0; i < count; ++i) {
                const int x = words.next();
                points.push_back({x - origin.x, words.next() - origin.y});
            }
        } else if (record == 2003) {
            // This record has no count: one colour and two x, y pairs make five words.
            if (!words.left(5)) break;
            colour = words.next();
            for (int i = 0; i < 2; ++i) {
                const int x = words.next();
                points.push_back({x - origin.x, words.next() - origin.y});
            }
        } else {
            break;  // 2000, or a word that is no record
        }
        draw_shape(*dc, record, colour, points);
    }
    // Every break in the loop leads here, so a cut-short buffer still gives the context back
    // unclipped.
    if (clipped) {
        (void)platform::select_clip_region(*dc, platform::GdiObject{});
        platform::delete_object(clip);
    }
}

}  // namespace

extern "C" {

std::uint32_t UT16PROC(void* buffer, std::uint32_t code) {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    // The full 4096 bytes are copied whatever the code, so the caller must pass a buffer that
    // long; the log stays valid after the caller reuses it.
    messages.push_back({code, std::vector<std::uint8_t>(bytes, bytes + 2 * kWords)});
    if (code == kDraw) draw_records(bytes, {}, false);
    // This buffer has no context word: the rectangle starts at word 0.
    if (code == kScreenClip) {
        Words words(bytes);
        screen_clip.left = words.next();
        screen_clip.top = words.next();
        screen_clip.right = words.next();
        screen_clip.bottom = words.next();
    }
    if (code == kDrawScreen) {
        Words words(bytes);
        const auto dc = platform::device_context_of_word(static_cast<std::uint16_t>(words.next()));
        if (dc) {
            // The window's client corner in screen coordinates is the offset to take off. If it
            // can't be found nothing is drawn, but the answer is still returned.
            const auto origin = platform::client_to_screen(platform::window_from_dc(*dc), {0, 0});
            if (origin.ok()) draw_records(bytes, origin.value(), true);
        }
    }
    return answer;
}

// The pointer stays good across calls, but references to single messages do not survive a later
// push or clear.
const std::vector<Tharp16Message>* tharp16_messages() {
    return &messages;
}

// Only the log is emptied; the answer and the clip rectangle carry over.
void tharp16_clear() {
    messages.clear();
}

void tharp16_set_answer(std::uint32_t value) {
    answer = value;
}
}
