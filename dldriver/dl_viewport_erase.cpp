// The viewport's cancelling: a primitive in the background colour erases the stored drawing it
// matches, an exclusive-or primitive drawn again removes the first, and temporary drawing
// replaces the dotted drawing it repeats.
#include "dldriver/dl_graphics.h"
#include "dldriver/dl_viewport.h"

namespace {

// The point count is tested before the points are compared, so points()[1] is read only for a
// polyline that has two.
bool is_horizontal_segment(const DL_Drawable& d) {
    return d.kind() == DL_KIND_POLYLINE && d.count() == 2 && d.points()[0].y == d.points()[1].y;
}

}  // namespace

void DL_Viewport::clear_overlay_state() {
    graphics->clear_overlay_marks();
    // Only the left-while-dragging bit goes; the current mark stays as set_current left it.
    marks &= ~kMarkLeftWhileDragging;
}

// Counts repeats of a horizontal segment, compared by colour and end columns, not by row. Drawn
// three times in colour 5 from x 10 to 90, it goes to state 1, then to state 2 with count 1, then
// to count 2. The same segment in colour 0 restarts at state 1 but keeps the count; its next two
// repeats bring the count to 1 and 0, and at 0 the overlay state is cleared.
void DL_Viewport::track_line(const DL_List_Selector& selector, const DL_Drawable& drawable) {
    if (selector.mark_200 == 0 || !is_horizontal_segment(drawable)) {
        // The count outlives this reset, so an unrelated drawable between two repeats does not
        // lose it.
        tracker_.state = 0;
        return;
    }
    const DL_Point* p = drawable.points();
    if (tracker_.state != 0 && drawable.colour == tracker_.colour && p[0].x == tracker_.x1 &&
        p[1].x == tracker_.x2) {
        if (tracker_.state == 1) tracker_.state = 2;
        if (drawable.colour != 0) {
            ++tracker_.count;
            graphics->line_mark = true;
        } else if (tracker_.count > 0 && --tracker_.count == 0) {
            clear_overlay_state();
        }
        return;
    }
    tracker_ = {1, p[0].x, p[1].x, drawable.colour, tracker_.count};
}

// Cuts the drawable out of list k and answers whether something matched. What is left of a stored
// drawable comes back as the record's remainder and is stored again under an extent computed from
// its own points. It is drawn after mark_erased, so that it lies over the erasing stroke.
bool DL_Viewport::erase_in_list(int k, const DL_Drawable& drawable, const DL_Extent& x) {
    DL_Match_Record record = DL_Match_Record_For(drawable);
    record.extent = x;
    const bool matched = list(k).erase_matching(record) != 0;
    if (matched) mark_erased(k, drawable, x);
    if (DL_Drawable* rest = record.remainder) {
        DL_Extent rest_extent;
        DL_Extent_Of_Points(rest_extent, rest->count(), rest->points());
        list(k).add(rest, rest_extent);
        draw_new(*rest, rest_extent, k);
    }
    return matched;
}

void DL_Viewport::mark_erased(int k, const DL_Drawable& drawable, const DL_Extent& x) {
    const bool erase_repair = graphics->erase_repair;
    const bool on_frame_buffer = graphics->on_frame_buffer();
    // When a later repair or a copy from the frame buffer brings the change to the screen, lists
    // 2, 3 and 4 only note the area and draw nothing now.
    const bool drawn_later = erase_repair || on_frame_buffer || repair_requested;
    switch (k) {
        case 0:
            // The erase area grows before the early return, so a pending repair still learns which
            // part of the long-term drawing changed.
            DL_Extent_Grow(erase_area, x);
            if (erase_repair || repair_requested) return;
            if (on_frame_buffer) {
                list(0).draw_one(drawable, x);
                DL_Extent_Grow(redraw_area, x);
            } else {
                list(4).draw_one(drawable, x);
            }
            return;
        case 2:
        case 4:
            if (!drawn_later) list(k).draw_one(drawable, x);
            DL_Extent_Grow(redraw_area, x);
            return;
        case 3:
            if (!drawn_later) list(4).draw_one(drawable, x);
            DL_Extent_Grow(redraw_area, x);
            return;
        case 5:
        case 6:
        case 7:
            // Drawn again in exclusive-or, the cut drawing leaves the screen.
            draw_new(drawable, x, k);
            return;
        default:
            return;
    }
}

// Answers true once the selected list held a match; the further lists do not change that answer.
// Only a match in list 0 goes on to list 3, and only when list 3 has none does the search move to
// the screen viewport. There both windows must be pixel windows, since only then can the same
// points be compared.
bool DL_Viewport::erase_by_background(const DL_List_Selector& selector, DL_Drawable* drawable,
                                      const DL_Extent& x) {
    if (!erase_in_list(selector.list, *drawable, x)) return false;
    if (selector.list != 0 || erase_in_list(3, *drawable, x)) return true;
    DL_Viewport* screen = graphics->screen_viewport;
    if (screen == nullptr || screen == this || !pixel_window || !screen->pixel_window) return true;
    // The same pixels drawn as temporary drawing over the whole graphics area go too.
    DL_Extent moved = x;
    // The points are shifted in the caller's drawable itself: with a screen rectangle starting at
    // (100, 50), point (3, 4) becomes (103, 54). The extent x still describes the old place, so a
    // new one is computed.
    if (screen_rect != screen->screen_rect) {
        DL_Point* p = drawable->points();
        for (int i = 0; i < drawable->count(); ++i) {
            p[i].x += screen_rect.min_x;
            p[i].y += screen_rect.min_y;
        }
        DL_Extent_Of_Points(moved, drawable->count(), p);
    }
    screen->erase_in_list(3, *drawable, moved);
    // Until nothing more matches; each match cuts a stored drawable, so no more rounds than
    // the list held.
    for (int round = screen->list(4).count(); round >= 0; --round) {
        if (!screen->erase_in_list(4, *drawable, moved)) break;
    }
    return true;
}

// Answers whether drawing this drawable is cancelled. List 0 only resets the overlay state, list 3
// decides from marks without touching a list, and lists 5 and 6 look for an equal drawable to
// remove.
bool DL_Viewport::cancels(const DL_List_Selector& selector, const DL_Drawable& drawable,
                          const DL_Extent& x) {
    switch (selector.list) {
        case 0:
            clear_overlay_state();
            return false;
        case 3:
            // During a drag one of two things must have happened: track_line saw a coloured
            // segment repeated, or set_current(0) was called on this viewport.
            return graphics->drag_mark &&
                   (graphics->line_mark || (marks & kMarkLeftWhileDragging) != 0);
        case 4:
            // With mark_200 set, list 3 is not searched at all, and mark_1000 alone decides the
            // answer.
            if (selector.mark_200 == 0 && erase_in_list(3, drawable, x)) {
                clear_overlay_state();
                return true;
            }
            if (selector.mark_1000 != 0) {
                clear_overlay_state();
                return true;
            }
            return false;
        case 5:
        case 6:
            return erase_in_list(selector.list, drawable, x);
        default:
            return false;
    }
}
