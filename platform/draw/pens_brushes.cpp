// Creating pens and brushes.
#include "platform/draw/pens_brushes.h"

#include "platform/draw/gdi_log.h"
#include "platform/draw/gdi_table.h"

namespace platform {

// The style constants run from 0 to 6 without a gap, so two comparisons cover them all. Both
// checks come before the lock and the table, so a refused call adds no object and logs nothing.
Result<GdiObject> create_pen(int style, int width, ColorRef color) {
    if (style < pen_style::kSolid || style > pen_style::kInsideFrame) {
        return detail::invalid_parameter("CreatePen", "no such pen style");
    }
    if (width < 0 || width > 1024) {
        return detail::invalid_parameter("CreatePen", "width outside 0 .. 1024");
    }
    detail::GdiLock state;
    const GdiObject pen = detail::add_object(*state, detail::PenData{style, width, color});
    // Logged after the object is added, because the entry ends with the new handle's number.
    log_gdi_call("CreatePen", {style, width, color, handle_number(pen)});
    return pen;
}

Result<GdiObject> create_solid_brush(ColorRef color) {
    detail::GdiLock state;
    const GdiObject brush = detail::add_object(*state, detail::BrushData{0, 0, color});
    log_gdi_call("CreateSolidBrush", {color, handle_number(brush)});
    return brush;
}

Result<GdiObject> create_hatch_brush(int hatch, ColorRef color) {
    if (hatch < hatch_style::kHorizontal || hatch > hatch_style::kDiagonalCross) {
        return detail::invalid_parameter("CreateHatchBrush", "no such hatch style");
    }
    detail::GdiLock state;
    // The first field tells hatched brushes, 2, from solid ones, 0. A solid brush leaves the hatch
    // at 0.
    const GdiObject brush = detail::add_object(*state, detail::BrushData{2, hatch, color});
    log_gdi_call("CreateHatchBrush", {hatch, color, handle_number(brush)});
    return brush;
}

}  // namespace platform
