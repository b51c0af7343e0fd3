// The graphics object's viewport list and damage rectangles.
#include "dldriver/dl_graphics.h"

#include <algorithm>

#include "dldriver/dl_viewport.h"

void DL_Graphics::push_deferred(DL_Viewport& viewport, const DL_List_Selector& selector,
                                DL_Drawable* drawable) {
    // The queue is emptied as soon as entry 200 goes in, so a push finds a free place here.
    queue_[queued_++] = {&viewport, selector, drawable};
    if (queued_ == kQueueCapacity) flush_queue();
}

void DL_Graphics::flush_queue() {
    if (queued_ == 0) return;
    begin_drawing();
    const int count = queued_;
    // The count is zeroed before any drawable is entered, so a flush reached from inside enter
    // would find the queue empty instead of entering the same drawables twice.
    queued_ = 0;
    for (int i = 0; i < count; ++i)
        queue_[i].viewport->enter(queue_[i].selector, queue_[i].drawable);
    end_drawing();
}

void DL_Graphics::flush_all() {
    // Pending shapes go first because they become drawables that may land in the queue, which the
    // flush after the loop then draws.
    for (DL_Viewport* v = viewports_; v != nullptr; v = v->next) v->flush_pending_shapes();
    flush_queue();
}

void DL_Graphics::link_viewport(DL_Viewport& viewport) {
    viewport.previous = nullptr;
    viewport.next = viewports_;
    if (viewports_ != nullptr) viewports_->previous = &viewport;
    viewports_ = &viewport;
}

void DL_Graphics::unlink_viewport(DL_Viewport& viewport) {
    if (viewport.previous != nullptr) {
        viewport.previous->next = viewport.next;
    } else if (viewports_ == &viewport) {
        viewports_ = viewport.next;
    }
    if (viewport.next != nullptr) viewport.next->previous = viewport.previous;
    // With both links null and the viewport no longer the head, unlinking it a second time changes
    // nothing.
    viewport.next = viewport.previous = nullptr;
}

void DL_Graphics::choose_target() {
    ZT_Renderer* chosen = device;
    if (frame_buffer != nullptr && !aerial && threshold <= kNeverFrameBuffer) {
        if (threshold == 0) {
            chosen = frame_buffer;
        } else {
            for (const DL_Viewport* v = viewports_; v != nullptr; v = v->next) {
                if (v->exceeds(threshold + 1)) {
                    chosen = frame_buffer;
                    break;
                }
            }
        }
    }
    if (chosen != target) {
        target = chosen;
        for (DL_Viewport* v = viewports_; v != nullptr; v = v->next) v->bind_renderer(target);
    }
    target_choice_due = false;
}

void DL_Graphics::add_damage(const DL_Extent& r) {
    // The rectangle is one bounding box: x 0..10 grown by 90..100 becomes 0..100, so a viewport at
    // 40..60 is marked too, though neither part touched it. Without growth no further viewport can
    // have come inside, and the marking is skipped.
    if (!DL_Extent_Grow(erase_rect, r)) return;
    for (DL_Viewport* v = viewports_; v != nullptr; v = v->next) {
        if (DL_Extent_Inside(v->screen_rect, erase_rect)) v->mark_redraw_full();
    }
}

void DL_Graphics::add_redraw(const DL_Extent& r) {
    if (!DL_Extent_Grow(redraw_rect, r)) return;
    for (DL_Viewport* v = viewports_; v != nullptr; v = v->next) {
        if (DL_Extent_Inside(v->screen_rect, redraw_rect)) {
            v->mark_redraw_full();
            v->mark_erase_full();
        }
    }
}
