// The covered-window test, on the platform's window order and rectangles.
#include "drivers/brisca/brs_window_covered.h"

#include <algorithm>

#include "platform/window_family.h"

namespace brisca {

namespace {

// Touching edges do not count, since both comparisons are strict: spans 0..640 and 640..690 give
// max left 640 and min right 640, so no overlap. A rectangle with no width or height overlaps
// nothing.
bool overlap(const platform::Rect& a, const platform::Rect& b) {
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

bool inside(const platform::Rect& inner, const platform::Rect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// A visible window above `window` at its level overlaps `area`.
bool covered_above(platform::WindowHandle window, const platform::Rect& area) {
    // The walk starts at the topmost sibling and stops on reaching `window`, so what lies below it
    // is not looked at.
    for (platform::WindowHandle above = platform::related_window(window,
                                                                 platform::WindowRelation::kFirst);
         above != 0 && above != window;
         above = platform::related_window(above, platform::WindowRelation::kNext)) {
        if (!platform::is_window_visible(above)) continue;
        // A window whose rectangle cannot be read is passed over, as if it covered nothing.
        const auto rect = platform::window_rect(above);
        if (rect.ok() && overlap(rect.value(), area)) return true;
    }
    return false;
}

}  // namespace

bool brs_window_covered(platform::WindowHandle frame, platform::WindowHandle drawing) {
    const platform::WindowHandle parent = platform::parent_window(drawing);
    if (parent == 0) return false;
    const platform::WindowHandle grandparent = platform::parent_window(parent);
    if (grandparent == 0) return false;
    const auto area = platform::window_rect(drawing);
    const auto outer = platform::window_rect(grandparent);
    // An unreadable rectangle gives the same answer as a missing parent: uncovered.
    if (!area.ok() || !outer.ok()) return false;
    if (!inside(area.value(), outer.value())) return true;
    // Two levels are walked because the frame and the grandparent may have different siblings;
    // without a frame only the second walk runs.
    return (frame != 0 && covered_above(frame, area.value())) ||
           covered_above(grandparent, area.value());
}

}  // namespace brisca
