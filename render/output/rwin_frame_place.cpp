// Placing the render window's dialogs over the window they belong to.
#include <algorithm>

#include "platform/system_metrics.h"
#include "platform/window_family.h"
#include "platform/window_state.h"
#include "render/output/rwin.h"
#include "render/output/rwin_maths.h"

// Centres one window over another: rwin_place_window measures both, rwin_centred_place works out
// the corner from plain numbers, and the move then leaves size and stacking order alone.
RwinPlace rwin_centred_place(const RwinRect& over, int width, int height, int screen_width,
                             int screen_height) {
    // A window 200 wide over one at left 100 and 400 wide gets x = 100 + (400 - 200) / 2 = 200.
    RwinPlace place{std::max(0, over.left + (over.width - width) / 2),
                    std::max(0, over.top + (over.height - height) / 2)};
    // Pulls back a window that would pass the right edge: x = 700 at width 200 on an 800 wide
    // screen becomes 600.
    if (place.x + width > screen_width) place.x = screen_width - width;
    if (place.y + height > screen_height) place.y = screen_height - height;
    return place;
}

void rwin_place_window(platform::WindowHandle window, int /*placement: always centred*/) {
    platform::WindowHandle over = platform::parent_window(window);
    if (over == 0) over = platform::window_owner(window);
    const auto own = platform::window_rect(window);
    const auto under = platform::window_rect(over);
    // Without both rectangles the window stays where it is.
    if (!own || !under) return;
    const int width = own->right - own->left, height = own->bottom - own->top;
    const RwinPlace place = rwin_centred_place(
        {under->left, under->top, under->right - under->left, under->bottom - under->top}, width,
        height, platform::system_metrics(platform::system_metric::kScreenWidth),
        platform::system_metrics(platform::system_metric::kScreenHeight));
    (void)platform::set_window_pos(window, platform::window_pos::kTop,
                                   {place.x, place.y, place.x + width, place.y + height},
                                   platform::window_pos::kNoSize | platform::window_pos::kNoZOrder);
}
