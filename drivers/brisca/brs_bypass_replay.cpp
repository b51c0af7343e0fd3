// BrsContext's replay through the 16-bit companion (Win32s): the display list as message
// buffers of records, drawn into the context or, in screen mode, on the screen; and the
// context and palette the companion is given at every layout.
#include <optional>
#include <vector>

#include "drivers/brisca/brs_clip_scope.h"
#include "drivers/brisca/brs_context.h"
#include "drivers/brisca/brs_list_walk.h"
#include "drivers/brisca/brs_thunk_message.h"
#include "platform/draw/universal_thunk.h"
#include "platform/endian.h"
#include "platform/window_family.h"

namespace brisca {

namespace {

// Records for the companion: polygons clipped to the viewport rectangle, every point moved by
// the window's screen origin in screen mode.
class ThunkReplaySink : public BrsReplaySink {
  public:
    // The message is held by reference and must outlive the sink. The area stays in the context's
    // coordinates; the origin is added to the points alone.
    ThunkReplaySink(BrsThunkMessage& message, platform::Rect area, platform::Point origin)
        : message_(message), area_(area), origin_(origin) {}

    void segment(int colour, platform::Point a, platform::Point b) override {
        message_.segment(static_cast<std::uint16_t>(colour), moved(a), moved(b));
    }
    // Clips before moving, because the area is not shifted by the origin. A polygon left with
    // fewer than three points encloses nothing and is dropped.
    void polygon(int colour, std::span<const platform::Point> points) override {
        std::vector<platform::Point> clipped = brs_clip_polygon(points, area_);
        if (clipped.size() < 3) return;
        for (platform::Point& point : clipped) point = moved(point);
        message_.polygon(static_cast<std::uint16_t>(colour), clipped);
    }
    // Unlike polygons, polylines are not cut to the area here. The vector is a member so that its
    // storage can be reused by the next call.
    void polyline(int colour, std::span<const platform::Point> points) override {
        moved_.clear();
        for (const platform::Point& point : points) moved_.push_back(moved(point));
        message_.polyline(static_cast<std::uint16_t>(colour), moved_);
    }

  private:
    // With origin (200, 150) the point (10, 20) becomes (210, 170). Outside screen mode the origin
    // is (0, 0) and points pass unchanged.
    platform::Point moved(platform::Point point) const {
        return {point.x + origin_.x, point.y + origin_.y};
    }

    BrsThunkMessage& message_;
    platform::Rect area_;
    platform::Point origin_;
    std::vector<platform::Point> moved_;
};

}  // namespace

std::size_t BrsContext::replay_bypass(platform::DeviceContext dc, const BrsViewportGeometry& g,
                                      std::int32_t top, const BrsDisplayList& list,
                                      std::size_t first, std::size_t max_blocks,
                                      platform::WindowHandle screen_window) {
    // Viewport y grows upwards and the context's downwards, so y1 gives the upper edge. With x
    // from 0 to 99, y from 0 to 49 and top 49 this is {0, 0, 100, 50}; the added 1 keeps the last
    // column and row inside.
    const platform::Rect area{g.x0, top - g.y1, g.x1 + 1, top - g.y0 + 1};
    platform::Point origin{};
    bool on_screen = false;
    if (screen_window != 0) {
        // If the window's origin cannot be found, on_screen stays false and the list is drawn into
        // the context instead.
        const auto screen = platform::client_to_screen(screen_window, {0, 0});
        on_screen = screen.ok();
        if (on_screen) origin = screen.value();
    }
    const std::uint16_t dc_word = platform::handle_word(dc);
    const std::uint32_t code = on_screen ? brs_thunk_code::kDrawScreen : brs_thunk_code::kDraw;
    if (on_screen) {
        BrsThunkBuffer rectangle{};
        const std::int32_t corners[] = {area.left + origin.x, area.top + origin.y,
                                        area.right + origin.x, area.bottom + origin.y};
        for (std::size_t i = 0; i < 4; ++i) {
            // Four little-endian 16-bit words at bytes 0, 2, 4 and 6. The cast keeps the low 16
            // bits, so -5 is stored as 0xFFFB.
            platform::store_le16(&rectangle[2 * i], static_cast<std::uint16_t>(corners[i]));
        }
        host_.thunk->call(rectangle, brs_thunk_code::kScreenClip);
    }
    // Drawn into the context, clipped as the GDI replay clips.
    std::optional<BrsClipScope> clip;
    if (!on_screen) clip.emplace(dc, platform::Rect{g.x0, top - g.y1, g.x1, top - g.y0});
    BrsThunkMessage message(dc_word, [this, code](BrsThunkBuffer& buffer) {
        host_.thunk->call(buffer, code);
    });
    ThunkReplaySink sink(message, area, origin);
    const std::size_t next = brs_walk_list(g, top, list, first, max_blocks, sink);
    // Has to follow the last record and come before the return, where the clip scope gives the
    // context its old region back.
    message.finish();
    return next;
}

// after_layout calls this in place of making pens and brushes when drawing goes through the thunk.
// The two handles travel as 16-bit words at bytes 0 and 2.
void BrsContext::send_palette(const OrbelDisplayState& state) {
    BrsThunkBuffer buffer{};
    platform::store_le16(&buffer[0], platform::handle_word(state.window_dc));
    platform::store_le16(&buffer[2], platform::handle_word(state.host_palette));
    host_.thunk->call(buffer, brs_thunk_code::kPalette);
}

}  // namespace brisca
