// BrsContext's replay of display lists: the block-by-block replay through GDI, request 24, and
// the aerial view's drawing and statistics.
#include <span>
#include <string>

#include "drivers/brisca/brs_clip_scope.h"
#include "drivers/brisca/brs_context.h"
#include "drivers/brisca/brs_list_walk.h"
#include "drivers/brisca/brs_strings.h"
#include "drivers/brisca/brs_window_covered.h"
#include "drivers/common/orbel_fields.h"
#include "drivers/common/orbel_requests.h"
#include "platform/draw/device_context.h"
#include "platform/draw/filled_shapes.h"
#include "platform/draw/lines.h"
#include "platform/draw/raster_ops.h"
#include "platform/message_box.h"

namespace brisca {

namespace {

// Draws recorded display lists again, either through GDI or through the companion. `replay` picks
// the route; the GDI route sets up clip and drawing state, lets brs_walk_list feed a sink, and
// puts the state back. Request 24 replays whole lists into the window's and the backing context,
// while the aerial view replays a list in small steps with a borrowed geometry so that a callback
// can stop it. The statistics only read the lists' block counts.
constexpr std::size_t kAllBlocks = 0x7fff;
constexpr int kDiscardFlag = 0x1;

// Replay through GDI with the pens and brushes of PALETTEINDEX(0..255).
class GdiReplaySink : public BrsReplaySink {
  public:
    // The sink borrows the context, pens and brushes and leaves its last selection in place;
    // replay_gdi restores the earlier objects. A colour indexes both spans directly, so it must
    // lie in 0..255.
    GdiReplaySink(platform::DeviceContext dc, std::span<const platform::GdiObject, 256> pens,
                  std::span<const platform::GdiObject, 256> brushes)
        : dc_(dc), pens_(pens), brushes_(brushes) {}

    void segment(int colour, platform::Point a, platform::Point b) override {
        if (a == b) ++b.y;
        (void)platform::select_object(dc_, pens_[colour]);
        const platform::Point line[] = {a, b};
        platform::polyline(dc_, line);
    }
    void polygon(int colour, std::span<const platform::Point> points) override {
        (void)platform::select_object(dc_, pens_[colour]);
        (void)platform::select_object(dc_, brushes_[colour]);
        platform::polygon(dc_, points);
    }
    void polyline(int colour, std::span<const platform::Point> points) override {
        (void)platform::select_object(dc_, pens_[colour]);
        platform::polyline(dc_, points);
    }

  private:
    platform::DeviceContext dc_;
    std::span<const platform::GdiObject, 256> pens_;
    std::span<const platform::GdiObject, 256> brushes_;
};

}  // namespace

std::size_t BrsContext::replay(platform::DeviceContext dc, const BrsViewportGeometry& g,
                               std::int32_t top, const BrsDisplayList& list, std::size_t first,
                               std::size_t max_blocks) {
    // Both routes take the same block range and return the next block's index; the last argument 0
    // means no window is given, unlike the on-screen call in `regenerate`.
    if (through_thunk()) return replay_bypass(dc, g, top, list, first, max_blocks, 0);
    return replay_gdi(dc, g, top, list, first, max_blocks);
}

std::size_t BrsContext::replay_gdi(platform::DeviceContext dc, const BrsViewportGeometry& g,
                                   std::int32_t top, const BrsDisplayList& list,
                                   std::size_t first, std::size_t max_blocks) {
    // The viewport's y runs up and the context's runs down, so y1 gives the upper edge: with top
    // 479, y0 = 0 and y1 = 99 the clip runs from 380 to 479.
    const BrsClipScope clip(dc, {g.x0, top - g.y1, g.x1, top - g.y0});
    // Returning `first` tells the caller that no block was walked.
    if (!clip.ok()) return first;
    const auto old_rop = platform::set_rop2(dc, platform::rop2::kCopyPen);
    // Selecting entry 1 serves to get hold of the old pen and brush; the sink selects the colour
    // of each entry itself.
    const auto old_pen = platform::select_object(dc, palette_pens_[1]);
    const auto old_brush = platform::select_object(dc, palette_brushes_[1]);
    GdiReplaySink sink(dc, palette_pens_, palette_brushes_);
    const std::size_t next = brs_walk_list(g, top, list, first, max_blocks, sink);
    // Put back in reverse order, and only where the earlier call succeeded, since otherwise there
    // is no old value to restore.
    if (old_brush.ok()) (void)platform::select_object(dc, old_brush.value());
    if (old_pen.ok()) (void)platform::select_object(dc, old_pen.value());
    if (old_rop.ok()) (void)platform::set_rop2(dc, old_rop.value());
    return next;
}

bool BrsContext::regenerate(OrbelDisplayState& state, OrbelPacket& packet) {
    const int flags = packet.get(OrbelRegenViewportFields::kFlags);
    const int number = packet.get(OrbelRegenViewportFields::kViewport);
    // Refused before the packet or a list is changed. 0 is allowed and stands for all viewports.
    if (number < 0 || number >= kOrbelViewportCount) return false;
    // With display lists switched off the request still counts as handled, and the reply 0 says
    // that nothing was replayed.
    if (settings_.display_list == 0) {
        packet.set(kOrbelReply, 0);
        return true;
    }
    // The window's own context draws on the screen when Bypass is on and nothing covers it.
    const bool on_screen = through_thunk() && settings_.bypass != 0 &&
                           !brs_window_covered(state.frame_window, state.drawing_window);
    for (BrsViewport& viewport : viewports_) {
        // A viewport without a list is passed over and leaves the reply alone. As the reply is
        // written per viewport, for number 0 the last viewport that has a list decides it.
        if ((number != 0 && viewport.number != number) || !viewport.list) continue;
        // A list that has failed is dropped rather than replayed, just as on request.
        if ((flags & kDiscardFlag) != 0 || viewport.list->failed()) {
            viewport.list->discard();
            report_allocation_failure(state, *viewport.list);
            packet.set(kOrbelReply, 0);
            continue;
        }
        for (const platform::DeviceContext dc : {state.window_dc, state.backing_dc}) {
            if (dc == platform::DeviceContext{} ||
                (dc == state.backing_dc && dc == state.window_dc)) {
                continue;
            }
            // Only the window's own context can take the direct screen route, which needs the
            // drawing window; the other goes through `replay`.
            if (on_screen && dc == state.window_dc) {
                replay_bypass(dc, viewport.geometry, top(), *viewport.list, 0, kAllBlocks,
                              state.drawing_window);
            } else {
                replay(dc, viewport.geometry, top(), *viewport.list, 0, kAllBlocks);
            }
        }
        pens().forget();
        packet.set(kOrbelReply, 1);
    }
    return true;
}

int BrsContext::can_draw(int number) {
    if (settings_.display_list == 0) return 0;
    // Number 0 needs no lookup; other numbers must belong to an existing viewport.
    return number == 0 || find_viewport(number) != nullptr ? 1 : 0;
}

int BrsContext::draw_aerial(int number, platform::DeviceContext dc1, platform::DeviceContext dc2,
                            const std::int32_t source[4], const std::int32_t target[4],
                            ContinueCallback keep_going, void* data) {
    // One context is enough; the loop below skips the empty one.
    if (dc1 == platform::DeviceContext{} && dc2 == platform::DeviceContext{}) return 0;
    const BrsViewport* viewport = find_viewport(number);
    if (viewport == nullptr || !viewport->list || source == nullptr || target == nullptr) return 0;
    // A copy, so that the aerial rectangle and window do not disturb the viewport's own geometry.
    BrsViewportGeometry g = viewport->geometry;
    g.x0 = target[0];
    g.y0 = target[1];
    g.x1 = target[2];
    g.y1 = target[3];
    g.width = g.x1 - g.x0;
    g.height = g.y1 - g.y0;
    g.wx0 = source[0];
    g.wy0 = source[1];
    g.wx1 = source[2];
    g.wy1 = source[3];
    g.window_width = g.wx1 - g.wx0;
    g.window_height = g.wy1 - g.wy0;
    // This top makes the y flip land inside the target rectangle. For a target from y 10 to 110 it
    // is 120, and the replay's clip becomes 120 - 110 = 10 to 120 - 10 = 110.
    const std::int32_t aerial_top = target[1] + target[3];
    const std::size_t blocks = viewport->list->blocks().size();
    // Both contexts get the same two blocks before the callback is asked. A list of 5 blocks takes
    // steps at 0, 2 and 4; a 0 from the callback ends the drawing early, and the result is still
    // 1.
    for (std::size_t first = 0; first < blocks; first += 2) {
        for (const platform::DeviceContext dc : {dc2, dc1}) {
            if (dc != platform::DeviceContext{})
                replay(dc, g, aerial_top, *viewport->list, first, 2);
        }
        if (keep_going != nullptr && keep_going(data) == 0) break;
    }
    return 1;
}

int BrsContext::show_statistics(platform::WindowHandle owner) {
    if (viewports_.empty()) return 0;
    // Without a state, -1 stands in for the current viewport's number.
    const int current = state() != nullptr ? state()->current_viewport : -1;
    std::string text;
    for (const BrsViewport& viewport : viewports_) {
        const long blocks = viewport.list ? static_cast<long>(viewport.list->blocks().size()) : 0;
        // Counts whole blocks however full they are, rounded down to KB: 5 blocks of 2048 bytes
        // give 10, a single block of 512 gives 0.
        text += brs_statistics_line(viewport.number, blocks * settings_.block_size / 1024);
        if (viewport.number == current) text += " *";
        text += '\n';
    }
    return platform::message_box(owner, text, brs_string(brs_string_id::kStatisticsCaption),
                                 platform::box_type::kIconInformation);
}

}  // namespace brisca
