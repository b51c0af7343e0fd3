// The graphics object's repaint (request 136): what the paint's clip box covers is repaired
// from the display lists.
#include "dldriver/dl_graphics.h"
#include "dldriver/dl_text_screen.h"
#include "dldriver/dl_viewport.h"
#include "platform/draw/regions.h"
#include "platform/window_paint.h"

bool DL_Graphics::work_outstanding() const {
    if (!DL_Extent_Is_Empty(erase_rect) || !DL_Extent_Is_Empty(redraw_rect)) return true;
    for (const DL_Viewport* v = viewports_; v != nullptr; v = v->next) {
        if (!DL_Extent_Is_Empty(v->redraw_area) || !DL_Extent_Is_Empty(v->erase_area) ||
            v->has_pending_drawing())
            return true;
    }
    return queued_ != 0;
}

void DL_Graphics::repaint(platform::DeviceContext dc) {
    const auto clip = platform::clip_box(dc);
    if (!clip.ok() || clip->kind == platform::RegionKind::kNull) return;
    // The clip box (window rows, y down) with y up, as the graphics area counts.
    const platform::Rect& box = clip->box;
    const DL_Extent painted{box.left, bottom_row_ - (box.bottom - 1), box.right - 1,
                            bottom_row_ - box.top};
    if (!DL_Extent_Inside(painted, window_rect)) {
        begin_drawing();
        fill_background(*device, window_rect.min_x, window_rect.max_x, window_rect.min_y,
                        window_rect.max_y);
        device->update();
        end_drawing();
    }
    if (DL_Extents_Overlap(painted, window_rect)) {
        if (!invalidate_pending_ && work_outstanding()) {
            // The host paints again once it has sent what it still had; then the lists are
            // whole.
            (void)platform::invalidate_rect(screen_.frame_window, nullptr, false);
            invalidate_pending_ = true;
        } else {
            add_damage(painted);
            update();
            invalidate_pending_ = false;
        }
    }
    if (text_screen != nullptr && DL_Extents_Overlap(text_screen->area(), painted)) {
        begin_drawing();
        text_screen->redraw();
        end_drawing();
    }
}
