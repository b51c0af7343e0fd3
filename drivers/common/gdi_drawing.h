// Drawing of the GDI drivers into the host's window context and, while the display state says
// the backing store is in use, a second time into the backing-store context.
//
// Coordinates given here are window pixels (y down) unless a function says otherwise.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "drivers/common/orbel_display_state.h"
#include "platform/draw/gdi_types.h"

namespace drivers {

// Whether the display state has the backing store in use: drawing goes into it as well, and
// what is read back comes from it.
bool backing_store_in_use(const OrbelDisplayState& state);

// The contexts a primitive is drawn into: the window context, then the backing-store context
// when the backing store is in use.
class GdiTargets {
  public:
    explicit GdiTargets(const OrbelDisplayState& state);
    const platform::DeviceContext* begin() const { return dcs_.data(); }
    const platform::DeviceContext* end() const { return dcs_.data() + count_; }

  private:
    std::array<platform::DeviceContext, 2> dcs_{};
    std::size_t count_ = 0;
};

// A polyline whose last point is extended by one pixel, so that GDI, which leaves a line's last
// pixel out, draws it: after a vertical last segment the last y moves one further in its
// direction, after a horizontal one the last x; otherwise (and after a segment of length 0) the
// point (last x, last y + 1) is appended. Drawn with the selected pen into every target.
void gdi_extended_polyline(const OrbelDisplayState& state, std::vector<platform::Point> points);

// The polygon with the selected pen and brush into every target.
void gdi_polygon(const OrbelDisplayState& state, std::span<const platform::Point> points);

// One pixel at `at` with the selected pen (MoveTo, LineTo x + 1, y + 1) into every target.
void gdi_dot(const OrbelDisplayState& state, platform::Point at);

// Fills `area` with `brush` in every target.
void gdi_fill(const OrbelDisplayState& state, platform::Rect area, platform::GdiObject brush);

}  // namespace drivers
