// The graphics object's repair passes: what erasing and temporary drawing damaged is merged
// into as few screen rectangles as possible, and only those are drawn again.
#include "dldriver/dl_graphics.h"
#include "dldriver/dl_viewport.h"
#include "graphics/action_call.h"
#include "platform/draw/regions.h"

// Repairs the window from the viewports' lists in two passes over merged screen rectangles. Queued
// work is flushed and the viewports are settled first, so that both passes see the final areas.
// With a frame buffer the erase pass rebuilds list 0 there and the redraw pass copies the result
// out; without one the redraw pass paints background and list 0 on the device. Lists 1 and up are
// drawn on top either way. The passes share erase_rect and each viewport's pending_screen, which
// the erase pass fills and the redraw pass empties, so their order matters.
void DL_Graphics::update() {
    if (target_choice_due) choose_target();
    flush_all();
    for (DL_Viewport* v = viewports_; v != nullptr; v = v->next) v->settle();
    erase_pass();
    redraw_pass();
    show_device();
}

void DL_Graphics::show_device() {
    if (device == nullptr) return;
    begin_drawing();
    device->update();
    end_drawing();
}

void DL_Graphics::deferred_update() {
    if (!on_frame_buffer()) {
        update();
        return;
    }
    flush_queue();
    erase_pass();
    begin_drawing();
    frame_buffer->update();
    if (device != nullptr) device->update();
    end_drawing();
    // The redraw pass was not run here, so lists 1 and up are not drawn again by this path; the
    // full extent is recorded as damage for a later update.
    add_damage(kDL_Full_Extent);
}

// While this is false the viewport keeps its screen_erase, which goes on growing until repair is
// switched on or requested.
bool DL_Graphics::repairs_erase(const DL_Viewport& v) const {
    return !DL_Extent_Is_Empty(v.screen_erase) && (erase_repair || v.repair_requested);
}

template <class Take>
void DL_Graphics::absorb_overlapping(DL_Extent& r, DL_Extent DL_Viewport::*member, Take take) {
    // Runs until r stops growing, because a larger r can reach a viewport already passed. With
    // equal rows, r 0..10 and viewports at 20..30 and 8..22: the first round takes the second and
    // makes r 0..22, the next takes the first and makes it 0..30.
    for (bool grew = true; grew;) {
        grew = false;
        for (DL_Viewport* v = viewports_; v != nullptr; v = v->next) {
            DL_Extent& other = v->*member;
            if (DL_Extent_Is_Empty(other) || !DL_Extents_Overlap(other, r)) continue;
            grew = DL_Extent_Grow(r, other) || grew;
            // Must come before the area is emptied: the erase pass's callback still reads
            // screen_erase.
            take(*v);
            other = kDL_Empty_Extent;
        }
    }
}

void DL_Graphics::erase_pass() {
    for (DL_Viewport* v = viewports_; v != nullptr; v = v->next) {
        if (DL_Extent_Is_Empty(v->erase_area)) continue;
        DL_Extent_Grow(v->screen_erase, v->area_on_screen(v->erase_area, true));
        v->erase_area = kDL_Empty_Extent;
    }
    const auto move_to_pending = [](DL_Viewport& v) { DL_Extent_Grow(v.pending_screen, v.screen_erase); };
    if (!on_frame_buffer()) {
        for (DL_Viewport* v = viewports_; v != nullptr; v = v->next) {
            if (!repairs_erase(*v)) continue;
            move_to_pending(*v);
            v->screen_erase = kDL_Empty_Extent;
        }
        // Without a frame buffer nothing is drawn in this pass; the damage only moves to where the
        // redraw pass looks for it.
        DL_Extent_Grow(erase_rect, redraw_rect);
        redraw_rect = kDL_Empty_Extent;
        return;
    }
    for (;;) {
        DL_Extent r = kDL_Empty_Extent;
        if (!DL_Extent_Is_Empty(redraw_rect)) {
            r = redraw_rect;
            // The same rectangle is also left for the redraw pass, which has to bring the rebuilt
            // part to the screen.
            DL_Extent_Grow(erase_rect, redraw_rect);
            redraw_rect = kDL_Empty_Extent;
        } else {
            DL_Viewport* first = viewports_;
            while (first != nullptr && !repairs_erase(*first)) first = first->next;
            if (first == nullptr) return;
            r = first->screen_erase;
            move_to_pending(*first);
            first->screen_erase = kDL_Empty_Extent;
        }
        absorb_overlapping(r, &DL_Viewport::screen_erase, move_to_pending);
        r = DL_Extent_Intersection(r, window_rect);
        if (DL_Extent_Is_Empty(r)) continue;
        fill_background(*frame_buffer, r.min_x, r.max_x, r.min_y, r.max_y);
        redraw_lists_in_rect(0, r);
    }
}

void DL_Graphics::redraw_pass() {
    for (DL_Viewport* v = viewports_; v != nullptr; v = v->next) {
        if (DL_Extent_Is_Empty(v->redraw_area)) continue;
        DL_Extent_Grow(v->pending_screen, v->area_on_screen(v->redraw_area, false));
        v->redraw_area = kDL_Empty_Extent;
    }
    const bool from_frame_buffer = on_frame_buffer();
    const auto settled = [](DL_Viewport& v) { v.repair_requested = false; };
    for (;;) {
        DL_Extent r = kDL_Empty_Extent;
        if (!DL_Extent_Is_Empty(erase_rect)) {
            r = DL_Extent_Intersection(erase_rect, window_rect);
            erase_rect = kDL_Empty_Extent;
        } else {
            DL_Viewport* first = viewports_;
            // A frame buffer makes every non-empty pending area due, since list 0 is already
            // rebuilt there. Without one, an area waits for erase_repair or the viewport's own
            // request.
            while (first != nullptr &&
                   (DL_Extent_Is_Empty(first->pending_screen) ||
                    !(erase_repair || from_frame_buffer || first->repair_requested))) {
                first = first->next;
            }
            if (first == nullptr) return;
            r = first->pending_screen;
            first->pending_screen = kDL_Empty_Extent;
            first->repair_requested = false;
        }
        absorb_overlapping(r, &DL_Viewport::pending_screen, settled);
        r = DL_Extent_Intersection(r, window_rect);
        if (DL_Extent_Is_Empty(r)) continue;
        begin_drawing();
        if (from_frame_buffer) {
            // The bounds go in as both x values, then both y values, unlike DL_Extent, which holds
            // the minimum corner first.
            frame_buffer->update_area({r.min_x, r.max_x, r.min_y, r.max_y});
        } else if (device != nullptr) {
            // The device's rectangle entry takes inclusive bounds, as the frame buffer's does:
            // one column more would reach the text area's separator.
            fill_background(*device, r.min_x, r.max_x, r.min_y, r.max_y);
            redraw_lists_in_rect(0, r);
        }
        for (int n = 1; n < DL_Viewport::kLists; ++n) redraw_lists_in_rect(n, r);
        end_drawing();
    }
}

void DL_Graphics::fill_background(ZT_Renderer& renderer, int left, int right, int bottom, int top) {
    if (!background) return;
    ZD_Draw<ZT_ACTION_DC_RECTANGLE>(renderer.actions[ZT_ACTION_DC_RECTANGLE], *background, left,
                                    right, bottom, top);
}

void DL_Graphics::redraw_lists_in_rect(int n, const DL_Extent& r) {
    for (const DL_Viewport* v = viewports_; v != nullptr; v = v->next) {
        if (DL_Extents_Overlap(v->screen_rect, r)) v->redraw_list(n, r);
    }
}

void DL_Graphics::begin_drawing() {
    // Drawing covers the whole window: the clip region a paint left behind goes.
    if (screen_.dc != platform::DeviceContext{})
        (void)platform::select_clip_region(screen_.dc, platform::GdiObject{});
    if (device != nullptr) device->begin_drawing();
}

void DL_Graphics::end_drawing() {
    if (device != nullptr) device->end_drawing();
}
