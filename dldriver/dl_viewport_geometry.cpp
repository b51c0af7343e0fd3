// The viewport's rectangles, its renderers and the clearing of its lists.
#include "dldriver/dl_graphics.h"
#include "dldriver/dl_viewport.h"

namespace {

// Compares widths and heights and ignores position: {0, 0, 99, 99} and {100, 50, 199, 149} are the
// same size.
bool same_size(const DL_Extent& a, const DL_Extent& b) {
    return a.max_x - a.min_x == b.max_x - b.min_x && a.max_y - a.min_y == b.max_y - b.min_y;
}

}  // namespace

// To be called before a rectangle changes: pending shapes were collected under the old rectangles
// and must be flushed while those still hold.
void DL_Viewport::leave_screen() {
    flush_pending_shapes();
    clear_overlay_state();
    tracker_ = {};
    damage_lists();
}

void DL_Viewport::set_screen_rect(const DL_Extent& r) {
    // This comes before the equality test, so setting the rectangle the viewport already has still
    // damages it and updates the screen.
    if (graphics->initialised() && screen_rect.max_x >= 0) {
        graphics->add_damage(r);
        graphics->update();
    }
    if (r == screen_rect) return;
    leave_screen();
    screen_rect = r;
    pixel_window = window_rect == r;
    for (int n = 0; n < kLists; ++n) list(n).set_screen_rect(r);
}

void DL_Viewport::set_window_rect(const DL_Extent& w) {
    if (w == window_rect) return;
    leave_screen();
    window_rect = w;
    pixel_window = same_size(w, screen_rect);
    for (int n = 0; n < kLists; ++n) list(n).set_window_rect(w);
    if (list(0).count() > 0) mark_erase_full();
    repair_requested = true;
    mark_redraw_full();
}

void DL_Viewport::bind_temporary(ZT_Renderer* renderer) {
    // List 0 is left out and keeps the renderer it has.
    for (int n = 1; n < kLists; ++n) list(n).set_renderer(renderer);
    repair_requested = true;
    mark_redraw_full();
}

void DL_Viewport::refresh_renditions() {
    for (int n = 0; n < kLists; ++n) list(n).refresh_renditions();
}

void DL_Viewport::clear_screen_area() {
    graphics->flush_pending(screen_rect);
}

void DL_Viewport::clear_temporary() {
    clear_overlay_state();
    tracker_ = {};
    graphics->flush_all();
    for (int n = 1; n < kLists; ++n) {
        DL_Drawable_List& l = list(n);
        if (l.count() == 0) continue;
        // The root's extent has to be taken before delete_all empties the list, or the area to
        // redraw would be lost.
        if (!DL_Extent_Inside(window_rect, redraw_area)) l.root().add_to_extent(redraw_area);
        l.delete_all();
    }
    if (list(0).count() > 0) long_term_hidden = true;
    repair_requested = true;
    // The image was stored in list 1, which has just been emptied, so the pointer must go; the
    // next scan line makes a new image.
    image_ = nullptr;
}

void DL_Viewport::clear_in_rect(const DL_Extent& r) {
    for (int n = 1; n < kLists; ++n) {
        DL_Drawable_List& l = list(n);
        if (l.count() == 0) continue;
        // The rectangle is clipped to the viewport on the screen, then converted by the list's own
        // transform, because the redraw area and the removal work in world units.
        const DL_Extent world = l.screen_to_world_rect(DL_Extent_Intersection(r, screen_rect));
        DL_Extent_Grow(redraw_area, world);
        l.remove_inside(world);
    }
    repair_requested = true;
    if (list(1).count() == 0) image_ = nullptr;
}

void DL_Viewport::discard_long_term() {
    long_term_hidden = false;
    graphics->flush_all();
    // Tested before delete_all, since afterwards the count would be zero and nothing would be
    // marked for erasing.
    if (list(0).count() > 0) mark_erase_full();
    if (graphics->on_frame_buffer()) mark_redraw_full();
    list(0).delete_all();
    repair_requested = true;
}

// Content in list 1 hides the long-term drawing. With list 1 empty and list 0 not, the earlier
// value stands; with both empty it returns to false. The full erase is asked for only when the
// value differs from the last settled one and list 0 has something to show or hide.
void DL_Viewport::settle() {
    if (list(1).count() > 0) {
        long_term_hidden = true;
    } else if (list(0).count() == 0) {
        long_term_hidden = false;
    }
    if (long_term_hidden != settled_hidden_ && list(0).count() > 0) {
        mark_erase_full();
        repair_requested = true;
    }
    settled_hidden_ = long_term_hidden;
}

// Bit 0 of a sets or clears the current mark, while the left-while-dragging mark needs a to be
// exactly 0: a value of 2 clears the current mark and records no leaving.
void DL_Viewport::set_current(int a) {
    if (a == 0 && graphics->drag_mark) marks |= kMarkLeftWhileDragging;
    marks = (a & 1) != 0 ? (marks | kMarkCurrent) : (marks & ~kMarkCurrent);
}
