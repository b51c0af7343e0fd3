// Internal to the drawing services: a canvas, the surface of a device context within its clip,
// painted dot by dot or span by span with a raster operation, and the brush fills it paints with
// (rules in pens_brushes.h).
#pragma once

#include <cstdint>

#include "platform/draw/gdi_table.h"

namespace platform::detail {

struct Fill {
    enum class Kind { kNone, kSolid, kHatched };
    Kind kind = Kind::kNone;
    int hatch = 0;
    std::uint32_t fore = 0;  // solid colour, or the hatch lines
    std::uint32_t back = 0;  // the dots between hatch lines in OPAQUE mode
    bool opaque = false;
};

class Canvas {
  public:
    Canvas(GdiState& state, DcData& dc);

    GdiState& state() { return state_; }
    DcData& dc() { return dc_; }
    Surface& surface() { return surface_; }
    const Rect& clip() const { return clip_; }
    std::uint32_t mask() const { return mask_; }

    bool inside(int x, int y) const {
        return x >= clip_.left && x < clip_.right && y >= clip_.top && y < clip_.bottom;
    }

    // Combines `value` into dot (x, y) by `rop` when the dot lies inside the clip.
    void paint(int x, int y, std::uint32_t value, int rop);

    // Paints the dots x0 .. x1 - 1 of row y with `fill` by `rop`, clipped.
    void fill_span(int y, int x0, int x1, const Fill& fill, int rop);

    // The fill of the context's selected brush.
    Fill brush_fill();

    // The pixel value of a colour reference in this context.
    std::uint32_t value_of(ColorRef color);

  private:
    // Writes `value` to the dots x0 .. x1 - 1 of row y, already clipped.
    void fill_row(int y, int x0, int x1, std::uint32_t value);

    GdiState& state_;
    DcData& dc_;
    Surface& surface_;
    Rect clip_;
    std::uint32_t mask_;
};

// The bounds of the context's surface within its clip region.
Rect clip_box_of(const DcData& dc);

}  // namespace platform::detail
