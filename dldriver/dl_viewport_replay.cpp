// What the aerial view and the statistics take of a viewport: its list counts and its
// long-term list drawn through another viewport's transform.
#include "dldriver/dl_graphics.h"
#include "dldriver/dl_viewport.h"

int DL_Viewport::count_in_list(int n) const {
    if (n < 0 || n >= kLists) return 0;
    const DL_Drawable_List& counted = list(n);
    return counted.count() > 0 ? counted.count_in(counted.window_rect()) : 0;
}

void DL_Viewport::replay_into(DL_Viewport& source, const DL_Extent& r) {
    source.graphics->flush_all();
    graphics->begin_drawing();
    list(4).draw_list_through(source.list(0), r);
    graphics->end_drawing();
}
