// GdiDriver: dispatch of the shared codes, the layout of requests 1 and 57, termination,
// viewport clearing, device information and the drawing requests.
#include "drivers/common/gdi_driver.h"

#include <algorithm>
#include <cmath>

#include "drivers/common/colour_numbers.h"
#include "drivers/common/gdi_drawing.h"
#include "drivers/common/gdi_result.h"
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

}  // namespace

GdiDriver::GdiDriver(const GdiDriverProfile& profile, const GdiScreenColors& screen)
    : profile_(profile), screen_(screen) {}

GdiDriver::~GdiDriver() = default;

int GdiDriver::colour(std::int16_t number) {
    return resolve_colour(number);
}

platform::Point GdiDriver::to_window(std::int32_t x, std::int32_t y) const {
    return {x, static_cast<std::int32_t>(
                   std::clamp<std::int64_t>(std::int64_t{top_} - y, INT32_MIN, INT32_MAX))};
}

platform::Rect GdiDriver::window_rect(const GdiViewportRect& rect) const {
    return {rect.x0, top_ - rect.y1, rect.x1 + 1, top_ - rect.y0 + 1};
}

platform::Rect GdiDriver::client_area(const OrbelDisplayState& state) const {
    const auto area = platform::client_rect(state.drawing_window);
    if (area.ok()) return area.value();
    return {0, 0, state.screen_width, state.screen_height};
}

bool GdiDriver::handle(OrbelDisplayState& state, OrbelPacket& packet) {
    switch (packet.code()) {
        case OREQ_INITIALIZE:
            state_ = &state;
            state.flags |= kOrbelInitialised;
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
            packet.set_short(2, 0);
            return true;
        case OREQ_VIEWPORT_LIMIT:
            packet.set_short(2, kOrbelViewportCount);
            return true;
        case OREQ_DEVICE_INFO:
            return device_info(state, packet);
        default:
            return draw_request(state, packet) || text_request(state, packet) ||
                   screen_transfer(state, packet);
    }
}

void GdiDriver::layout(OrbelDisplayState& state, OrbelPacket& packet) {
    pens_.forget();
    state.reinit_marker = -1;
    realize_host_palette(state);

    const platform::DeviceContext dc = state.window_dc;
    if (state.host_font != platform::GdiObject{})
        (void)platform::select_object(dc, state.host_font);
    const platform::TextMetrics metrics =
        value_or(platform::text_metrics(dc), platform::TextMetrics{});
    const int cell_width = std::max(1, metrics.average_char_width + metrics.average_char_width / 2);
    const auto cell_sum = static_cast<std::int16_t>(metrics.height + metrics.external_leading + 1);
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
    top_ = std::max(height - 1, 1);
    const int sample_width =
        value_or(platform::text_extent(dc, kGdiTextSample), platform::Size{}).width;
    text_area_x_ = width - sample_width;
    int reply_rows = 0;
    row_count_ = 0;
    if (state.text_area_mode != 1) {
        reply_rows = rows;
        if (columns < kTextAreaMinimumColumns || height < cell_height) {
            state.text_area_mode = 2;
        } else {
            state.text_area_mode = 0;
            row_count_ = rows;
            right_edge_ = text_area_x_ - 2;
        }
    }
    text_y_ = -1;

    const bool window_was_backing =
        state.window_dc != platform::DeviceContext{} && state.window_dc == state.backing_dc;
    if (state.backing_dc == platform::DeviceContext{} || window_was_backing ||
        width != last_width_ || height != last_height_) {
        create_backing_store(state);
        if (window_was_backing && (state.backing_options & kOrbelKeepBackingDc) != 0) {
            state.window_dc = state.backing_dc;
        }
    }
    last_width_ = width;
    last_height_ = height;
    clear_window(state, profile_.clear_whole_backing_bitmap
                            ? std::optional<platform::Rect>(platform::Rect{0, 0, width, height})
                            : std::optional<platform::Rect>(client_area(state)));
    pens_.set_pen(state, 0, 0);

    packet.set_short(2, 1);
    packet.set_int(4, profile_.layout_capabilities);
    packet.set_short(8, static_cast<std::int16_t>(packet.short_at(8) | 0xe010));
    packet.set_short(12, static_cast<std::int16_t>(right_edge_));
    packet.set_short(14, static_cast<std::int16_t>(top_));
    packet.set_short(16, static_cast<std::int16_t>(width - 1));
    packet.set_short(18, 256);
    packet.set_short(20, static_cast<std::int16_t>(kGdiTextSample.size()));
    packet.set_short(22, static_cast<std::int16_t>(reply_rows));
    packet.set_short(24, 15);
    packet.set_byte(26, 0);
    packet.set_byte(27, 2);
    packet.set_short(28, static_cast<std::int16_t>(value_or(
                             platform::device_caps(dc, platform::device_cap::kLogPixelsX), 96)));
    packet.set_short(30, static_cast<std::int16_t>(value_or(
                             platform::device_caps(dc, platform::device_cap::kLogPixelsY), 96)));
    packet.set_byte(32, 0);
    packet.set_byte(33, 0);
    packet.set_short(34, static_cast<std::int16_t>(top_));
    packet.set_short(36, static_cast<std::int16_t>(columns * cell_width));
    packet.set_short(38, static_cast<std::int16_t>(rows * cell_height));
    packet.set_short(40, static_cast<std::int16_t>(columns));
    packet.set_short(42, static_cast<std::int16_t>(rows));
    packet.set_short(44, static_cast<std::int16_t>(cell_width));
    packet.set_short(46, static_cast<std::int16_t>(cell_height));
    packet.set_short(48, 0);
    packet.set_int(50, 0);
    after_layout(state);
}

void GdiDriver::clear_window(const OrbelDisplayState& state,
                             std::optional<platform::Rect> backing_area) {
    if (state.background_brush == platform::GdiObject{}) return;
    if (state.window_dc != platform::DeviceContext{} && !platform::is_iconic(state.frame_window)) {
        platform::fill_rect(state.window_dc, client_area(state), state.background_brush);
    }
    if (backing_area && state.backing_dc != platform::DeviceContext{} &&
        state.backing_dc != state.window_dc) {
        platform::fill_rect(state.backing_dc, *backing_area, state.background_brush);
    }
}

void GdiDriver::terminate(OrbelDisplayState& state) {
    if ((state.flags & kOrbelInitialised) == 0) return;
    before_terminate(state);
    state.flags &= ~kOrbelInitialised;
    clear_window(state, std::nullopt);
    pens_.release(state.window_dc);
    release_backing_store(state);
}

bool GdiDriver::clear_viewport(OrbelDisplayState& state, OrbelPacket& packet) {
    const int number = packet.short_at(4);
    if (number < 0 || number >= kOrbelViewportCount) return false;
    for (const platform::DeviceContext dc : {state.window_dc, state.backing_dc}) {
        if (dc != platform::DeviceContext{}) (void)platform::select_clip_region(dc, {});
    }
    std::optional<platform::Rect> area;
    if (number == 0) {
        area = platform::Rect{0, 0, right_edge_ + 1, top_ + 1};
    } else if (const auto rect = viewport_rect(number, true)) {
        area = window_rect(*rect);
    }
    if (area) gdi_fill(state, *area, state.background_brush);
    packet.set_short(2, 0);
    return true;
}

bool GdiDriver::device_info(OrbelDisplayState& state, OrbelPacket& packet) {
    const bool accelerated = profile_.device_info == GdiDriverProfile::DeviceInfo::kAccelerated;
    const int width = state.screen_width;
    const int height = state.screen_height;
    const int cell_width = std::max<int>(1, state.cell_width);
    const int cell_height = std::max<int>(1, state.cell_height);
    const bool palette = screen_.palette_device();
    const bool true_colour = screen_.depth == 24;
    if (accelerated) {
        packet.set_short(4, static_cast<std::int16_t>(width));
        packet.set_short(6, static_cast<std::int16_t>(height));
        packet.set_int(10, 513623);
        packet.set_int(14, true_colour ? 0x20008 : 0x20004);
        packet.set_short(38, static_cast<std::int16_t>(state.text_columns * cell_width));
        packet.set_short(40, static_cast<std::int16_t>(state.text_rows * cell_height));
    } else {
        packet.set_short(4, static_cast<std::int16_t>(right_edge_));
        packet.set_short(6, static_cast<std::int16_t>(top_));
        packet.set_short(8, static_cast<std::int16_t>(packet.short_at(8) | 0xa010));
        packet.set_int(10, packet.int_at(10) | 0x1001);
        packet.set_int(14, (true_colour ? 2056 : 2052) | 0x20000);
        packet.set_short(38, static_cast<std::int16_t>(width));
        packet.set_short(40, static_cast<std::int16_t>(height));
    }
    packet.set_short(18, 1);
    packet.set_short(20, 96);
    packet.set_short(22, 0);
    packet.set_short(24, 2);
    packet.set_short(26, 0);
    packet.set_short(28, 8);
    packet.set_short(30, palette ? 256 : 0);
    packet.set_short(32, static_cast<std::int16_t>(screen_.levels - 1));
    packet.set_short(34, static_cast<std::int16_t>(palette ? screen_.levels : 0));
    packet.set_short(36, 0);
    packet.set_short(42, static_cast<std::int16_t>(cell_width));
    packet.set_short(44, static_cast<std::int16_t>(cell_height));
    packet.set_short(46, static_cast<std::int16_t>(width / cell_width));
    packet.set_short(48, static_cast<std::int16_t>(height / cell_height));
    packet.set_short(50, static_cast<std::int16_t>(width));
    packet.set_short(52, static_cast<std::int16_t>(height));
    packet.set_short(54, 1);
    packet.set_short(56, 1);
    const int current = state.current_viewport;
    packet.set_short(58, static_cast<std::int16_t>(current));
    if (current != 0) {
        GdiViewportRect rect;
        if (current > 0 && current < kOrbelViewportCount) {
            if (const auto found = viewport_rect(current, false)) {
                rect = *found;
                device_info_asked(current);
            }
        }
        packet.set_short(60, static_cast<std::int16_t>(rect.x1 - rect.x0));
        packet.set_short(62, static_cast<std::int16_t>(rect.y1 - rect.y0));
        packet.set_short(64, static_cast<std::int16_t>(rect.x0));
        packet.set_short(66, static_cast<std::int16_t>(rect.y0));
    }
    packet.set_short(68, 0);
    packet.set_int(70, width);
    packet.set_int(74, height);
    packet.set_int(78, 0);
    return true;
}

bool GdiDriver::draw_request(OrbelDisplayState& state, OrbelPacket& packet) {
    switch (packet.code()) {
        case OREQ_DOT: {
            const int y = packet.short_at(4);
            pens_.set_pen(state, kXorColour, 0);
            gdi_dot(state, {packet.short_at(2), profile_.dot_from_bottom ? top_ - y : y});
            return true;
        }
        case OREQ_VECTOR:
        case OREQ_VIEWPORT_VECTOR:
            pens_.set_pen(state, colour(packet.short_at(10)), packet.short_at(12));
            gdi_extended_polyline(state, {to_window(packet.short_at(2), packet.short_at(4)),
                                          to_window(packet.short_at(6), packet.short_at(8))});
            return true;
        case OREQ_FILL_POLYGON: {
            const int count = packet.short_at(6);
            if (count < 0 || count > kOrbelPolygonPoints) return false;
            std::vector<platform::Point> points;
            for (int i = 0; i < count; ++i) {
                points.push_back(
                    to_window(packet.short_at(8 + 4 * i), packet.short_at(10 + 4 * i)));
            }
            pens_.set_fill(state, colour(packet.short_at(2)), packet.short_at(4));
            gdi_polygon(state, points);
            return true;
        }
        case OREQ_POLYLINE: {
            const int count = packet.short_at(8);
            if (count < 0 || !OrbelPacket::fits(10, 8 * static_cast<std::size_t>(count)))
                return false;
            std::vector<platform::Point> points;
            for (int i = 0; i < count; ++i) {
                points.push_back(to_window(packet.int_at(10 + 8 * i), packet.int_at(14 + 8 * i)));
            }
            if (count < 2) return true;
            pens_.set_pen(state, colour(packet.short_at(4)), packet.short_at(6));
            gdi_extended_polyline(state, std::move(points));
            return true;
        }
        case OREQ_RENDER_FILL_POLYGON:
        case OREQ_RENDER_FILL_POLYGON_RGB: {
            const bool rgb = packet.code() == OREQ_RENDER_FILL_POLYGON_RGB;
            const int count = packet.short_at(rgb ? 60 : 8);
            if (count < 0 || count > kOrbelRenderPolygonPoints) return false;
            const std::size_t xs = rgb ? 62 : 10;
            const std::size_t ys = rgb ? 82 : 30;
            std::vector<platform::Point> points;
            for (int i = 0; i < count; ++i) {
                points.push_back({packet.short_at(xs + 2 * i), packet.short_at(ys + 2 * i)});
            }
            platform::ColorRef color = platform::palette_index(packet.ushort_at(4));
            if (rgb) {
                const double k = packet.double_at(52) * 255;
                // Out-of-range or not-a-number products would not convert: clamp to a byte.
                const auto component = [k](double value) {
                    const double product = value * k;
                    return static_cast<std::uint8_t>(
                        std::isnan(product) ? 0 : std::clamp(product, 0.0, 255.0));
                };
                color =
                    platform::rgb(component(packet.double_at(4)), component(packet.double_at(12)),
                                  component(packet.double_at(20)));
            }
            solid_polygon(state, points, color);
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
    if (!brush.ok()) return;
    const platform::GdiObject null_pen = platform::stock_object(platform::StockObject::kNullPen);
    for (const platform::DeviceContext dc : GdiTargets(state)) {
        const auto old_pen = platform::select_object(dc, null_pen);
        const auto old_brush = platform::select_object(dc, brush.value());
        const auto old_rop = platform::set_rop2(dc, platform::rop2::kCopyPen);
        platform::polygon(dc, points);
        if (old_rop.ok()) (void)platform::set_rop2(dc, old_rop.value());
        if (old_brush.ok()) (void)platform::select_object(dc, old_brush.value());
        if (old_pen.ok()) (void)platform::select_object(dc, old_pen.value());
    }
    platform::delete_object(brush.value());
}

}  // namespace drivers
