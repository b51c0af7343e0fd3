// GdiDriver: dispatch of the shared codes, the layout of requests 1 and 57, termination,
// viewport clearing, device information and the drawing requests.
#include "drivers/common/gdi_driver.h"

#include <algorithm>
#include <cmath>

#include "drivers/common/colour_numbers.h"
#include "drivers/common/gdi_drawing.h"
#include "drivers/common/gdi_result.h"
#include "drivers/common/orbel_fields.h"
#include "drivers/common/orbel_requests.h"
#include "platform/draw/device_caps.h"
#include "platform/draw/device_context.h"
#include "platform/draw/filled_shapes.h"
#include "platform/draw/pens_brushes.h"
#include "platform/draw/raster_ops.h"
#include "platform/draw/regions.h"
#include "platform/draw/text.h"
#include "platform/window_state.h"

namespace drivers {

namespace {

// A text area needs this many columns beside the sample.
constexpr int kTextAreaMinimumColumns = 8 + 15;

// The `count` points of request 2010 or 2013, their x and y in two rows.
std::vector<platform::Point> render_polygon_points(const OrbelPacket& packet, int count,
                                                   OrbelFieldRow<std::int16_t> xs,
                                                   OrbelFieldRow<std::int16_t> ys) {
    std::vector<platform::Point> points;
    // The packet's y is taken as it stands, without the flip through to_window that the vector and
    // polyline requests use. The caller has checked `count` against the packet's capacity.
    for (int i = 0; i < count; ++i) points.push_back({packet.get(xs[i]), packet.get(ys[i])});
    return points;
}

}  // namespace

GdiDriver::GdiDriver(const GdiDriverProfile& profile, const GdiScreenColors& screen)
    : profile_(profile), screen_(screen) {}

GdiDriver::~GdiDriver() = default;

int GdiDriver::colour(std::int16_t number) {
    return resolve_colour(number);
}

platform::Point GdiDriver::to_window(std::int32_t x, std::int32_t y) const {
    // With top_ at 599, y 0 becomes 599 and y 599 becomes 0. The subtraction runs in 64 bits so
    // that an extreme y cannot overflow before the clamp.
    return {x, static_cast<std::int32_t>(
                   std::clamp<std::int64_t>(std::int64_t{top_} - y, INT32_MIN, INT32_MAX))};
}

platform::Rect GdiDriver::window_rect(const GdiViewportRect& rect) const {
    // Viewport edges are inclusive while a window rectangle excludes its right and bottom, hence
    // the two + 1. With top_ at 599, {10, 20, 109, 119} gives left 10, top 480, right 110, bottom
    // 580, which is 100 by 100 pixels.
    return {rect.x0, top_ - rect.y1, rect.x1 + 1, top_ - rect.y0 + 1};
}

platform::Rect GdiDriver::client_area(const OrbelDisplayState& state) const {
    const auto area = platform::client_rect(state.drawing_window);
    // When the client rectangle cannot be read, the screen size from the state stands in for it,
    // so callers get a rectangle either way.
    if (area.ok()) return area.value();
    return {0, 0, state.screen_width, state.screen_height};
}

bool GdiDriver::handle(OrbelDisplayState& state, OrbelPacket& packet) {
    switch (packet.code()) {
        case OREQ_INITIALIZE:
            // The pointer is kept beyond this call, so the host's state has to outlive the
            // driver's use of it. Request 57 does not set it again.
            state_ = &state;
            state.flags |= kOrbelInitialised;
            // No real size equals -1, so the layout that follows rebuilds the backing store even
            // if the screen size is the same as before.
            last_width_ = last_height_ = -1;
            layout(state, packet);
            return true;
        case OREQ_REINITIALIZE:
            layout(state, packet);
            return true;
        case OREQ_TERMINATE:
            terminate(state);
            return true;
        case OREQ_CLEAR_VIEWPORT:
            return clear_viewport(state, packet);
        case OREQ_QUERY_7:
        case OREQ_QUERY_8:
        case OREQ_QUERY_98:
        case OREQ_QUERY_99:
            packet.set(kOrbelReply, 0);
            return true;
        case OREQ_VIEWPORT_LIMIT:
            packet.set(kOrbelReply, kOrbelViewportCount);
            return true;
        case OREQ_DEVICE_INFO:
            return device_info(state, packet);
        default:
            // The groups are tried in this order and the first one that answers ends the search. A
            // false from the last one tells the caller that the packet was not handled.
            return draw_request(state, packet) || text_request(state, packet) ||
                   screen_transfer(state, packet);
    }
}

// The order matters here: text metrics give the cell size, the cells decide whether a text area
// fits, that fixes the graphics area, and the backing store has to exist before clearing and
// before the first pen is made. The reply is written last from the finished values.
void GdiDriver::layout(OrbelDisplayState& state, OrbelPacket& packet) {
    pens_.forget();
    state.reinit_marker = -1;
    realize_host_palette(state);

    const platform::DeviceContext dc = state.window_dc;
    // The font goes in before measuring, because both the metrics and the sample's extent belong
    // to the font selected in the context.
    if (state.host_font != platform::GdiObject{})
        (void)platform::select_object(dc, state.host_font);
    const platform::TextMetrics metrics =
        value_or(platform::text_metrics(dc), platform::TextMetrics{});
    // A cell is one and a half average characters wide, rounded down: an average of 7 gives 7 + 3
    // = 10. If the metrics fail they are zero, and the minimum of 1 keeps the division for the
    // columns valid.
    const int cell_width = std::max(1, metrics.average_char_width + metrics.average_char_width / 2);
    const auto cell_sum = static_cast<std::int16_t>(metrics.height + metrics.external_leading + 1);
    // The sum was narrowed to 16 bits, so it can come out zero or negative; 10 then replaces it
    // and keeps the division for the rows valid.
    const int cell_height = cell_sum > 0 ? cell_sum : 10;
    const int width = state.screen_width;
    const int height = state.screen_height;
    const int columns = width / cell_width;
    const int rows = height / cell_height;
    state.cell_width = static_cast<std::int16_t>(cell_width);
    state.cell_height = static_cast<std::int16_t>(cell_height);
    state.text_columns = static_cast<std::int16_t>(columns);
    state.text_rows = static_cast<std::int16_t>(rows);
    state.text_origin_x = 0;
    state.text_origin_y = 0;
    state.flags = (state.flags & ~kOrbelFlag04) | kOrbelFlag08;

    right_edge_ = width - 1;
    // At least 1, even for a screen height of 0 or 1.
    top_ = std::max(height - 1, 1);
    const int sample_width =
        value_or(platform::text_extent(dc, kGdiTextSample), platform::Size{}).width;
    text_area_x_ = width - sample_width;
    int reply_rows = 0;
    row_count_ = 0;
    // Mode 1 is left as it is and replies no rows. The other modes are decided afresh at each
    // layout, so a screen that was too small (2) can get its text area back (0) once it has grown.
    if (state.text_area_mode != 1) {
        reply_rows = rows;
        // In this case the reply still carries the computed rows, but row_count_ stays 0 and the
        // graphics area keeps the full width.
        if (columns < kTextAreaMinimumColumns || height < cell_height) {
            state.text_area_mode = 2;
        } else {
            state.text_area_mode = 0;
            row_count_ = rows;
            // The graphics area gives up the sample's width and one spare column. With a width of
            // 800 and a sample of 64, the text starts at 736 and the last graphics pixel is 734.
            right_edge_ = text_area_x_ - 2;
        }
    }
    text_y_ = -1;

    // Taken before create_backing_store can change the state, since the test concerns the contexts
    // as the host handed them over.
    const bool window_was_backing =
        state.window_dc != platform::DeviceContext{} && state.window_dc == state.backing_dc;
    // A rebuild is needed when there is no backing context, when the host's window context is that
    // same context, or when the size differs from the last layout. Otherwise the present bitmap
    // still fits and is kept.
    if (state.backing_dc == platform::DeviceContext{} || window_was_backing ||
        width != last_width_ || height != last_height_) {
        create_backing_store(state);
        if (window_was_backing && (state.backing_options & kOrbelKeepBackingDc) != 0) {
            // A host that was drawing into the backing context goes on doing so, now with the new
            // bitmap. From here on the two contexts are equal, so drawing reaches it once.
            state.window_dc = state.backing_dc;
        }
    }
    last_width_ = width;
    last_height_ = height;
    clear_window(state, profile_.clear_whole_backing_bitmap
                            ? std::optional<platform::Rect>(platform::Rect{0, 0, width, height})
                            : std::optional<platform::Rect>(client_area(state)));
    // The starting pen is made after the window and backing contexts are settled, because it is
    // created in the contexts the state names at this moment.
    pens_.set_pen(state, 0, 0);

    using F = OrbelLayoutFields;
    packet.set(kOrbelReply, 1);
    packet.set(F::kCapabilities, profile_.layout_capabilities);
    // The bits the caller put in the packet survive; the driver adds its own to them.
    packet.set(F::kBits, static_cast<std::int16_t>(packet.get(F::kBits) | 0xe010));
    // This edge may have been reduced for the text area, while kLastColumn below reports the full
    // screen width less one.
    packet.set(F::kRightEdge, static_cast<std::int16_t>(right_edge_));
    packet.set(F::kTop, static_cast<std::int16_t>(top_));
    packet.set(F::kLastColumn, static_cast<std::int16_t>(width - 1));
    packet.set(F::kSampleLength, static_cast<std::int16_t>(kGdiTextSample.size()));
    packet.set(F::kTextRows, static_cast<std::int16_t>(reply_rows));
    packet.set(F::kPixelsPerInchX,
               static_cast<std::int16_t>(
                   value_or(platform::device_caps(dc, platform::device_cap::kLogPixelsX), 96)));
    packet.set(F::kPixelsPerInchY,
               static_cast<std::int16_t>(
                   value_or(platform::device_caps(dc, platform::device_cap::kLogPixelsY), 96)));
    packet.set(F::kTopAgain, static_cast<std::int16_t>(top_));
    // Whole cells are reported, not the screen width: 805 pixels with cells of 10 make 80 columns
    // and a text width of 800.
    packet.set(F::kTextWidth, static_cast<std::int16_t>(columns * cell_width));
    packet.set(F::kTextHeight, static_cast<std::int16_t>(rows * cell_height));
    packet.set(F::kColumns, static_cast<std::int16_t>(columns));
    packet.set(F::kRows, static_cast<std::int16_t>(rows));
    packet.set(F::kCellWidth, static_cast<std::int16_t>(cell_width));
    packet.set(F::kCellHeight, static_cast<std::int16_t>(cell_height));
    for (const auto& fixed : F::kFixedShorts) packet.set(fixed);
    for (const auto& fixed : F::kFixedBytes) packet.set(fixed);
    packet.set(F::kFixedInt);
    after_layout(state);
}

void GdiDriver::clear_window(const OrbelDisplayState& state,
                             std::optional<platform::Rect> backing_area) {
    // Without a background brush neither surface is touched.
    if (state.background_brush == platform::GdiObject{}) return;
    if (state.window_dc != platform::DeviceContext{} && !platform::is_iconic(state.frame_window)) {
        platform::fill_rect(state.window_dc, client_area(state), state.background_brush);
    }
    // The backing-store flag is not consulted, unlike in gdi_fill, so the bitmap is cleared even
    // while drawing does not go into it. Equal contexts are skipped because the window fill has
    // covered them, and an empty `backing_area` leaves the bitmap alone.
    if (backing_area && state.backing_dc != platform::DeviceContext{} &&
        state.backing_dc != state.window_dc) {
        platform::fill_rect(state.backing_dc, *backing_area, state.background_brush);
    }
}

void GdiDriver::terminate(OrbelDisplayState& state) {
    // A second request 2, or one without a request 1 before it, does nothing, though handle still
    // reports it as answered.
    if ((state.flags & kOrbelInitialised) == 0) return;
    // The derived driver goes first, while the contexts and pens are still there.
    before_terminate(state);
    state.flags &= ~kOrbelInitialised;
    // No backing area is passed, since that store is released just below.
    clear_window(state, std::nullopt);
    pens_.release(state.window_dc);
    release_backing_store(state);
}

bool GdiDriver::clear_viewport(OrbelDisplayState& state, OrbelPacket& packet) {
    const int number = packet.get(OrbelClearViewportFields::kViewport);
    // Leaving here keeps the packet and both contexts unchanged.
    if (number < 0 || number >= kOrbelViewportCount) return false;
    for (const platform::DeviceContext dc : {state.window_dc, state.backing_dc}) {
        // The clip is lifted from both contexts first; a region still selected would cut the fill
        // short. This is done whether or not the backing store is in use.
        if (dc != platform::DeviceContext{}) (void)platform::select_clip_region(dc, {});
    }
    std::optional<platform::Rect> area;
    if (number == 0) {
        // Viewport 0 stands for the graphics area, already in window pixels. With right_edge_ at
        // 734 the fill ends before column 735, so the text area beside it is kept.
        area = platform::Rect{0, 0, right_edge_ + 1, top_ + 1};
    } else if (const auto rect = viewport_rect(number, true)) {
        area = window_rect(*rect);
    }
    // A viewport without a record yields no area; nothing is filled, yet the request is answered
    // with 0.
    if (area) gdi_fill(state, *area, state.background_brush);
    packet.set(kOrbelReply, 0);
    return true;
}

bool GdiDriver::device_info(OrbelDisplayState& state, OrbelPacket& packet) {
    using F = OrbelDeviceInfoFields;
    const bool accelerated = profile_.device_info == GdiDriverProfile::DeviceInfo::kAccelerated;
    const int width = state.screen_width;
    const int height = state.screen_height;
    // Before the first layout the state's cell size may be zero; the minimum of 1 protects the
    // divisions further down.
    const int cell_width = std::max<int>(1, state.cell_width);
    const int cell_height = std::max<int>(1, state.cell_height);
    const bool palette = screen_.palette_device();
    const bool true_colour = screen_.depth == 24;
    if (accelerated) {
        // The accelerated profile gives the screen size as extent and the text cells as area. The
        // plain one gives the graphics area's edges as extent and the screen size as area, and
        // adds its bits to those in the packet instead of replacing them.
        packet.set(F::kExtentX, static_cast<std::int16_t>(width));
        packet.set(F::kExtentY, static_cast<std::int16_t>(height));
        packet.set(F::kCapabilities, 513623);
        packet.set(F::kColourBits, true_colour ? 0x20008 : 0x20004);
        packet.set(F::kAreaWidth, static_cast<std::int16_t>(state.text_columns * cell_width));
        packet.set(F::kAreaHeight, static_cast<std::int16_t>(state.text_rows * cell_height));
    } else {
        packet.set(F::kExtentX, static_cast<std::int16_t>(right_edge_));
        packet.set(F::kExtentY, static_cast<std::int16_t>(top_));
        packet.set(F::kBits, static_cast<std::int16_t>(packet.get(F::kBits) | 0xa010));
        packet.set(F::kCapabilities, packet.get(F::kCapabilities) | 0x1001);
        packet.set(F::kColourBits, (true_colour ? 2056 : 2052) | 0x20000);
        packet.set(F::kAreaWidth, static_cast<std::int16_t>(width));
        packet.set(F::kAreaHeight, static_cast<std::int16_t>(height));
    }
    for (const auto& fixed : F::kFixedShorts) packet.set(fixed);
    packet.set(F::kRenderCapabilities, 96);
    packet.set(F::kPaletteSize, palette ? 256 : 0);
    packet.set(F::kLargestLevel, static_cast<std::int16_t>(screen_.levels - 1));
    packet.set(F::kPaletteLevels, static_cast<std::int16_t>(palette ? screen_.levels : 0));
    packet.set(F::kCellWidth, static_cast<std::int16_t>(cell_width));
    packet.set(F::kCellHeight, static_cast<std::int16_t>(cell_height));
    // Computed from the screen size at the time of the request, so it can differ from the state's
    // text_columns if the screen changed after the last layout.
    packet.set(F::kColumns, static_cast<std::int16_t>(width / cell_width));
    packet.set(F::kRows, static_cast<std::int16_t>(height / cell_height));
    packet.set(F::kWidth, static_cast<std::int16_t>(width));
    packet.set(F::kHeight, static_cast<std::int16_t>(height));
    packet.set(F::kAspectX, 1);
    packet.set(F::kAspectY, 1);
    const int current = state.current_viewport;
    packet.set(F::kViewport, static_cast<std::int16_t>(current));
    // For viewport 0 the rectangle fields keep what the packet held. A number out of range or
    // without a record reports four zeros.
    if (current != 0) {
        GdiViewportRect rect;
        if (current > 0 && current < kOrbelViewportCount) {
            // Passing false tells the derived driver that this is a query, so that no record is
            // made merely by asking.
            if (const auto found = viewport_rect(current, false)) {
                rect = *found;
                device_info_asked(current);
            }
        }
        packet.set(F::kViewportWidth, static_cast<std::int16_t>(rect.x1 - rect.x0));
        packet.set(F::kViewportHeight, static_cast<std::int16_t>(rect.y1 - rect.y0));
        packet.set(F::kViewportX, static_cast<std::int16_t>(rect.x0));
        packet.set(F::kViewportY, static_cast<std::int16_t>(rect.y0));
    }
    packet.set(F::kTopOffset, 0);
    packet.set(F::kWideWidth, width);
    packet.set(F::kWideHeight, height);
    packet.set(F::kDisplayCapabilities, 0);
    return true;
}

bool GdiDriver::draw_request(OrbelDisplayState& state, OrbelPacket& packet) {
    switch (packet.code()) {
        case OREQ_DOT: {
            using F = OrbelDotFields;
            const int y = packet.get(F::kY);
            // The dot uses the XOR pen, so the same dot drawn a second time restores the pixel.
            pens_.set_pen(state, kXorColour, 0);
            gdi_dot(state, {packet.get(F::kX), profile_.dot_from_bottom ? top_ - y : y});
            return true;
        }
        case OREQ_VECTOR:
        case OREQ_VIEWPORT_VECTOR: {
            using F = OrbelVectorFields;
            pens_.set_pen(state, colour(packet.get(F::kColour)), packet.get(F::kFlags));
            gdi_extended_polyline(state, {to_window(packet.get(F::kX1), packet.get(F::kY1)),
                                          to_window(packet.get(F::kX2), packet.get(F::kY2))});
            return true;
        }
        case OREQ_FILL_POLYGON: {
            using F = OrbelFillPolygonFields;
            const int count = packet.get(F::kCount);
            // The count is checked before points are read and before the pen and brush change, so
            // a refused packet has no effect.
            if (count < 0 || count > kOrbelPolygonPoints) return false;
            std::vector<platform::Point> points;
            for (int i = 0; i < count; ++i) {
                points.push_back(to_window(packet.get(F::kX[i]), packet.get(F::kY[i])));
            }
            pens_.set_fill(state, colour(packet.get(F::kColour)), packet.get(F::kFlags));
            gdi_polygon(state, points);
            return true;
        }
        case OREQ_POLYLINE: {
            using F = OrbelPolylineFields;
            const int count = packet.get(F::kCount);
            if (count < 0 || !OrbelPacket::fits(F::kPoints, count)) return false;
            std::vector<platform::Point> points;
            for (int i = 0; i < count; ++i) {
                points.push_back(to_window(packet.get(F::kX[i]), packet.get(F::kY[i])));
            }
            // One point or none is accepted as answered, but the current pen is not replaced for
            // it.
            if (count < 2) return true;
            pens_.set_pen(state, colour(packet.get(F::kColour)), packet.get(F::kFlags));
            gdi_extended_polyline(state, std::move(points));
            return true;
        }
        case OREQ_RENDER_FILL_POLYGON: {
            using F = OrbelRenderPolygonFields;
            const int count = packet.get(F::kCount);
            if (count < 0 || count > kOrbelRenderPolygonPoints) return false;
            solid_polygon(state, render_polygon_points(packet, count, F::kX, F::kY),
                          platform::palette_index(packet.get(F::kColour)));
            return true;
        }
        case OREQ_RENDER_FILL_POLYGON_RGB: {
            using F = OrbelRenderRgbPolygonFields;
            const int count = packet.get(F::kCount);
            if (count < 0 || count > kOrbelRenderPolygonPoints) return false;
            // Intensity and byte range are folded into one factor: intensity 1.0 and red 0.5 give
            // 127.5, which is cut to 127.
            const double k = packet.get(F::kIntensity) * 255;
            // Out-of-range or not-a-number products would not convert: clamp to a byte.
            const auto component = [k](double value) {
                const double product = value * k;
                // A clamp alone would pass not-a-number through, because its comparisons are false
                // for it.
                return static_cast<std::uint8_t>(
                    std::isnan(product) ? 0 : std::clamp(product, 0.0, 255.0));
            };
            solid_polygon(
                state, render_polygon_points(packet, count, F::kX, F::kY),
                platform::rgb(component(packet.get(F::kRed)), component(packet.get(F::kGreen)),
                              component(packet.get(F::kBlue))));
            return true;
        }
        default:
            return false;
    }
}

void GdiDriver::solid_polygon(const OrbelDisplayState& state,
                              std::span<const platform::Point> points, platform::ColorRef color) {
    if (points.size() < 2) return;
    const auto brush = platform::create_solid_brush(color);
    // If the brush cannot be made nothing is drawn, and the request still counts as answered.
    if (!brush.ok()) return;
    const platform::GdiObject null_pen = platform::stock_object(platform::StockObject::kNullPen);
    for (const platform::DeviceContext dc : GdiTargets(state)) {
        const auto old_pen = platform::select_object(dc, null_pen);
        const auto old_brush = platform::select_object(dc, brush.value());
        // An earlier XOR pen may have left its mode in the context; this fill has to replace the
        // pixels.
        const auto old_rop = platform::set_rop2(dc, platform::rop2::kCopyPen);
        platform::polygon(dc, points);
        // GdiPens remembers its last colour and skips selecting it again, so mode, brush and pen
        // have to be put back as they were.
        if (old_rop.ok()) (void)platform::set_rop2(dc, old_rop.value());
        if (old_brush.ok()) (void)platform::select_object(dc, old_brush.value());
        if (old_pen.ok()) (void)platform::select_object(dc, old_pen.value());
    }
    // Both contexts share this brush, so it goes after the loop, once it has been selected out of
    // them; GDI does not delete a brush still in use.
    platform::delete_object(brush.value());
}

}  // namespace drivers
