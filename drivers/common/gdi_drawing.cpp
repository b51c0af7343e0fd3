// The GDI drivers' drawing into the window and backing-store contexts.
#include "drivers/common/gdi_drawing.h"

#include <algorithm>
#include <cstdint>

#include "platform/draw/filled_shapes.h"
#include "platform/draw/lines.h"

namespace drivers {

// Draws lines, polygons, dots and filled rectangles into the window context and, while the backing
// store is in use, again into its context. Each drawing function loops over a GdiTargets built
// from the state for that call, so a changed context takes effect at the next call. Pen and brush
// must be selected beforehand, except for gdi_fill, which is handed its brush.
bool backing_store_in_use(const OrbelDisplayState& state) {
    // With equal contexts a second pass would hit the same pixels, and an XOR pen would erase what
    // it had just drawn.
    return (state.flags & kOrbelBackingStore) != 0 &&
           state.backing_dc != platform::DeviceContext{} && state.backing_dc != state.window_dc;
}

GdiTargets::GdiTargets(const OrbelDisplayState& state) {
    if (state.window_dc != platform::DeviceContext{}) dcs_[count_++] = state.window_dc;
    if (backing_store_in_use(state)) dcs_[count_++] = state.backing_dc;
}

namespace {

// `value` one step further in the direction of `delta`, held at the 32-bit edge (the platform
// draws nothing that far out).
std::int32_t one_further(std::int32_t value, std::int64_t delta) {
    const int step = (delta > 0) - (delta < 0);
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{value} + step, INT32_MIN, INT32_MAX));
}

}  // namespace

void gdi_extended_polyline(const OrbelDisplayState& state, std::vector<platform::Point> points) {
    if (points.size() < 2) return;
    platform::Point& last = points.back();
    const platform::Point before = points[points.size() - 2];
    const std::int64_t dx = std::int64_t{last.x} - before.x;
    const std::int64_t dy = std::int64_t{last.y} - before.y;
    if (dx == 0 && dy != 0) {
        // For (2,5) to (2,9) the end becomes (2,10), so the pixel GDI leaves out lies past y 9.
        last.y = one_further(last.y, dy);
    } else if (dy == 0 && dx != 0) {
        last.x = one_further(last.x, dx);
    } else {
        // A diagonal (0,0) to (4,3) gets (4,4) appended, which puts (4,3) inside the line. The new
        // point is built before the vector can reallocate and invalidate `last`.
        points.push_back({last.x, one_further(last.y, 1)});
    }
    for (const platform::DeviceContext dc : GdiTargets(state)) platform::polyline(dc, points);
}

void gdi_polygon(const OrbelDisplayState& state, std::span<const platform::Point> points) {
    if (points.size() < 2) return;
    for (const platform::DeviceContext dc : GdiTargets(state)) platform::polygon(dc, points);
}

void gdi_dot(const OrbelDisplayState& state, platform::Point at) {
    for (const platform::DeviceContext dc : GdiTargets(state)) {
        (void)platform::move_to(dc, at);
        platform::line_to(dc, {at.x + 1, at.y + 1});
    }
}

void gdi_fill(const OrbelDisplayState& state, platform::Rect area, platform::GdiObject brush) {
    if (brush == platform::GdiObject{}) return;
    for (const platform::DeviceContext dc : GdiTargets(state)) platform::fill_rect(dc, area, brush);
}

}  // namespace drivers
