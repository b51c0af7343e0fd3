// Polygons and rectangles: scan conversion of the inside, then the outline.
#include "platform/draw/filled_shapes.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "platform/draw/canvas.h"
#include "platform/draw/device_context.h"
#include "platform/draw/gdi_log.h"
#include "platform/draw/metafile.h"
#include "platform/draw/metafile_recording.h"
#include "platform/draw/pen_stroke.h"
#include "platform/draw/raster_ops.h"

namespace platform {
namespace {

// Paints polygons and rectangles, the inside row by row with a brush and the outline as a closed
// pen stroke. polygon maps its points to device coordinates, lets fill_polygon turn each row into
// sorted edge crossings and fill between them, then strokes the same points over the result.
// rectangle and fill_rect need no crossings and fill their rows directly. In a metafile context
// polygon and rectangle draw nothing and record the coordinates as given, before any mapping.
struct Crossing {
    std::int64_t x;  // the crossing rounded up: the first dot right of it
    int winding;
    bool operator<(const Crossing& other) const { return x < other.x; }
};

// Smallest integer >= numerator / denominator (denominator > 0).
std::int64_t ceil_div(std::int64_t numerator, std::int64_t denominator) {
    // Division truncates toward zero, which already rounds a negative quotient up, so only a
    // positive remainder adds one: 7 / 2 gives 3 + 1 = 4, while -7 / 2 stays -3.
    const std::int64_t quotient = numerator / denominator;
    return quotient + ((numerator % denominator) > 0 ? 1 : 0);
}

void fill_polygon(detail::Canvas& canvas, std::span<const Point> points, int fill_mode,
                  const detail::Fill& fill, int rop) {
    if (fill.kind == detail::Fill::Kind::kNone) return;
    int top = std::numeric_limits<int>::max();
    int bottom = std::numeric_limits<int>::min();
    for (const Point& p : points) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // Rows outside the clip are never visited. A figure wholly above or below it ends with top >=
    // bottom, and the loop does not run.
    top = std::max(top, canvas.clip().top);
    bottom = std::min(bottom, canvas.clip().bottom);
    std::vector<Crossing> crossings;
    for (int y = top; y < bottom; ++y) {
        crossings.clear();
        for (std::size_t i = 0; i < points.size(); ++i) {
            Point a = points[i];
            Point b = points[(i + 1) % points.size()];
            if (a.y == b.y) continue;
            // Taken before the swap below, which puts the upper end in `a` and loses the edge's
            // direction.
            const int winding = a.y < b.y ? 1 : -1;
            if (a.y > b.y) std::swap(a, b);
            // The lower end is left out, so where one edge ends at y = 4 and the next goes on down
            // from there, row 4 crosses only the second and is not counted twice.
            if (y < a.y || y >= b.y) continue;
            // x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y), rounded up.
            const std::int64_t numerator = static_cast<std::int64_t>(a.x) * (b.y - a.y) +
                                           static_cast<std::int64_t>(y - a.y) * (b.x - a.x);
            crossings.push_back({ceil_div(numerator, b.y - a.y), winding});
        }
        std::sort(crossings.begin(), crossings.end());
        int winding = 0;
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].winding;
            // In the triangle (0, 0), (4, 0), (0, 4), row 1 has crossings at 0 (winding -1) and 3
            // (winding +1), so both modes fill dots 0 .. 2. Crossings with equal x may sort in
            // either order, as the span between them is empty.
            const bool inside = fill_mode == kWinding ? winding != 0 : i % 2 == 0;
            if (!inside) continue;
            const auto clamp = [](std::int64_t x) {
                return static_cast<int>(std::clamp<std::int64_t>(x, -(1 << 30), 1 << 30));
            };
            canvas.fill_span(y, clamp(crossings[i].x), clamp(crossings[i + 1].x), fill, rop);
        }
    }
}

void stroke_closed(detail::Canvas& canvas, std::span<const Point> points) {
    detail::PenStroke stroke(canvas);
    if (!stroke.visible()) return;
    stroke.begin_figure();
    for (std::size_t i = 0; i < points.size(); ++i) {
        stroke.segment(points[i], points[(i + 1) % points.size()]);
    }
    stroke.end_figure();
}

void fill_area(detail::Canvas& canvas, Rect area, const detail::Fill& fill, int rop) {
    for (int y = std::max(area.top, canvas.clip().top);
         y < std::min(area.bottom, canvas.clip().bottom); ++y) {
        canvas.fill_span(y, area.left, area.right, fill, rop);
    }
}

}  // namespace

Win32Error polygon(DeviceContext handle, std::span<const Point> points) {
    std::vector<std::int64_t> args = {handle_number(handle),
                                      static_cast<std::int64_t>(points.size())};
    for (const Point& p : points) args.insert(args.end(), {p.x, p.y});
    log_gdi_call("Polygon", std::move(args));
    if (points.size() < 2) return detail::invalid_parameter("Polygon", "fewer than 2 points");
    detail::GdiLock state;
    detail::DcData* dc = detail::find_dc(*state, handle);
    if (dc == nullptr) return detail::invalid_handle("Polygon");
    if (dc->metafile != nullptr) {
        // The count takes one word and each point two, so the largest record has 1 + 2 * 16383 =
        // 32767 parameter words.
        if (points.size() > 0x3FFF) return detail::invalid_parameter("Polygon", "too many points");
        std::vector<std::uint16_t> params = {static_cast<std::uint16_t>(points.size())};
        for (const Point& p : points) {
            params.push_back(static_cast<std::uint16_t>(p.x));
            params.push_back(static_cast<std::uint16_t>(p.y));
        }
        detail::record_words(*dc, meta_function::kPolygon, params);
        return Win32Error::kSuccess;
    }
    const std::vector<Point> device = detail::to_device(*dc, points);
    // Checked after the mapping, because the device coordinates are the ones that fill_polygon
    // multiplies.
    if (!detail::within_coordinate_limit(device)) {
        return detail::invalid_parameter("Polygon", "a coordinate beyond 2^24");
    }
    detail::Canvas canvas(*state, *dc);
    fill_polygon(canvas, device, dc->fill_mode, canvas.brush_fill(), dc->rop2);
    stroke_closed(canvas, device);
    return Win32Error::kSuccess;
}

Win32Error rectangle(DeviceContext handle, Rect area) {
    log_gdi_call("Rectangle",
                 {handle_number(handle), area.left, area.top, area.right, area.bottom});
    detail::GdiLock state;
    detail::DcData* dc = detail::find_dc(*state, handle);
    if (dc == nullptr) return detail::invalid_handle("Rectangle");
    if (dc->metafile != nullptr) {
        // The record stores the arguments last to first.
        detail::record_words(*dc, meta_function::kRectangle,
                             {static_cast<std::uint16_t>(area.bottom),
                              static_cast<std::uint16_t>(area.right),
                              static_cast<std::uint16_t>(area.top),
                              static_cast<std::uint16_t>(area.left)});
        return Win32Error::kSuccess;
    }
    detail::Canvas canvas(*state, *dc);
    area = detail::to_device(*dc, area);
    if (area.empty()) return Win32Error::kSuccess;
    const Point corners_given[] = {{area.left, area.top}, {area.right, area.bottom}};
    if (!detail::within_coordinate_limit(corners_given)) {
        return detail::invalid_parameter("Rectangle", "a coordinate beyond 2^24");
    }
    // With no outline to draw, the brush takes the boundary dots as well.
    if (!detail::PenStroke(canvas).visible()) {
        fill_area(canvas, area, canvas.brush_fill(), dc->rop2);
        return Win32Error::kSuccess;
    }
    const bool one_column = std::int64_t{area.right} - area.left == 1;
    if (one_column || std::int64_t{area.bottom} - area.top == 1) {
        // One dot wide or high: the outline is one line over every dot of the area.
        detail::PenStroke stroke(canvas);
        stroke.begin_figure();
        stroke.segment({area.left, area.top},
                       one_column ? Point{area.left, area.bottom} : Point{area.right, area.top});
        stroke.end_figure();
        return Win32Error::kSuccess;
    }
    // Both sides are at least 2 here, so the inner area can be empty but not inverted. For (0,
    // 0)-(5, 4) the brush fills dots 1 .. 3 by 1 .. 2, and the outline runs through the corners
    // (0, 0), (4, 0), (4, 3) and (0, 3).
    fill_area(canvas, {area.left + 1, area.top + 1, area.right - 1, area.bottom - 1},
              canvas.brush_fill(), dc->rop2);
    const Point corners[] = {{area.left, area.top},
                             {area.right - 1, area.top},
                             {area.right - 1, area.bottom - 1},
                             {area.left, area.bottom - 1}};
    stroke_closed(canvas, corners);
    return Win32Error::kSuccess;
}

Win32Error fill_rect(DeviceContext handle, Rect area, GdiObject brush) {
    log_gdi_call("FillRect", {handle_number(handle), area.left, area.top, area.right, area.bottom,
                              handle_number(brush)});
    detail::GdiLock state;
    detail::DcData* dc = detail::find_dc(*state, handle);
    if (dc == nullptr || detail::find_object<detail::BrushData>(*state, brush) == nullptr) {
        return detail::invalid_handle("FillRect");
    }
    // The canvas takes its fill from the context's brush slot, so the given brush is put there for
    // the drawing and the selected one put back afterwards. The lock is held throughout and the
    // slot ends as it began, so no selection is counted.
    const GdiObject selected = std::exchange(dc->brush, brush);
    detail::Canvas canvas(*state, *dc);
    fill_area(canvas, detail::to_device(*dc, area), canvas.brush_fill(), rop2::kCopyPen);
    dc->brush = selected;
    return Win32Error::kSuccess;
}

}  // namespace platform
