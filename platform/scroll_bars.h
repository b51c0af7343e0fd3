// The scroll bars of windows (SetScrollRange, GetScrollRange, SetScrollPos, GetScrollPos,
// ShowScrollBar) and the user's scrolling, which sends them kHScroll or kVScroll.
//
// A window's own bars (kHorizontal, kVertical) and a scroll-bar control's (kControl, the
// control itself named) each keep a range (0 to 0 at first), a position kept inside the range,
// and whether they are shown (hidden at first; a range set with a maximum above its minimum
// shows the bar, an empty one hides it, as the original does). Nothing is drawn.
#pragma once

#include <cstdint>

#include "platform/error.h"
#include "platform/messages.h"

namespace platform {

namespace scroll_bar {
inline constexpr int kHorizontal = 0;  // SB_HORZ
inline constexpr int kVertical = 1;    // SB_VERT
inline constexpr int kControl = 2;     // SB_CTL
inline constexpr int kBoth = 3;        // SB_BOTH (ShowScrollBar only)
}  // namespace scroll_bar

// Scroll codes with the original's values (the low word of the scroll message's wparam; the
// high word holds the position for the two thumb codes).
namespace scroll_code {
inline constexpr int kLineUp = 0;         // SB_LINEUP, SB_LINELEFT
inline constexpr int kLineDown = 1;       // SB_LINEDOWN, SB_LINERIGHT
inline constexpr int kPageUp = 2;         // SB_PAGEUP, SB_PAGELEFT
inline constexpr int kPageDown = 3;       // SB_PAGEDOWN, SB_PAGERIGHT
inline constexpr int kThumbPosition = 4;  // SB_THUMBPOSITION
inline constexpr int kThumbTrack = 5;     // SB_THUMBTRACK
inline constexpr int kTop = 6;            // SB_TOP
inline constexpr int kBottom = 7;         // SB_BOTTOM
inline constexpr int kEndScroll = 8;      // SB_ENDSCROLL
}  // namespace scroll_code

struct ScrollRange {
    int minimum = 0;
    int maximum = 0;
};

// SetScrollRange: the position is pulled into the new range. kInvalidWindowHandle for a window
// that is not one; kInvalidParameter for another bar or a maximum below the minimum.
Win32Error set_scroll_range(WindowHandle window, int bar, int minimum, int maximum);
Result<ScrollRange> scroll_range(WindowHandle window, int bar);
// SetScrollPos: the position pulled into the range; the former position (0 on failure).
int set_scroll_pos(WindowHandle window, int bar, int position);
// GetScrollPos: 0 on failure.
int scroll_pos(WindowHandle window, int bar);
// ShowScrollBar (kBoth shows or hides both of the window's own bars).
Win32Error show_scroll_bar(WindowHandle window, int bar, bool show);
// Whether the bar is shown; false for a bad window or bar.
bool is_scroll_bar_shown(WindowHandle window, int bar);

// The user's scroll on the bar: kHScroll or kVScroll with `code` and, for the thumb codes,
// `position` in the high word of wparam; to the window itself for its own bars, to the
// control's parent with the control in lparam for a control (vertical when its style has
// SBS_VERT). The bar's position is left to the window, as the original does.
// kInvalidParameter for a hidden own bar; as set_scroll_range otherwise.
Win32Error user_scroll(WindowHandle window, int bar, int code, int position);

}  // namespace platform
