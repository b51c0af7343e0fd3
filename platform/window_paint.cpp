// Update areas, WM_PAINT and the composed picture of a window.
#include "platform/window_paint.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <ranges>

#include "platform/draw/bitmaps.h"
#include "platform/draw/device_context.h"
#include "platform/draw/filled_shapes.h"
#include "platform/draw/png_file.h"
#include "platform/draw/regions.h"
#include "platform/os_failure.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "platform/window_family.h"
#include "platform/window_table.h"

namespace platform {
namespace {

// Keeps one pending update rectangle per window in a mutex-guarded table and turns it into paint
// work. Invalidating or scrolling grows the rectangle. The message loop finds it through
// window_to_paint, and update_window sends kPaint directly when it is not empty. begin_paint takes
// the entry out of the table and gives the procedure a context clipped to it, which end_paint
// releases. Apart from that table, write_window_png copies the surfaces of a window and its
// visible children into a memory bitmap and saves it.
struct UpdateArea {
    Rect area;
    bool erase = false;
    bool loop_painted = false;  // the message loop has handed out its kPaint
};

// The mutex is not recursive: a function that takes it has to let it go before calling another one
// here that takes it too.
struct PaintTable {
    std::mutex lock;
    std::map<WindowHandle, UpdateArea> windows;
};

WindowHandle window_to_paint();

// The first call also registers window_to_paint with the message loop. Until then the table does
// not exist, so the loop has no update area to miss.
PaintTable& paint_table() {
    static auto* table = [] {  // never destroyed, as the window table
        set_paint_source(&window_to_paint);
        return new PaintTable;
    }();
    return *table;
}

// For the message loop: a window of the calling thread with an update area whose kPaint the
// loop has not handed out yet; 0 when there is none.
WindowHandle window_to_paint() {
    // With windows 5 and 7 of this thread both waiting, the first call gives 5, the second 7 and
    // the third 0, since each one handed out is marked. Invalidating 5 again clears its mark.
    const ThreadId self = current_thread_id();
    const std::lock_guard guard(paint_table().lock);
    for (auto& [window, update] : paint_table().windows) {
        if (update.loop_painted || update.area.empty()) continue;
        // A window of another thread is left unmarked, so that its own thread's loop can still
        // hand it out.
        if (detail::owner_of_window(window) != self) continue;
        update.loop_painted = true;
        return window;
    }
    return 0;
}

Win32Error no_paint_window(std::string_view call, WindowHandle window) {
    return detail::record_failure(call, std::to_string(window), Win32Error::kInvalidWindowHandle,
                                  "no such window");
}

// An empty rectangle adds nothing. Without the two tests a default Rect would stretch the union to
// the origin. {10,10,20,20} with {30,5,40,15} gives {10,5,40,20}, which also covers the gap
// between them.
Rect unite(Rect a, Rect b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// Disjoint rectangles give crossed edges: {0,0,10,10} and {20,0,30,10} yield left 20 and right 10.
// Such a cut is replaced by a plain Rect{}, so crossed edges do not reach the table.
Rect intersect(Rect a, Rect b) {
    const Rect cut{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
    return cut.empty() ? Rect{} : cut;
}

// Copies the picture of `window` into `target` at `at`, then those of its children that have
// kVisible, bottom child first so that the top one is seen.
void compose(DeviceContext target, WindowHandle window, Point at) {
    // The visibility test is made on children only, so the window the caller starts from is drawn
    // whatever its style. A hidden child is skipped together with its whole subtree.
    auto client = client_rect(window);
    auto dc = get_dc(window);
    if (!client || !dc) return;
    (void)bit_blt(target, at, {client->right, client->bottom}, *dc, {0, 0}, raster_op::kSourceCopy);
    release_dc(window, *dc);
    for (const WindowHandle child : std::views::reverse(child_windows(window))) {
        if ((window_style_bits(child) & family_style::kVisible) == 0) continue;
        auto placed = window_rect(child);
        auto origin = client_to_screen(window, {0, 0});
        if (!placed || !origin) continue;
        // Both positions are in screen pixels, so their difference is the child's place in the
        // parent's client area. A parent client origin at (100,50) and a child at (120,80) add
        // (20,30) to `at`, and nested levels add up.
        compose(target, child, {at.x + placed->left - origin->x, at.y + placed->top - origin->y});
    }
}

}  // namespace

Win32Error invalidate_rect(WindowHandle window, const Rect* area, bool erase) {
    auto client = client_rect(window);
    if (!client || !is_window(window)) return no_paint_window("InvalidateRect", window);
    const Rect added = area != nullptr ? intersect(ordered(*area), *client) : *client;
    const std::lock_guard guard(paint_table().lock);
    UpdateArea& update = paint_table().windows[window];
    update.area = unite(update.area, added);
    // The request to erase sticks: a later invalidation without `erase` does not withdraw it, and
    // it then applies to the whole united area.
    update.erase = update.erase || erase;
    // Lets the loop hand out kPaint again, even if it already did so for an earlier invalidation
    // that was not painted.
    update.loop_painted = false;
    return Win32Error::kSuccess;
}

Win32Error validate_rect(WindowHandle window) {
    if (!is_window(window)) return no_paint_window("ValidateRect", window);
    const std::lock_guard guard(paint_table().lock);
    paint_table().windows.erase(window);
    return Win32Error::kSuccess;
}

Win32Error scroll_window(WindowHandle window, int dx, int dy) {
    auto client = client_rect(window);
    if (!client || !is_window(window)) return no_paint_window("ScrollWindow", window);
    const int width = client->right, height = client->bottom;
    // The part of the content still inside the client area after the move. With width 100 and dx
    // 10, 90 columns go from x 0 to x 10; with dx -10 they go from x 10 to x 0. A move of the full
    // width or more keeps nothing, and the copy is skipped.
    const int kept_width = width - std::abs(dx), kept_height = height - std::abs(dy);
    if (kept_width > 0 && kept_height > 0 && (dx != 0 || dy != 0)) {
        if (auto dc = get_dc(window)) {
            (void)bit_blt(*dc, {std::max(dx, 0), std::max(dy, 0)}, {kept_width, kept_height}, *dc,
                          {std::max(-dx, 0), std::max(-dy, 0)}, raster_op::kSourceCopy);
            (void)release_dc(window, *dc);
        }
    }
    // Children are moved by hand because the copy above only shifts this window's own pixels.
    // Their screen position is turned into client pixels for move_window, and their size stays the
    // same.
    for (const WindowHandle child : child_windows(window)) {
        const auto rect = window_rect(child);
        if (!rect) continue;
        const auto at = screen_to_client(window, {rect->left, rect->top});
        if (!at) continue;
        const Point to{at->x + dx, at->y + dy};
        (void)move_window(child, {to.x, to.y, to.x + rect->right - rect->left,
                                  to.y + rect->bottom - rect->top});
    }
    {
        // What was waiting to be painted moved with the content.
        const std::lock_guard guard(paint_table().lock);
        auto found = paint_table().windows.find(window);
        if (found != paint_table().windows.end() && !found->second.area.empty()) {
            const Rect& a = found->second.area;
            found->second.area =
                intersect({a.left + dx, a.top + dy, a.right + dx, a.bottom + dy}, *client);
        }
    }
    // The strip the content left behind: for width 100, dx 10 gives columns 0 to 10 and dx -10
    // gives 90 to 100. A strip larger than the window is cut to the client area by
    // invalidate_rect.
    const Rect uncovered_x = dx > 0 ? Rect{0, 0, dx, height} : Rect{width + dx, 0, width, height};
    const Rect uncovered_y = dy > 0 ? Rect{0, 0, width, dy} : Rect{0, height + dy, width, height};
    // These calls take the table's lock themselves, so they must stay outside the block above that
    // holds it. The pending area has to be shifted first, or the new strips would be shifted with
    // it.
    if (dx != 0) (void)invalidate_rect(window, &uncovered_x, true);
    if (dy != 0) (void)invalidate_rect(window, &uncovered_y, true);
    return Win32Error::kSuccess;
}

Rect update_rect(WindowHandle window) {
    const std::lock_guard guard(paint_table().lock);
    // Sweeps out the entries of all windows that no longer exist, not just the one asked about.
    std::erase_if(paint_table().windows, [](const auto& entry) { return !is_window(entry.first); });
    auto found = paint_table().windows.find(window);
    return found != paint_table().windows.end() ? found->second.area : Rect{};
}

Win32Error update_window(WindowHandle window) {
    if (!is_window(window)) return no_paint_window("UpdateWindow", window);
    // update_rect has released the lock by the time kPaint is sent, which matters because the
    // procedure normally calls begin_paint, and that takes the lock again.
    if (update_rect(window).empty()) return Win32Error::kSuccess;
    return send_message(window, message::kPaint, 0, 0).error();
}

Result<PaintInfo> begin_paint(WindowHandle window) {
    if (!is_window(window)) return no_paint_window("BeginPaint", window);
    UpdateArea update;
    {
        const std::lock_guard guard(paint_table().lock);
        auto found = paint_table().windows.find(window);
        if (found != paint_table().windows.end()) {
            update = found->second;
            // The entry goes before any drawing starts, so an invalidation made while the window
            // paints creates a new entry and is not lost.
            paint_table().windows.erase(found);
        }
    }
    auto dc = get_dc(window);
    if (!dc) return dc.error();
    // Without a pending update the area is empty, and so is the clip region made from it.
    auto clip = create_rect_region(update.area);
    if (clip) {
        (void)select_clip_region(*dc, *clip);
        delete_object(*clip);
    }
    if (update.erase) (void)fill_rect(*dc, update.area, stock_object(StockObject::kWhiteBrush));
    return PaintInfo{*dc, false, update.area};
}

Win32Error end_paint(WindowHandle window, const PaintInfo& paint) {
    return release_dc(window, paint.dc);
}

Win32Error write_window_png(WindowHandle window, std::string_view path) {
    auto client = client_rect(window);
    if (!client || !is_window(window)) return no_paint_window("write_window_png", window);
    auto screen = get_dc(0);
    if (!screen) return screen.error();
    auto memory = create_compatible_dc(*screen);
    // Made compatible with the screen, not with the memory context: under Win32 a new memory
    // context holds a monochrome bitmap.
    auto bitmap = create_compatible_bitmap(*screen, client->right, client->bottom);
    release_dc(0, *screen);
    if (!memory || !bitmap) {
        if (memory) delete_dc(*memory);
        if (bitmap) delete_object(*bitmap);
        return !memory ? memory.error() : bitmap.error();
    }
    auto displaced = select_object(*memory, *bitmap);
    compose(*memory, window, {0, 0});
    const Win32Error written = write_png(*memory, path);
    // The old bitmap goes back in before the clean-up, because GDI does not delete a bitmap that
    // is still selected into a context.
    if (displaced) (void)select_object(*memory, *displaced);
    delete_dc(*memory);
    delete_object(*bitmap);
    return written;
}

}  // namespace platform
