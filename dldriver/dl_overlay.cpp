// The viewport's overlay (list 7): exclusive-or vectors the host drags over the drawing, shown
// and taken away by drawing them again.
#include "dldriver/dl_graphics.h"
#include "dldriver/dl_viewport.h"

void DL_Viewport::begin_overlay(const DL_Extent& window) {
    graphics->flush_all();
    list(7).delete_all();
    list(7).set_window_rect(window);
    overlay_visible_ = true;
}

void DL_Viewport::draw_overlay() {
    graphics->flush_all();
    graphics->begin_drawing();
    list(7).draw_all();
    graphics->end_drawing();
}

void DL_Viewport::overlay_show() {
    if (!overlay_visible_) return;
    draw_overlay();
    overlay_visible_ = false;
}

void DL_Viewport::overlay_show_shifted(int dx, int dy) {
    if (overlay_visible_) return;
    graphics->flush_all();
    list(7).set_window_rect({window_rect.min_x - dx, window_rect.min_y - dy,
                             window_rect.max_x - dx, window_rect.max_y - dy});
    draw_overlay();
    overlay_visible_ = true;
}
