// The viewport's lists and its place in its graphics object's list.
#include "dldriver/dl_viewport.h"

#include "dldriver/dl_graphics.h"
#include "dldriver/dl_polyline.h"

// Turns the host's vectors into drawables and keeps them in eight lists. Vectors gather in a
// pending polyline, which a flush makes into a drawable on the graphics object's queue; enter
// later takes it from there, lets it cancel stored drawing or stores it, and draws it unless a
// coming repair will. The erase and redraw areas, with repair_requested, are the state that
// drawing and repair share.
DL_Viewport::DL_Viewport(DL_Graphics& graphics_) : graphics(&graphics_) {
    for (int n = 0; n < kLists; ++n)
        lists_[n] = std::make_unique<DL_Drawable_List>(n, graphics_, true);
    graphics->link_viewport(*this);
}

DL_Viewport::~DL_Viewport() {
    // The queue was given this viewport by reference, so it is flushed while the lists still
    // exist.
    graphics->flush_all();
    clear_overlay_state();
    // What it showed is repaired from the viewports that stay.
    damage_lists();
    // Cleared so that the graphics object keeps no pointer to a destroyed viewport.
    if (graphics->screen_viewport == this) graphics->screen_viewport = nullptr;
    graphics->unlink_viewport(*this);
}

void DL_Viewport::damage_lists() {
    for (int n = 0; n < kLists; ++n) {
        if (list(n).count() == 0) continue;
        if (n == 0) {
            graphics->add_redraw(screen_rect);
        } else {
            graphics->add_damage(screen_rect);
        }
    }
}

void DL_Viewport::add_vector(int colour, int flags, int x1, int y1, int x2, int y2) {
    // Keeps at most one kind of shape pending and the host's drawing order.
    if (pending_polygon_count > 0) flush_pending_polygon();
    if (pending_count > 0) {
        const bool joinable = colour != -1 || flags == 0x8002;
        const DL_Point& last = pending_points[pending_count - 1];
        // (0,0)-(5,0) followed by (5,0)-(5,5) becomes one polyline of three points. Once 32 points
        // are held, the next vector starts a new polyline from its own first point, so no segment
        // is lost.
        if (joinable && colour == pending_colour && flags == pending_flags &&
            pending_count < kPendingPoints && last == DL_Point{x1, y1}) {
            pending_points[pending_count++] = {x2, y2};
            if (immediate) flush_pending_polyline();
            return;
        }
        flush_pending_polyline();
    }
    pending_colour = colour;
    pending_flags = flags;
    pending_points[0] = {x1, y1};
    pending_points[1] = {x2, y2};
    pending_count = 2;
    if (immediate) flush_pending_polyline();
}

void DL_Viewport::flush_pending_polyline() {
    if (pending_count == 0) return;
    const int count = pending_count;
    // Cleared before queueing, so a flush reached from in there would find nothing to queue twice;
    // the points stay in place for make to read.
    pending_count = 0;
    queue_shape(DL_List_Selector::select(pending_flags, pending_colour), DL_New_Polyline, count);
}

void DL_Viewport::queue_shape(const DL_List_Selector& selector,
                              DL_Drawable* (*make)(int colour, int count, const DL_Point* points),
                              int count) {
    if (DL_Drawable* drawable = make(selector.colour, count, pending_points))
        graphics->push_deferred(*this, selector, drawable);
    if (image_ == nullptr || selector.list != 0) return;
    // A second drawable is made from the same points because each list owns, and may delete, its
    // own.
    if (DL_Drawable* copy = make(selector.colour, count, pending_points))
        graphics->push_deferred(*this, {2, 0, 0, 0}, copy);
}

// Takes over the drawable: it is either deleted here or handed to its list. The extent is taken
// once and serves the matching, the storing and the drawing.
void DL_Viewport::enter(const DL_List_Selector& selector, DL_Drawable* drawable) {
    DL_Extent x;
    drawable->get_extent(x);
    track_line(selector, *drawable);
    // A background drawable that matches nothing is not cancelled, so it is stored and drawn like
    // others.
    const bool cancelled = drawable->colour == 0 ? erase_by_background(selector, drawable, x)
                                                 : cancels(selector, *drawable, x);
    if (cancelled) {
        delete drawable;
        return;
    }
    const int n = selector.list;
    list(n).add(drawable, x);
    draw_new(*drawable, x, n);
}

bool DL_Viewport::repair_on() const {
    return graphics->erase_repair || repair_requested;
}

void DL_Viewport::draw_new(const DL_Drawable& drawable, const DL_Extent& x, int n) {
    // A viewport the host never placed (the placeholder) shows nothing.
    if (DL_Extent_Is_Empty(screen_rect)) return;
    const bool repair_on = this->repair_on();
    const bool on_frame_buffer = graphics->on_frame_buffer();
    const bool in_erase = DL_Extent_Inside(x, erase_area) && repair_on;
    const bool in_redraw = DL_Extent_Inside(x, redraw_area);
    // Temporary drawing is left to the repair when it lies inside an area due to be drawn again;
    // on a frame buffer the redraw area suffices without a repair request.
    if (n != 0) {
        if (in_redraw && (repair_on || on_frame_buffer)) return;
        if (in_erase) return;
        list(n).draw_one(drawable, x);
        return;
    }
    if (in_erase) return;
    if (on_frame_buffer) {
        list(0).draw_one(drawable, x);
        // Long-term drawing goes out through list 0 and also through list 4, unless the redraw
        // area already covers it.
        if (!in_redraw) {
            // The drawable is not stored in list 4, so that list may lack its colour.
            list(4).ensure_colour(drawable.colour);
            list(4).draw_one(drawable, x);
        }
        return;
    }
    if (in_redraw && repair_on) return;
    list(0).draw_one(drawable, x);
}

void DL_Viewport::bind_renderer(ZT_Renderer* renderer) {
    list(0).set_renderer(renderer);
    // An empty list has nothing to show again, so it asks for no repair.
    if (list(0).count() > 0) {
        mark_erase_full();
        repair_requested = true;
    }
}

bool DL_Viewport::exceeds(int budget) const {
    const DL_Drawable_List& long_term = list(0);
    // The count is tested first, so an empty list does not exceed even a budget of 0.
    return long_term.count() > 0 && long_term.exceeds(long_term.window_rect(), budget);
}

DL_Extent DL_Viewport::area_on_screen(const DL_Extent& world, bool long_term) const {
    const DL_Drawable_List& mapping = list(long_term ? 0 : 4);
    // Within the window first, so that no coordinate maps beyond the screen's range.
    const DL_Extent inside = DL_Extent_Intersection(world, mapping.window_rect());
    return DL_Extent_Intersection(mapping.world_to_screen_rect(inside), screen_rect);
}

void DL_Viewport::redraw_list(int n, const DL_Extent& r) const {
    if (n == 0 && long_term_hidden) return;
    list(n).draw_in_screen_rect(r);
}
