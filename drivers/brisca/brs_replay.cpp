// BrsContext's replay of display lists: the block-by-block replay, request 24, and the aerial
// view's drawing and statistics.
#include <cstdio>
#include <string>
#include <vector>

#include "drivers/brisca/brs_context.h"
#include "drivers/brisca/brs_messages.h"
#include "drivers/common/orbel_fields.h"
#include "drivers/common/orbel_requests.h"
#include "platform/draw/device_context.h"
#include "platform/draw/filled_shapes.h"
#include "platform/draw/lines.h"
#include "platform/draw/raster_ops.h"
#include "platform/draw/regions.h"
#include "platform/message_box.h"

namespace brisca {

namespace {

constexpr std::size_t kAllBlocks = 0x7fff;
constexpr int kDiscardFlag = 0x1;

}  // namespace

std::size_t BrsContext::replay(platform::DeviceContext dc, const BrsViewportGeometry& g,
                               std::int32_t top, const BrsDisplayList& list, std::size_t first,
                               std::size_t max_blocks) {
    const auto clip = platform::create_rect_region({g.x0, top - g.y1, g.x1, top - g.y0});
    const auto saved = platform::create_rect_region({});
    if (!clip.ok() || !saved.ok()) return first;
    const auto had = platform::get_clip_region(dc, saved.value());
    const bool had_clip = had.ok() && had.value();
    (void)platform::select_clip_region(dc, clip.value());
    const auto old_rop = platform::set_rop2(dc, platform::rop2::kCopyPen);
    const auto old_pen = platform::select_object(dc, palette_pens_[1]);
    const auto old_brush = platform::select_object(dc, palette_brushes_[1]);

    std::size_t index = 0;
    std::size_t drawn = 0;
    std::vector<platform::Point> points;
    for (const BrsBlock& block : list.blocks()) {
        if (index++ < first) continue;
        if (drawn == max_blocks) break;
        ++drawn;
        if (!block.box_overlaps(g.wx0, g.wy0, g.wx1, g.wy1)) continue;
        for (const BrsEntryView& entry : BrsDisplayList::entries(block)) {
            const int color = entry.color();
            (void)platform::select_object(dc, palette_pens_[color]);
            if (entry.any_erased()) {
                for (int i = 1; i < entry.count(); ++i) {
                    if (entry.erased(i)) continue;
                    const auto segment = brs_clip_segment(g, entry.point(i - 1), entry.point(i));
                    if (!segment) continue;
                    const platform::Point a = brs_map_point(g, top, segment->a);
                    platform::Point b = brs_map_point(g, top, segment->b);
                    if (a == b) ++b.y;
                    const platform::Point line[] = {a, b};
                    platform::polyline(dc, line);
                }
                continue;
            }
            points.clear();
            for (int i = 0; i < entry.count(); ++i)
                points.push_back(brs_map_point(g, top, entry.point(i)));
            if (entry.polygon()) {
                (void)platform::select_object(dc, palette_brushes_[color]);
                platform::polygon(dc, points);
            } else {
                platform::polyline(dc, points);
            }
        }
    }

    if (old_brush.ok()) (void)platform::select_object(dc, old_brush.value());
    if (old_pen.ok()) (void)platform::select_object(dc, old_pen.value());
    if (old_rop.ok()) (void)platform::set_rop2(dc, old_rop.value());
    (void)platform::select_clip_region(dc, had_clip ? saved.value() : platform::GdiObject{});
    platform::delete_object(clip.value());
    platform::delete_object(saved.value());
    return first + drawn;
}

bool BrsContext::regenerate(OrbelDisplayState& state, OrbelPacket& packet) {
    const int flags = packet.get(OrbelRegenViewportFields::kFlags);
    const int number = packet.get(OrbelRegenViewportFields::kViewport);
    if (number < 0 || number >= kOrbelViewportCount) return false;
    if (settings_.display_list == 0) {
        packet.set(kOrbelReply, 0);
        return true;
    }
    for (BrsViewport& viewport : viewports_) {
        if ((number != 0 && viewport.number != number) || !viewport.list) continue;
        if ((flags & kDiscardFlag) != 0 || viewport.list->failed()) {
            viewport.list->discard();
            packet.set(kOrbelReply, 0);
            continue;
        }
        for (const platform::DeviceContext dc : {state.window_dc, state.backing_dc}) {
            if (dc == platform::DeviceContext{} ||
                (dc == state.backing_dc && dc == state.window_dc)) {
                continue;
            }
            replay(dc, viewport.geometry, top(), *viewport.list, 0, kAllBlocks);
        }
        pens().forget();
        packet.set(kOrbelReply, 1);
    }
    return true;
}

int BrsContext::can_draw(int number) {
    if (settings_.display_list == 0) return 0;
    return number == 0 || find_viewport(number) != nullptr ? 1 : 0;
}

int BrsContext::draw_aerial(int number, platform::DeviceContext dc1, platform::DeviceContext dc2,
                            const std::int32_t source[4], const std::int32_t target[4],
                            ContinueCallback keep_going, void* data) {
    if (dc1 == platform::DeviceContext{} && dc2 == platform::DeviceContext{}) return 0;
    const BrsViewport* viewport = find_viewport(number);
    if (viewport == nullptr || !viewport->list || source == nullptr || target == nullptr) return 0;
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
    const std::int32_t aerial_top = target[1] + target[3];
    const std::size_t blocks = viewport->list->blocks().size();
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
    const int current = state() != nullptr ? state()->current_viewport : -1;
    std::string text;
    for (const BrsViewport& viewport : viewports_) {
        const long blocks = viewport.list ? static_cast<long>(viewport.list->blocks().size()) : 0;
        char line[160];
        std::snprintf(line, sizeof line, kBrsStatsLine, viewport.number,
                      blocks * settings_.block_size / 1024);
        text += line;
        if (viewport.number == current) text += " *";
        text += '\n';
    }
    return platform::message_box(owner, text, kBrsStatsCaption,
                                 platform::box_type::kIconInformation);
}

}  // namespace brisca
