// Lines and polylines.
#include "platform/draw/lines.h"

#include <vector>

#include "platform/draw/canvas.h"
#include "platform/draw/gdi_log.h"
#include "platform/draw/pen_stroke.h"

namespace platform {
namespace {

// Draws figures by mapping logical points to device coordinates and passing consecutive pairs to a
// PenStroke, between begin_figure and end_figure. The public calls log their arguments first, so a
// refused call is still logged, and they finish their checks before any stroke, so it draws
// nothing. The current position is shared by move_to and line_to alone and is stored in logical
// coordinates.
void stroke_polyline(detail::PenStroke& stroke, std::span<const Point> points) {
    stroke.begin_figure();
    for (std::size_t i = 1; i < points.size(); ++i) stroke.segment(points[i - 1], points[i]);
    stroke.end_figure();
}

void append_points(std::vector<std::int64_t>& args, std::span<const Point> points) {
    for (const Point& p : points) {
        args.push_back(p.x);
        args.push_back(p.y);
    }
}

Win32Error beyond_limit(const char* call) {
    return detail::invalid_parameter(call, "a coordinate beyond 2^24");
}

}  // namespace

Result<Point> move_to(DeviceContext handle, Point to) {
    log_gdi_call("MoveToEx", {handle_number(handle), to.x, to.y});
    detail::GdiLock state;
    detail::DcData* dc = detail::find_dc(*state, handle);
    if (dc == nullptr) return detail::invalid_handle("MoveToEx");
    // Stored unmapped, so a mapping change before the next line_to also moves where that line
    // starts.
    return std::exchange(dc->position, to);
}

Win32Error line_to(DeviceContext handle, Point to) {
    log_gdi_call("LineTo", {handle_number(handle), to.x, to.y});
    detail::GdiLock state;
    detail::DcData* dc = detail::find_dc(*state, handle);
    if (dc == nullptr) return detail::invalid_handle("LineTo");
    const Point line[] = {detail::to_device(*dc, dc->position), detail::to_device(*dc, to)};
    if (!detail::within_coordinate_limit(line)) return beyond_limit("LineTo");
    detail::Canvas canvas(*state, *dc);
    detail::PenStroke stroke(canvas);
    stroke_polyline(stroke, line);
    // Reached only after drawing, so a refused line leaves the current position where it was.
    dc->position = to;
    return Win32Error::kSuccess;
}

Win32Error polyline(DeviceContext handle, std::span<const Point> points) {
    std::vector<std::int64_t> args = {handle_number(handle),
                                      static_cast<std::int64_t>(points.size())};
    // The log holds the handle, the point count, then the pairs: a line from (0,0) to (4,2) logs
    // 2, 0, 0, 4, 2 after the handle.
    append_points(args, points);
    log_gdi_call("Polyline", std::move(args));
    // Tested before the handle is looked up, so one point on an unknown context reports the
    // parameter, not the handle.
    if (points.size() < 2) return detail::invalid_parameter("Polyline", "fewer than 2 points");
    detail::GdiLock state;
    detail::DcData* dc = detail::find_dc(*state, handle);
    if (dc == nullptr) return detail::invalid_handle("Polyline");
    const std::vector<Point> device = detail::to_device(*dc, points);
    if (!detail::within_coordinate_limit(device)) return beyond_limit("Polyline");
    detail::Canvas canvas(*state, *dc);
    detail::PenStroke stroke(canvas);
    stroke_polyline(stroke, device);
    return Win32Error::kSuccess;
}

Win32Error poly_polyline(DeviceContext handle, std::span<const Point> points,
                         std::span<const std::uint32_t> counts) {
    std::vector<std::int64_t> args = {handle_number(handle),
                                      static_cast<std::int64_t>(counts.size())};
    args.insert(args.end(), counts.begin(), counts.end());
    // Logs all the points given, including any that the counts leave over.
    append_points(args, points);
    log_gdi_call("PolyPolyline", std::move(args));
    std::size_t needed = 0;
    for (const std::uint32_t count : counts) {
        // The counts are checked in full before drawing, so a bad one late in the list cannot
        // leave the earlier polylines painted.
        if (count < 2) return detail::invalid_parameter("PolyPolyline", "a count below 2");
        needed += count;
    }
    if (needed > points.size()) {
        return detail::invalid_parameter("PolyPolyline", "counts need more points than given");
    }
    detail::GdiLock state;
    detail::DcData* dc = detail::find_dc(*state, handle);
    if (dc == nullptr) return detail::invalid_handle("PolyPolyline");
    // Points beyond the counts are not mapped or checked, so a huge coordinate among them does not
    // refuse the call.
    const std::vector<Point> device = detail::to_device(*dc, points.first(needed));
    if (!detail::within_coordinate_limit(device)) return beyond_limit("PolyPolyline");
    detail::Canvas canvas(*state, *dc);
    detail::PenStroke stroke(canvas);
    std::size_t first = 0;
    for (const std::uint32_t count : counts) {
        // Each count makes a figure of its own, with no line joining it to the next. Counts 2 and
        // 3 take points 0 to 1 and 2 to 4, giving one segment and then two.
        stroke_polyline(stroke, std::span<const Point>(device).subspan(first, count));
        first += count;
    }
    return Win32Error::kSuccess;
}

}  // namespace platform
