// Filled and framed rectangles of the plain look.
#include "platform/plain_look.h"

#include "platform/draw/device_context.h"
#include "platform/draw/filled_shapes.h"
#include "platform/draw/pens_brushes.h"

namespace platform::look {

// Paints with a solid brush that lives for one call; if the brush cannot be made, nothing is
// drawn. A frame is four such fills.
void fill(DeviceContext dc, Rect area, ColorRef color) {
    auto brush = create_solid_brush(color);
    if (!brush) return;
    (void)fill_rect(dc, area, *brush);
    delete_object(*brush);
}

void frame(DeviceContext dc, Rect area, ColorRef color) {
    fill(dc, {area.left, area.top, area.right, area.top + 1}, color);
    // The right and bottom edges are exclusive, so with bottom 5 this strip covers row 4.
    fill(dc, {area.left, area.bottom - 1, area.right, area.bottom}, color);
    fill(dc, {area.left, area.top, area.left + 1, area.bottom}, color);
    fill(dc, {area.right - 1, area.top, area.right, area.bottom}, color);
}

}  // namespace platform::look
