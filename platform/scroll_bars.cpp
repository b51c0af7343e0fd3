// The ranges, positions and visibility of scroll bars, and the user's scrolls.
#include "platform/scroll_bars.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "platform/dialog_controls.h"
#include "platform/os_failure.h"
#include "platform/window.h"
#include "platform/window_family.h"

namespace platform {
namespace {

// Keeps the state of scroll bars in one process-wide table, keyed by window and bar number, and
// turns a user's scroll into a message. The public calls first have bad_bar check the window and
// bar, then take the table's lock for the lookup or change. An entry comes into being when a call
// first indexes it, and a window's entries go when the destroy hook runs. user_scroll only sends
// the message; a position changes through set_scroll_pos or a new range.
struct BarState {
    ScrollRange range;
    int position = 0;
    bool shown = false;
};

struct BarTable {
    std::mutex lock;
    std::map<std::pair<WindowHandle, int>, BarState> bars;
};

void forget_bars_of(WindowHandle window);

// The hook is added in the initialiser of the static, so it is registered once, together with the
// making of the table.
BarTable& bar_table() {
    // Never destroyed: windows may still be destroyed while statics are.
    static auto* table = [] {
        add_window_destroy_hook(&forget_bars_of);
        return new BarTable;
    }();
    return *table;
}

// Drops the bars of the window under whatever number they are filed, so a later window with the
// same handle value starts from the defaults.
void forget_bars_of(WindowHandle window) {
    const std::lock_guard guard(bar_table().lock);
    std::erase_if(bar_table().bars, [window](const auto& entry) { return entry.first.first == window; });
}

// The window is tested before the bar, so a call with both wrong reports the window. kBoth (3)
// lies above kControl (2) and is refused here, which is why show_scroll_bar splits it up before
// calling this.
Win32Error bad_bar(std::string_view call, WindowHandle window, int bar) {
    if (!is_window(window)) {
        return detail::record_failure(call, std::to_string(window),
                                      Win32Error::kInvalidWindowHandle, "no such window");
    }
    if (bar < scroll_bar::kHorizontal || bar > scroll_bar::kControl) {
        return detail::record_failure(call, std::to_string(bar), Win32Error::kInvalidParameter,
                                      "no such scroll bar");
    }
    return Win32Error::kSuccess;
}

}  // namespace

Win32Error set_scroll_range(WindowHandle window, int bar, int minimum, int maximum) {
    if (const Win32Error bad = bad_bar("SetScrollRange", window, bar); bad != Win32Error::kSuccess) {
        return bad;
    }
    if (maximum < minimum) {
        return detail::record_failure("SetScrollRange", std::to_string(maximum),
                                      Win32Error::kInvalidParameter, "maximum below minimum");
    }
    const std::lock_guard guard(bar_table().lock);
    BarState& state = bar_table().bars[{window, bar}];
    state.range = {minimum, maximum};
    // With a position of 80, a new range of 0 to 50 leaves 50. std::clamp needs minimum <=
    // maximum, which the test above ensures.
    state.position = std::clamp(state.position, minimum, maximum);
    state.shown = maximum > minimum;
    return Win32Error::kSuccess;
}

Result<ScrollRange> scroll_range(WindowHandle window, int bar) {
    if (const Win32Error bad = bad_bar("GetScrollRange", window, bar); bad != Win32Error::kSuccess) {
        return bad;
    }
    const std::lock_guard guard(bar_table().lock);
    // Indexing adds a default entry for a bar not used before, so its range reads as 0 to 0.
    return bar_table().bars[{window, bar}].range;
}

int set_scroll_pos(WindowHandle window, int bar, int position) {
    if (bad_bar("SetScrollPos", window, bar) != Win32Error::kSuccess) return 0;
    const std::lock_guard guard(bar_table().lock);
    BarState& state = bar_table().bars[{window, bar}];
    const int former = state.position;
    // A bar whose range was not set still has 0 to 0, so whatever position is asked for becomes 0;
    // set the range first.
    state.position = std::clamp(position, state.range.minimum, state.range.maximum);
    return former;
}

int scroll_pos(WindowHandle window, int bar) {
    if (bad_bar("GetScrollPos", window, bar) != Win32Error::kSuccess) return 0;
    const std::lock_guard guard(bar_table().lock);
    return bar_table().bars[{window, bar}].position;
}

Win32Error show_scroll_bar(WindowHandle window, int bar, bool show) {
    // A failure on the horizontal bar returns before the vertical one is touched. The two calls
    // lock separately, so another thread may see one bar changed and the other not yet.
    if (bar == scroll_bar::kBoth) {
        const Win32Error horizontal = show_scroll_bar(window, scroll_bar::kHorizontal, show);
        if (horizontal != Win32Error::kSuccess) return horizontal;
        return show_scroll_bar(window, scroll_bar::kVertical, show);
    }
    if (const Win32Error bad = bad_bar("ShowScrollBar", window, bar); bad != Win32Error::kSuccess) {
        return bad;
    }
    const std::lock_guard guard(bar_table().lock);
    bar_table().bars[{window, bar}].shown = show;
    return Win32Error::kSuccess;
}

bool is_scroll_bar_shown(WindowHandle window, int bar) {
    if (bad_bar("scroll bar shown", window, bar) != Win32Error::kSuccess) return false;
    const std::lock_guard guard(bar_table().lock);
    // find, unlike indexing, adds no entry just for asking.
    auto found = bar_table().bars.find({window, bar});
    return found != bar_table().bars.end() && found->second.shown;
}

Win32Error user_scroll(WindowHandle window, int bar, int code, int position) {
    if (const Win32Error bad = bad_bar("scroll", window, bar); bad != Win32Error::kSuccess) {
        return bad;
    }
    const bool thumb = code == scroll_code::kThumbPosition || code == scroll_code::kThumbTrack;
    // Code 4 with position 300 gives 0x012C0004. The 16-bit cast keeps the low word of the
    // position, so 70000 arrives as 4464 and -1 as 0xFFFF, without sign bits spilling further up.
    const std::uintptr_t wparam =
        static_cast<std::uint16_t>(code) |
        (thumb ? static_cast<std::uintptr_t>(static_cast<std::uint16_t>(position)) << 16 : 0);
    // This branch comes before the shown test, so a control's scroll is sent even when its bar
    // state is hidden.
    if (bar == scroll_bar::kControl) {
        const bool vertical = (window_style_bits(window) & control_style::kVertical) != 0;
        return send_message(parent_window(window),
                            vertical ? message::kVScroll : message::kHScroll, wparam,
                            static_cast<std::intptr_t>(window))
            .error();
    }
    if (!is_scroll_bar_shown(window, bar)) {
        return detail::record_failure("scroll", std::to_string(window),
                                      Win32Error::kInvalidParameter, "the bar is hidden");
    }
    // The table lock is not held here, so a handler of the message can call scroll_pos or
    // set_scroll_pos without blocking on the non-recursive mutex.
    return send_message(window, bar == scroll_bar::kVertical ? message::kVScroll : message::kHScroll,
                        wparam, 0)
        .error();
}

}  // namespace platform
