// A bitmap child's view and scroll bars, and scrolling.
#include <algorithm>

#include "render/output/rwin_maths.h"

// Does the arithmetic for showing a bitmap in a child window without touching any window.
// rwin_bitmap_layout settles the drawn size, the bars and their ranges; rwin_scroll_position turns
// a scroll code into a new position within such a range.
RwinBitmapLayout rwin_bitmap_layout(int width, int height, int client_width, int client_height,
                                    bool fit, int vertical_bar_width, int horizontal_bar_height) {
    int wanted_width = width, wanted_height = height;
    if (fit && width > 0 && height > 0) {
        wanted_width = client_width;
        wanted_height = height * client_width / width;
        // Fitting 200 x 100 into 100 x 40 first gives 100 x 50, which is too high, so the height
        // becomes 40 and the width 200 * 40 / 100 = 80.
        if (client_height < wanted_height) {
            wanted_width = width * client_height / height;
            wanted_height = client_height;
        }
    }
    RwinBitmapLayout layout;
    bool changed = true;
    while (changed) {
        // One bar takes room from the other direction, hence the loop. With 16 pixel bars, 95 x
        // 110 in 100 x 100 first needs only the vertical bar; that leaves 84 across, so the second
        // pass adds the horizontal one.
        const bool horizontal =
            client_width - (layout.vertical_bar ? vertical_bar_width : 0) < wanted_width;
        const bool vertical =
            client_height - (horizontal ? horizontal_bar_height : 0) < wanted_height;
        changed = horizontal != layout.horizontal_bar || vertical != layout.vertical_bar;
        layout.horizontal_bar = horizontal;
        layout.vertical_bar = vertical;
    }
    const int left_width = client_width - (layout.vertical_bar ? vertical_bar_width : 0);
    const int left_height = client_height - (layout.horizontal_bar ? horizontal_bar_height : 0);
    const int view_width = std::min(wanted_width, left_width);
    const int view_height = std::min(wanted_height, left_height);
    layout.view = {(left_width - view_width) / 2, (left_height - view_height) / 2, view_width,
                   view_height};
    layout.horizontal_rect = {0, left_height, left_width, horizontal_bar_height};
    layout.vertical_rect = {left_width, 0, vertical_bar_width, left_height};
    // The range is the hidden part, 0 when everything shows.
    layout.horizontal_range = std::max(0, wanted_width - view_width);
    layout.vertical_range = std::max(0, wanted_height - view_height);
    return layout;
}

int rwin_scroll_position(int position, int range, int view_size, bool horizontal, int code,
                         int thumb) {
    int line = view_size / 10;
    // Horizontal steps from 9 up are rounded down to a multiple of 8: a view of 250 gives 25, then
    // 24.
    if (horizontal && line >= 9) line = line / 8 * 8;
    const int page = view_size * 9 / 10;
    switch (code) {
        case rwin_scroll_code::kLineUp: return std::max(0, position - line);
        case rwin_scroll_code::kLineDown: return std::min(range, position + line);
        case rwin_scroll_code::kPageUp: return std::max(0, position - page);
        case rwin_scroll_code::kPageDown: return std::min(range, position + page);
        case rwin_scroll_code::kThumbPosition:
        case rwin_scroll_code::kThumbTrack: return thumb;
        default: return position;
    }
}
