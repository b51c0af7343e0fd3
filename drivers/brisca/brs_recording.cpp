// BrsContext's drawing requests with world coordinates: vector batches (97) and filled
// polygons (101) recorded into the display lists and drawn, wide vectors (96) and grid dots
// (73).
#include <algorithm>
#include <vector>

#include "drivers/brisca/brs_context.h"
#include "drivers/brisca/brs_strings.h"
#include "drivers/common/colour_numbers.h"
#include "drivers/common/gdi_drawing.h"
#include "drivers/common/orbel_fields.h"
#include "drivers/common/orbel_requests.h"
#include "platform/draw/device_context.h"
#include "platform/draw/filled_shapes.h"
#include "platform/draw/lines.h"
#include "platform/draw/regions.h"
#include "platform/message_box.h"

namespace brisca {

namespace {

// Carries out the drawing requests whose packets hold coordinates. A method reads its fields,
// finds the viewport, and draws straight away through the viewport's geometry; vector batches and
// polygons also update the viewport's display list first, so that a later replay shows them again.
// A count the packet cannot hold is refused with false before a list or the screen is touched,
// while an unknown viewport simply draws nothing and the request still counts as handled.
constexpr int kTemporaryFlag = 0x2;
// The most grid dots one request draws.
constexpr std::int32_t kMaxGridDots = 65536;

}  // namespace

void BrsContext::report_allocation_failure(const OrbelDisplayState& state, BrsDisplayList& list) {
    if (list.take_allocation_failure()) {
        platform::message_box(state.frame_window, brs_string(brs_string_id::kNoMemory),
                              brs_string(brs_string_id::kErrorCaption),
                              platform::box_type::kIconError);
    }
}

void BrsContext::draw_world_vector(const OrbelDisplayState& state, const BrsViewport& viewport,
                                   int color, int flags, BrsWorldPoint a, BrsWorldPoint b) {
    // Clipping is done in world coordinates, before the mapping, and a segment wholly outside the
    // window returns before the pen is changed.
    const auto clipped = brs_clip_segment(viewport.geometry, a, b);
    if (!clipped) return;
    pens().set_pen(state, color, flags);
    drivers::gdi_extended_polyline(state, {brs_map_point(viewport.geometry, top(), clipped->a),
                                           brs_map_point(viewport.geometry, top(), clipped->b)});
}

bool BrsContext::record_vectors(OrbelDisplayState& state, const OrbelPacket& packet) {
    using F = OrbelVectorBatchFields;
    const int count = packet.get(F::kCount);
    // Checked before the loop, since the count comes from the packet and indexes the record
    // fields.
    if (count < 0 || !OrbelPacket::fits(F::kRecords, count)) return false;
    int previous_number = -1;
    BrsViewport* viewport = nullptr;
    // Captures the pointer by reference, so it closes the entry of whichever viewport is current
    // when it is called, and does nothing before the first lookup.
    const auto close = [&viewport] {
        if (viewport != nullptr && viewport->list) viewport->list->close_entry();
    };
    for (int i = 0; i < count; ++i) {
        const int number = packet.get(F::kViewport[i]);
        // Neighbouring records of one viewport share the lookup and the open entry. For viewports
        // 2, 2, 3 there are two lookups: the entry of 2 is closed when 3 arrives, that of 3 after
        // the loop. The old entry must be closed before `viewport` is replaced, or the closure
        // would reach the wrong list.
        if (number != previous_number) {
            close();
            viewport = find_viewport(number);
            if (viewport != nullptr && viewport->list) viewport->list->forget_erase_hint();
            previous_number = number;
        }
        // Records of an unknown viewport are skipped one by one; later records for other viewports
        // are still handled.
        if (viewport == nullptr) continue;
        const int color = colour(packet.get(F::kColour[i]));
        const BrsWorldPoint a{packet.get(F::kX1[i]), packet.get(F::kY1[i])};
        const BrsWorldPoint b{packet.get(F::kX2[i]), packet.get(F::kY2[i])};
        if (settings_.display_list != 0 && viewport->list) {
            // Colour 0 takes the segment out of the list instead of adding one. The drawing below
            // happens in both cases, so the screen follows the list.
            if (color == 0) {
                viewport->list->erase_segment(a, b);
            } else {
                viewport->list->record_vector(color, a, b);
                report_allocation_failure(state, *viewport->list);
            }
        }
        draw_world_vector(state, *viewport, color, packet.get(F::kFlags[i]), a, b);
    }
    // No change of viewport follows the last record, so its entry is closed here.
    close();
    return true;
}

bool BrsContext::record_polygon(OrbelDisplayState& state, const OrbelPacket& packet) {
    using F = OrbelWideFillPolygonFields;
    const int count = packet.get(F::kCount);
    if (count < 0 || count > kOrbelPolygonPoints) return false;
    BrsViewport* viewport = find_viewport(packet.get(F::kViewport));
    if (viewport == nullptr) return true;
    const int color = colour(packet.get(F::kColour));
    const int flags = packet.get(F::kFlags);
    std::vector<BrsWorldPoint> points;
    for (int i = 0; i < count; ++i) points.push_back({packet.get(F::kX[i]), packet.get(F::kY[i])});
    // A polygon with the temporary flag is drawn but leaves the list alone. The list is given the
    // unclipped world points, so a replay with another window still has the whole outline.
    if ((flags & kTemporaryFlag) == 0 && settings_.display_list != 0 && viewport->list) {
        if (color == 0) {
            viewport->list->erase_polygon(points);
        } else {
            viewport->list->record_polygon(color, points);
            report_allocation_failure(state, *viewport->list);
        }
    }
    const BrsViewportGeometry& g = viewport->geometry;
    const platform::Rect area = window_rect({g.x0, g.y0, g.x1, g.y1});
    std::vector<platform::Point> mapped;
    for (const BrsWorldPoint& point : points) mapped.push_back(brs_map_point(g, top(), point));
    const std::vector<platform::Point> clipped = brs_clip_polygon(mapped, area);
    // Fewer than three points enclose nothing; the list has already been updated by then, so only
    // the drawing is dropped.
    if (clipped.size() < 3) return true;
    pens().set_fill(state, color, flags);
    const auto clip = platform::create_rect_region(area);
    if (!clip.ok()) return true;
    // Each target gets the viewport's clip region just for this polygon. Afterwards the window's
    // context goes back to `window_region_` and other contexts to an empty object, so the
    // viewport's clip does not linger for later requests.
    for (const platform::DeviceContext dc : drivers::GdiTargets(state)) {
        (void)platform::select_clip_region(dc, clip.value());
        platform::polygon(dc, clipped);
        (void)platform::select_clip_region(
            dc, dc == state.window_dc ? window_region_ : platform::GdiObject{});
    }
    // The region is created here and must be freed here, once the last target has used it.
    platform::delete_object(clip.value());
    return true;
}

bool BrsContext::wide_vector(OrbelDisplayState& state, const OrbelPacket& packet) {
    using F = OrbelWideVectorFields;
    const int flags = packet.get(F::kFlags[0]);
    // Without the temporary flag the request is accepted and nothing is drawn.
    if ((flags & kTemporaryFlag) == 0) return true;
    const int color = colour(packet.get(F::kColour[0]));
    const BrsWorldPoint a{packet.get(F::kX1[0]), packet.get(F::kY1[0])};
    const BrsWorldPoint b{packet.get(F::kX2[0]), packet.get(F::kY2[0])};
    const int number = packet.get(F::kViewport[0]);
    // Viewport 0 means no viewport: the points go through `to_window` and are not clipped to a
    // world window.
    if (number == 0) {
        pens().set_pen(state, color, flags);
        drivers::gdi_extended_polyline(state, {to_window(a.x, a.y), to_window(b.x, b.y)});
        return true;
    }
    if (const BrsViewport* viewport = find_viewport(number)) {
        draw_world_vector(state, *viewport, color, flags, a, b);
    }
    return true;
}

bool BrsContext::grid(OrbelDisplayState& state, const OrbelPacket& packet) {
    using F = OrbelGridFields;
    const BrsViewport* viewport = find_viewport(packet.get(F::kViewport));
    if (viewport == nullptr) return true;
    // Widened to 64 bits so that start plus index times step cannot overflow: at most 65535 steps
    // of 32-bit size stay below 2^48.
    const std::int64_t x0 = packet.get(F::kX0);
    const std::int64_t y0 = packet.get(F::kY0);
    const std::int64_t x_step = packet.get(F::kXStep);
    const std::int64_t y_step = packet.get(F::kYStep);
    // Only the upper end needs limiting; with a zero or negative count the loop does not run.
    const std::int32_t count = std::min(packet.get(F::kCount), kMaxGridDots);
    const int flags = packet.get(F::kFlags);
    const BrsViewportGeometry& g = viewport->geometry;
    // Flag bit 0: x values and steps are 16.16 fixed point; bit 1: the y values.
    const int x_shift = (flags & 0x1) != 0 ? 16 : 0;
    const int y_shift = (flags & 0x2) != 0 ? 16 : 0;
    // A window extent of 0 counts as 1, as in brs_map_point, because brs_scale must not divide by
    // 0.
    const auto extent = [](std::int32_t value) { return value == 0 ? std::int64_t{1} : value; };
    pens().set_pen(state, drivers::kXorColour, 0);
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int64_t x = x0 + i * x_step;
        const std::int64_t y = y_step != 0 ? y0 + i * y_step : y0;
        // The shift back to whole pixels comes after the scaling so the fraction takes part in it.
        // With wx0 = 10, x = 12.5 (819200 in 16.16), width 100 and window width 50, the difference
        // 163840 scales to 327680, which shifts down to 5 pixels; shifting first would lose the
        // half and give 4.
        const std::int64_t px = (brs_scale(x - (static_cast<std::int64_t>(g.wx0) << x_shift),
                                           g.width, extent(g.window_width)) >>
                                 x_shift) +
                                g.x0;
        // Same scaling for y, subtracted from the top because window pixels count downwards.
        const std::int64_t py = top() -
                                (brs_scale(y - (static_cast<std::int64_t>(g.wy0) << y_shift),
                                           g.height, extent(g.window_height)) >>
                                 y_shift) -
                                g.y0;
        // Held in 32 bits with room for the dot's second pixel.
        const platform::Point dot{
            static_cast<std::int32_t>(std::clamp<std::int64_t>(px, INT32_MIN, INT32_MAX - 1)),
            static_cast<std::int32_t>(std::clamp<std::int64_t>(py, INT32_MIN, INT32_MAX))};
        for (const platform::DeviceContext dc : drivers::GdiTargets(state)) {
            (void)platform::move_to(dc, dot);
            platform::line_to(dc, {dot.x + 1, dot.y});
        }
    }
    return true;
}

}  // namespace brisca
