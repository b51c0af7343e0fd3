// The viewport's filled polygons, dot rows, graphics texts and image scan lines.
#include <algorithm>
#include <cstring>

#include "dldriver/dl_dot_row.h"
#include "dldriver/dl_graphics.h"
#include "dldriver/dl_image_drawable.h"
#include "dldriver/dl_polygon.h"
#include "dldriver/dl_text_drawable.h"
#include "dldriver/dl_viewport.h"

// Joins polygons that continue a strip. If colour and flags agree and the first two points equal
// the last two pending ones, only the points after them are appended: 4 pending points and a
// polygon of 4 make 6. A polygon that would not fit flushes the pending one and starts anew; one
// longer than the buffer is cut to it.
void DL_Viewport::add_polygon(int colour, int flags, int n, const DL_Point* points) {
    if (n < 3) return;
    n = std::min(n, kPendingPoints);
    const int c = pending_polygon_count;
    if (c > 0 && colour == pending_colour && flags == pending_flags && n + c - 2 <= kPendingPoints &&
        points[0] == pending_points[c - 2] && points[1] == pending_points[c - 1]) {
        std::copy(points + 2, points + n, pending_points + c);
        pending_polygon_count = n + c - 2;
        return;
    }
    flush_pending_shapes();
    pending_colour = colour;
    pending_flags = flags;
    std::copy(points, points + n, pending_points);
    pending_polygon_count = n;
    if (immediate) flush_pending_polygon();
}

void DL_Viewport::flush_pending_polygon() {
    flush_pending_polyline();
    if (pending_polygon_count == 0) return;
    const int count = pending_polygon_count;
    // Zeroed before the shape is queued, so that a flush reached from there would find nothing
    // pending and not queue it twice.
    pending_polygon_count = 0;
    queue_shape(DL_List_Selector::select(pending_flags, pending_colour), DL_New_Polygon, count);
}

void DL_Viewport::add_grid(int count, int x, int y, int dx, int dy, int) {
    // Earlier shapes are flushed first to keep the drawing order. If the pool has no block, the
    // row is left out.
    flush_pending_shapes();
    if (auto* row = DL_Pool_New<DL_Dot_Row_Drawable>(DL_Point{x, y}, DL_Point{dx, dy}, count))
        graphics->push_deferred(*this, {6, 0, 0, 0}, row);
}

void DL_Viewport::add_text(int, int text_colour, int, int x, int y, int cell_width,
                           int cell_height, const char* characters, int length) {
    flush_pending_shapes();
    // The width is multiplied in 64 bits, so a long text does not overflow int in the product, and
    // then narrowed: 10 characters of width 8 give 80.
    const DL_Point size{static_cast<std::int32_t>(std::int64_t{length} * cell_width), cell_height};
    if (DL_Drawable* text = DL_New_Text(static_cast<std::int16_t>(text_colour), characters, length,
                                        {x, y}, size))
        graphics->push_deferred(*this, {4, 0, 0, 0}, text);
}

void DL_Viewport::add_scanline(int x, int row, int count, const std::uint8_t* bytes) {
    if (image_ == nullptr) {
        image_ = DL_New_Image(*graphics, screen_rect, window_rect);
        // Without an image the line is dropped.
        if (image_ == nullptr) return;
        graphics->push_deferred(*this, {1, 0, 0, 0}, image_);
    }
    // The copies of long-term drawing made over the old picture go.
    if (list(2).count() > 0) list(2).delete_all();
    image_->write_scanline(x, row, count, bytes, *graphics);
    // The count is in bytes: one per pixel on a palette device, otherwise three. There 300 bytes
    // are 100 pixels, and the damage runs from left to left + 99, both ends included.
    const int pixels = graphics->palette_device ? count : count / 3;
    if (pixels <= 0) return;
    const int left = screen_rect.min_x + x;
    const int bottom = screen_rect.min_y + row;
    graphics->add_damage({left, bottom, left + pixels - 1, bottom});
}
