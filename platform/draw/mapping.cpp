// Mapping modes, origins and extents.
#include "platform/draw/mapping.h"

#include <cstdint>
#include <cstdlib>

#include "platform/draw/gdi_log.h"
#include "platform/draw/gdi_table.h"
#include "platform/draw/metafile_recording.h"

namespace platform {
namespace {

using detail::DcData;
using detail::GdiLock;

// Metafile functions of the setters.
constexpr std::uint16_t kMetaSetMapMode = 0x0103;
constexpr std::uint16_t kMetaSetWindowOrg = 0x020B;
constexpr std::uint16_t kMetaSetWindowExt = 0x020C;
constexpr std::uint16_t kMetaSetViewportOrg = 0x020D;
constexpr std::uint16_t kMetaSetViewportExt = 0x020E;

// numerator / denominator rounded to the nearest whole number, halves away from zero.
std::int64_t divide_rounded(std::int64_t numerator, std::int64_t denominator) {
    // Moves the sign to the numerator, so the rounding below deals with a positive denominator.
    // The denominator must not be 0; set_extent ensures that by refusing zero extents.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    const std::int64_t half = denominator / 2;
    // Integer division truncates towards zero, so a negative numerator is rounded as its positive
    // mirror: 7 / 2 gives (7 + 1) / 2 = 4, and -7 / 2 gives -4.
    return numerator >= 0 ? (numerator + half) / denominator : -((-numerator + half) / denominator);
}

std::int32_t map_axis(std::int32_t value, std::int32_t window_origin, std::int32_t window_extent,
                      std::int32_t viewport_extent, std::int32_t viewport_origin) {
    // Works in 64 bits because the product can exceed 32 even for modest inputs. Value 30 with
    // window origin 10, window extent 100 and viewport extent 50 gives 20 * 50 / 100 = 10.
    const std::int64_t scaled =
        divide_rounded((std::int64_t{value} - window_origin) * viewport_extent, window_extent);
    // Added after rounding, so moving the viewport origin shifts a drawing by whole pixels without
    // changing its shape.
    return static_cast<std::int32_t>(scaled + viewport_origin);
}

// Shrinks the viewport extent that scales more, so both axes scale alike.
void fix_isotropic(detail::Mapping& mapping) {
    // Compares magnitudes, because a negative extent only flips an axis and says nothing about its
    // scale.
    const double x_scale = std::abs(static_cast<double>(mapping.viewport_extent.width) /
                                    mapping.window_extent.width);
    const double y_scale = std::abs(static_cast<double>(mapping.viewport_extent.height) /
                                    mapping.window_extent.height);
    const auto shrink = [](std::int32_t& side, double factor) {
        const std::int32_t sign = side < 0 ? -1 : 1;
        const auto shrunk = static_cast<std::int32_t>(std::abs(side) * factor + 0.5);
        // Keeps the sign so a flipped axis stays flipped, and stops at 1 so the axis does not
        // collapse to nothing.
        side = sign * (shrunk == 0 ? 1 : shrunk);
    };
    // Both scales were measured before any change, so at most one side shrinks. A 100 by 100
    // window on a 200 by 100 viewport has scales 2 and 1, and the width becomes 200 * 0.5 = 100.
    if (x_scale > y_scale) shrink(mapping.viewport_extent.width, y_scale / x_scale);
    if (y_scale > x_scale) shrink(mapping.viewport_extent.height, x_scale / y_scale);
}

// Shared path of the setters: log, lock, find the context, then run the change. The change runs
// with the lock held, so it must not take a GdiLock itself, and its result type must be
// constructible from a Win32Error for the unknown-handle return.
template <class Change>
auto change_mapping(const char* call, DeviceContext handle, std::initializer_list<std::int64_t> args,
                    Change change) -> decltype(change(std::declval<DcData&>())) {
    std::vector<std::int64_t> logged = {handle_number(handle)};
    logged.insert(logged.end(), args);
    log_gdi_call(call, std::move(logged));
    GdiLock state;
    DcData* dc = detail::find_dc(*state, handle);
    if (dc == nullptr) return detail::invalid_handle(call);
    return change(*dc);
}

// The getters' counterpart of change_mapping. It logs nothing, as reading changes no state, and
// passes the context as const; the same ban on locking inside the callback applies.
template <class Read>
auto read_mapping(const char* call, DeviceContext handle, Read read)
    -> decltype(read(std::declval<const DcData&>())) {
    GdiLock state;
    const DcData* dc = detail::find_dc(*state, handle);
    if (dc == nullptr) return detail::invalid_handle(call);
    return read(*dc);
}

// Records a setter's two 16-bit values, y first as the metafile holds them.
void record_pair(DcData& dc, std::uint16_t function, std::int32_t x, std::int32_t y) {
    if (dc.metafile != nullptr) {
        // Only the low 16 bits of each value are recorded, so -5 becomes 0xFFFB.
        detail::record_words(dc, function,
                             {static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(x)});
    }
}

Result<Size> set_extent(const char* call, DeviceContext handle, Size extent, bool window) {
    return change_mapping(call, handle, {extent.width, extent.height},
                          [&](DcData& dc) -> Result<Size> {
                              // Refused before anything is recorded or stored, which keeps zero
                              // out of both the metafile and the divisions by the window extent.
                              if (extent.width == 0 || extent.height == 0) {
                                  return detail::invalid_parameter(call, "an extent of 0");
                              }
                              // Recorded ahead of the text mode test, so a metafile keeps the call
                              // even when the context's own mapping ignores it.
                              record_pair(dc, window ? kMetaSetWindowExt : kMetaSetViewportExt,
                                          extent.width, extent.height);
                              detail::Mapping& mapping = dc.mapping;
                              Size& slot = window ? mapping.window_extent : mapping.viewport_extent;
                              // Copied before slot, a reference into the mapping, is overwritten.
                              const Size previous = slot;
                              // Text mode keeps its extents at 1 by 1: the call succeeds and
                              // returns the old extent but changes nothing.
                              if (mapping.mode == map_mode::kText) return previous;
                              slot = extent;
                              // Either setter may shrink the viewport extent here. With a 100 by
                              // 100 window, asking for a viewport of 300 by 200 leaves 200 by 200.
                              if (mapping.mode == map_mode::kIsotropic) fix_isotropic(mapping);
                              return previous;
                          });
}

// Origins take effect in all the modes, text mode included, so unlike set_extent there is no test
// of the mode.
Result<Point> set_origin(const char* call, DeviceContext handle, Point origin, bool window) {
    return change_mapping(call, handle, {origin.x, origin.y}, [&](DcData& dc) -> Result<Point> {
        record_pair(dc, window ? kMetaSetWindowOrg : kMetaSetViewportOrg, origin.x, origin.y);
        Point& slot = window ? dc.mapping.window_origin : dc.mapping.viewport_origin;
        return std::exchange(slot, origin);
    });
}

}  // namespace

Result<int> set_map_mode(DeviceContext handle, int mode) {
    return change_mapping("SetMapMode", handle, {mode}, [&](DcData& dc) -> Result<int> {
        // An unknown mode is refused before recording, leaving the context as it was.
        if (mode != map_mode::kText && mode != map_mode::kIsotropic &&
            mode != map_mode::kAnisotropic) {
            return detail::invalid_parameter("SetMapMode", "no such mapping mode");
        }
        if (dc.metafile != nullptr) {
            detail::record_words(dc, kMetaSetMapMode, {static_cast<std::uint16_t>(mode)});
        }
        detail::Mapping& mapping = dc.mapping;
        const int previous = std::exchange(mapping.mode, mode);
        // Unit extents let map_axis serve text mode without a special case, as only the origins
        // then shift a point. The origins themselves are not reset.
        if (mode == map_mode::kText) {
            mapping.window_extent = {1, 1};
            mapping.viewport_extent = {1, 1};
        }
        // Applies to the extents already in place, so a switch from anisotropic mode can shrink
        // the viewport at once.
        if (mode == map_mode::kIsotropic) fix_isotropic(mapping);
        return previous;
    });
}

Result<int> get_map_mode(DeviceContext handle) {
    return read_mapping("GetMapMode", handle,
                        [](const DcData& dc) -> Result<int> { return dc.mapping.mode; });
}

Result<Point> set_window_org(DeviceContext dc, Point origin) {
    return set_origin("SetWindowOrgEx", dc, origin, true);
}
Result<Point> set_viewport_org(DeviceContext dc, Point origin) {
    return set_origin("SetViewportOrgEx", dc, origin, false);
}
Result<Size> set_window_ext(DeviceContext dc, Size extent) {
    return set_extent("SetWindowExtEx", dc, extent, true);
}
Result<Size> set_viewport_ext(DeviceContext dc, Size extent) {
    return set_extent("SetViewportExtEx", dc, extent, false);
}

Result<Size> get_viewport_ext(DeviceContext handle) {
    return read_mapping("GetViewportExtEx", handle, [](const DcData& dc) -> Result<Size> {
        // The extent in effect, which in isotropic mode may be smaller than the one last set.
        return dc.mapping.viewport_extent;
    });
}

Result<Point> logical_to_device(DeviceContext handle, Point point) {
    return read_mapping("LPtoDP", handle, [&](const DcData& dc) -> Result<Point> {
        return detail::to_device(dc, point);
    });
}

Point detail::to_device(const DcData& dc, Point point) {
    const Mapping& m = dc.mapping;
    return {map_axis(point.x, m.window_origin.x, m.window_extent.width, m.viewport_extent.width,
                     m.viewport_origin.x),
            map_axis(point.y, m.window_origin.y, m.window_extent.height,
                     m.viewport_extent.height, m.viewport_origin.y)};
}

Rect detail::to_device(const DcData& dc, Rect area) {
    const Point first = to_device(dc, Point{area.left, area.top});
    const Point second = to_device(dc, Point{area.right, area.bottom});
    // A negative extent flips an axis and swaps the corners. With unit extents except a viewport
    // height of -1 and origins at 0, {0, 0, 10, 20} maps to (0, 0) and (10, -20), which are
    // ordered into {0, -20, 10, 0}.
    return ordered({first.x, first.y, second.x, second.y});
}

std::vector<Point> detail::to_device(const DcData& dc, std::span<const Point> points) {
    // Works on a copy, so the caller's points stay logical; an empty span gives an empty vector.
    std::vector<Point> device(points.begin(), points.end());
    for (Point& p : device) p = to_device(dc, p);
    return device;
}

}  // namespace platform
