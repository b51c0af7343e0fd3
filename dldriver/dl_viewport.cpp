// The viewport's lists and its place in its graphics object's list.
#include "dldriver/dl_viewport.h"

#include "dldriver/dl_graphics.h"

DL_Viewport::DL_Viewport(DL_Graphics& graphics_) : graphics(&graphics_) {
    for (int n = 0; n < kLists; ++n)
        lists_[n] = std::make_unique<DL_Drawable_List>(n, graphics_, true);
    graphics->link_viewport(*this);
}

DL_Viewport::~DL_Viewport() {
    graphics->unlink_viewport(*this);
}

void DL_Viewport::bind_renderer(ZT_Renderer* renderer) {
    list(0).set_renderer(renderer);
    if (list(0).count() > 0) {
        mark_erase_full();
        repair_requested = true;
    }
}

bool DL_Viewport::exceeds(int budget) const {
    const DL_Drawable_List& long_term = list(0);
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
