// The family table: what is kept of each window beyond its class, procedure and title, and the
// Z order of the top-level windows and of each window's children.
#include "platform/window_family.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/draw/device_context.h"
#include "platform/os_failure.h"
#include "platform/window_state.h"

namespace platform {
namespace {

// Keeps one process-wide table of parents, rectangles, styles, Z order and focus beside the
// windows that create_window makes. Records enter through create_placed_window's callback, through
// the create hook, or when record_of first meets an older window, and leave through the destroy
// hook or when record_of finds the window gone. Functions read and change the table under its
// lock, then let go of it before sending messages or calling a visitor, since those run other code
// that may come back here from another thread. A window's place in top_level or in its parent's
// children must change together with its record.
struct FamilyRecord {
    WindowHandle parent = 0;
    int id = 0;
    Rect rect;  // in the parent's client pixels (screen pixels for a top-level window)
    std::uint32_t style = 0;
    ModuleHandle instance{};
    std::vector<WindowHandle> children;  // Z order, top first
};

struct FamilyTable {
    // Recursive because functions that hold it call each other, as window_rect calls
    // client_to_screen.
    std::recursive_mutex lock;
    std::map<WindowHandle, FamilyRecord> windows;
    std::vector<WindowHandle> top_level;  // Z order, top first
    // May name a window that is gone; set_focus and focus_window test it with is_window before
    // using it.
    WindowHandle focus = 0;
};

void forget_family_of(WindowHandle window);
void join_family(WindowHandle window);

FamilyTable& family() {
    // Never destroyed: windows may still be destroyed while statics are.
    static auto* table = [] {
        // Registered inside the static's initialiser, so each hook is added once, however many
        // threads make the first call.
        add_window_destroy_hook(&forget_family_of);
        add_window_create_hook(&join_family);
        return new FamilyTable;
    }();
    return *table;
}

Win32Error no_family_window(std::string_view call, WindowHandle window) {
    return detail::record_failure(call, std::to_string(window), Win32Error::kInvalidWindowHandle,
                                  "no such window");
}

// The record of a window of this process, made for a window created without a placement;
// null for a handle that names no window. The record of a window that went without being
// destroyed (its thread ended) is dropped here. family().lock held.
FamilyRecord* record_of(WindowHandle window) {
    auto found = family().windows.find(window);
    if (!is_window(window)) {
        if (found != family().windows.end()) family().windows.erase(found);
        return nullptr;
    }
    if (found != family().windows.end()) return &found->second;
    // The new record has parent 0, so the window must also go into top_level, or level_of would
    // lead to a list without it.
    FamilyRecord& made = family().windows[window];
    family().top_level.insert(family().top_level.begin(), window);
    return &made;
}

// A window made without a placement joins the family as a top-level window, on top.
void join_family(WindowHandle window) {
    // For a placed window the callback of create_placed_window has run by now, so record_of finds
    // its record and adds nothing.
    const std::lock_guard guard(family().lock);
    (void)record_of(window);
}

// The Z-order list holding the window. family().lock held; the record exists.
std::vector<WindowHandle>& level_of(const FamilyRecord& record) {
    if (record.parent == 0) return family().top_level;
    return family().windows[record.parent].children;
}

void forget_family_of(WindowHandle window) {
    std::vector<WindowHandle> children;
    {
        const std::lock_guard guard(family().lock);
        auto found = family().windows.find(window);
        if (found == family().windows.end()) return;
        // A copy, since each child's own destruction comes back to this hook and takes the child
        // out of the live list.
        children = found->second.children;
    }
    // Runs without the lock: the children's procedures handle kDestroy during this call and may
    // call back into the family.
    for (const WindowHandle child : children) destroy_window(child);
    const std::lock_guard guard(family().lock);
    auto found = family().windows.find(window);
    if (found == family().windows.end()) return;
    std::erase(level_of(found->second), window);
    family().windows.erase(found);
    if (family().focus == window) family().focus = 0;
}

// Gives the client surface the rectangle's size (the draw layer refuses an empty one, which
// keeps the surface it has).
void size_client(WindowHandle window, Rect rect) {
    if (!rect.empty()) set_client_size(window, {rect.right - rect.left, rect.bottom - rect.top});
}

// Sends a message to the window on this thread and ignores the answer.
void notify(WindowHandle window, std::uint32_t id, std::uintptr_t wparam) {
    (void)send_message(window, id, wparam, 0);
}

}  // namespace

Result<WindowHandle> create_placed_window(std::string_view class_name, std::string_view title,
                                          std::uint32_t style, const WindowPlacement& placement) {
    {
        const std::lock_guard guard(family().lock);
        // Checked before anything is created, so a bad parent leaves no window behind. record_of
        // also gives an older parent its record, to which the callback adds the child.
        if (placement.parent != 0 && record_of(placement.parent) == nullptr) {
            return no_family_window("CreateWindow", placement.parent);
        }
    }
    auto window = create_window(class_name, title, style, [&](WindowHandle made) {
        const std::lock_guard guard(family().lock);
        family().windows[made] = FamilyRecord{
            placement.parent, placement.id, placement.rect, style, placement.instance, {}};
        if (placement.parent == 0) {
            family().top_level.insert(family().top_level.begin(), made);
        } else {
            // Three windows made in the order A, B, C stand as A, B, C among children, but as C,
            // B, A in top_level.
            family().windows[placement.parent].children.push_back(made);
        }
        size_client(made, placement.rect);
    });
    return window;
}

WindowHandle dialog_item(WindowHandle parent, int id) {
    const std::lock_guard guard(family().lock);
    const FamilyRecord* record = record_of(parent);
    if (record == nullptr) return no_family_window("GetDlgItem", parent), 0;
    for (const WindowHandle child : record->children) {
        if (family().windows[child].id == id) return child;
    }
    detail::record_failure("GetDlgItem", std::to_string(id), Win32Error::kControlIdNotFound,
                           "no item with this id");
    return 0;
}

int control_id(WindowHandle window) {
    const std::lock_guard guard(family().lock);
    const FamilyRecord* record = record_of(window);
    return record != nullptr ? record->id : 0;
}

WindowHandle parent_window(WindowHandle window) {
    const std::lock_guard guard(family().lock);
    const FamilyRecord* record = record_of(window);
    return record != nullptr ? record->parent : 0;
}

std::vector<WindowHandle> child_windows(WindowHandle window) {
    const std::lock_guard guard(family().lock);
    const FamilyRecord* record = record_of(window);
    return record != nullptr ? record->children : std::vector<WindowHandle>{};
}

std::uint32_t window_style_bits(WindowHandle window) {
    const std::lock_guard guard(family().lock);
    const FamilyRecord* record = record_of(window);
    return record != nullptr ? record->style : 0;
}

Win32Error set_window_style_bits(WindowHandle window, std::uint32_t style) {
    const std::lock_guard guard(family().lock);
    FamilyRecord* record = record_of(window);
    if (record == nullptr) return no_family_window("SetWindowLong", window);
    // Replaces every bit and sends nothing: changing kVisible or kDisabled this way gives no
    // kShowWindow or kEnable and leaves the focus where it is. To change one bit, start from
    // window_style_bits.
    record->style = style;
    return Win32Error::kSuccess;
}

Result<ModuleHandle> window_instance(WindowHandle window) {
    const std::lock_guard guard(family().lock);
    const FamilyRecord* record = record_of(window);
    if (record == nullptr) return no_family_window("GetWindowLong", window);
    return record->instance;
}

Result<Point> client_to_screen(WindowHandle window, Point point) {
    const std::lock_guard guard(family().lock);
    // Each step adds a window's offset in its parent. With a child at (10, 20) in a parent at
    // (100, 200), the point (5, 5) becomes (15, 25), then (115, 225). For window 0 the loop does
    // not run and the point comes back unchanged, which window_rect needs for top-level windows.
    for (WindowHandle at = window; at != 0;) {
        const FamilyRecord* record = record_of(at);
        if (record == nullptr) return no_family_window("ClientToScreen", window);
        point.x += record->rect.left;
        point.y += record->rect.top;
        at = record->parent;
    }
    return point;
}

Result<Point> screen_to_client(WindowHandle window, Point point) {
    auto origin = client_to_screen(window, {0, 0});
    if (!origin) return origin.error();
    // The mapping only shifts, so taking away the screen position of (0, 0) undoes it: for a child
    // whose origin is (110, 220) on the screen, (115, 225) gives (5, 5).
    return Point{point.x - origin->x, point.y - origin->y};
}

Result<Rect> window_rect(WindowHandle window) {
    const std::lock_guard guard(family().lock);
    const FamilyRecord* record = record_of(window);
    if (record == nullptr) return no_family_window("GetWindowRect", window);
    auto origin = client_to_screen(record->parent, {0, 0});
    if (!origin) return origin.error();
    const Rect& rect = record->rect;
    return Rect{rect.left + origin->x, rect.top + origin->y, rect.right + origin->x,
                rect.bottom + origin->y};
}

Win32Error move_window(WindowHandle window, Rect rect) {
    // The 0 would read as kTop, but kNoZOrder keeps it from being looked at.
    return set_window_pos(window, 0, rect, window_pos::kNoZOrder);
}

Win32Error set_window_pos(WindowHandle window, WindowHandle insert_after, Rect rect,
                          std::uint32_t flags) {
    {
        const std::lock_guard guard(family().lock);
        FamilyRecord* record = record_of(window);
        if (record == nullptr) return no_family_window("SetWindowPos", window);
        if ((flags & window_pos::kNoZOrder) == 0) {
            std::vector<WindowHandle>& level = level_of(*record);
            // Negative handles such as HWND_TOPMOST, -1, are treated as kTop, there being no
            // separate topmost group.
            const bool to_edge = insert_after == window_pos::kTop ||
                                 insert_after == window_pos::kBottom ||
                                 static_cast<std::int32_t>(insert_after) < 0;  // (NO)TOPMOST
            // Tested before the list is touched, so a refusal leaves the order as it was. The
            // window itself is refused too: once erased it could not be found, and the insertion
            // would step past the end.
            if (!to_edge &&
                (insert_after == window || std::ranges::find(level, insert_after) == level.end())) {
                return detail::record_failure("SetWindowPos", std::to_string(insert_after),
                                              Win32Error::kInvalidParameter,
                                              "insert_after is no sibling");
            }
            std::erase(level, window);
            if (insert_after == window_pos::kBottom) {
                level.push_back(window);
            } else if (to_edge) {
                level.insert(level.begin(), window);
            } else {
                // Searched again because the erase shifted the list: moving A after C in A, B, C
                // gives B, C, then B, C, A.
                level.insert(std::ranges::find(level, insert_after) + 1, window);
            }
        }
        // Move first, then size from the new corner. From {10, 10, 110, 60} with rect {50, 50,
        // 250, 150}, kNoSize gives {50, 50, 150, 100}, kNoMove gives {10, 10, 210, 110}, and
        // neither flag gives the whole of rect.
        Rect placed = record->rect;
        if ((flags & window_pos::kNoMove) == 0) {
            placed = {rect.left, rect.top, rect.left + (placed.right - placed.left),
                      rect.top + (placed.bottom - placed.top)};
        }
        if ((flags & window_pos::kNoSize) == 0) {
            placed.right = placed.left + (rect.right - rect.left);
            placed.bottom = placed.top + (rect.bottom - rect.top);
        }
        const bool resized = placed.right - placed.left != record->rect.right - record->rect.left ||
                             placed.bottom - placed.top != record->rect.bottom - record->rect.top;
        record->rect = placed;
        if (resized) size_client(window, placed);
    }
    // Done after the lock is released, since show_window may send a message. With both flags set,
    // showing wins and hiding is not reached.
    if ((flags & window_pos::kShowWindow) != 0)
        return show_window(window, show_command::kShow).error();
    if ((flags & window_pos::kHideWindow) != 0)
        return show_window(window, show_command::kHide).error();
    return Win32Error::kSuccess;
}

WindowHandle related_window(WindowHandle window, WindowRelation relation) {
    const std::lock_guard guard(family().lock);
    const FamilyRecord* record = record_of(window);
    if (record == nullptr) return 0;
    if (relation == WindowRelation::kChild) {
        return record->children.empty() ? 0 : record->children.front();
    }
    const std::vector<WindowHandle>& level = level_of(*record);
    const auto at = std::ranges::find(level, window);
    switch (relation) {
        case WindowRelation::kFirst:
            return level.front();
        case WindowRelation::kLast:
            return level.back();
        case WindowRelation::kNext:
            return at + 1 != level.end() ? *(at + 1) : 0;
        case WindowRelation::kPrevious:
            return at != level.begin() ? *(at - 1) : 0;
        case WindowRelation::kChild:
            break;
    }
    return 0;
}

Win32Error bring_window_to_top(WindowHandle window) {
    return set_window_pos(window, window_pos::kTop, {}, window_pos::kNoMove | window_pos::kNoSize);
}

void enum_windows(const std::function<bool(WindowHandle)>& visit) {
    std::vector<WindowHandle> windows;
    {
        const std::lock_guard guard(family().lock);
        // record_of drops a vanished window's record but leaves its handle in this list, so such
        // handles are cleared here.
        std::erase_if(family().top_level, [](WindowHandle window) { return !is_window(window); });
        windows = family().top_level;
    }
    for (const WindowHandle window : windows) {
        // Tested again for each window, since an earlier visit may have destroyed it. Windows made
        // during the walk are not in the copy and are not visited.
        if (is_window(window) && !visit(window)) return;
    }
}

Result<bool> show_window(WindowHandle window, int command) {
    bool was_visible;
    bool visible;
    {
        const std::lock_guard guard(family().lock);
        FamilyRecord* record = record_of(window);
        if (record == nullptr) return no_family_window("ShowWindow", window);
        was_visible = (record->style & family_style::kVisible) != 0;
        visible = command != show_command::kHide;
        record->style = visible ? record->style | family_style::kVisible
                                : record->style & ~family_style::kVisible;
    }
    const bool minimise = command == show_command::kShowMinimized ||
                          command == show_command::kMinimize ||
                          command == show_command::kShowMinNoActive;
    if (minimise) set_iconic(window, true);
    if (command == show_command::kRestore || command == show_command::kShowNormal) {
        set_iconic(window, false);
    }
    // The window's own bit is compared, so a child of a hidden parent still gets the message.
    if (visible != was_visible) notify(window, message::kShowWindow, visible ? 1 : 0);
    return was_visible;
}

bool is_window_visible(WindowHandle window) {
    const std::lock_guard guard(family().lock);
    for (WindowHandle at = window; at != 0;) {
        const FamilyRecord* record = record_of(at);
        if (record == nullptr || (record->style & family_style::kVisible) == 0) return false;
        at = record->parent;
    }
    return window != 0;
}

Result<bool> enable_window(WindowHandle window, bool enable) {
    bool was_disabled;
    bool lost_focus = false;
    {
        const std::lock_guard guard(family().lock);
        FamilyRecord* record = record_of(window);
        if (record == nullptr) return no_family_window("EnableWindow", window);
        was_disabled = (record->style & family_style::kDisabled) != 0;
        record->style = enable ? record->style & ~family_style::kDisabled
                               : record->style | family_style::kDisabled;
        lost_focus = !enable && family().focus == window;
    }
    // Done after the lock is released, because set_focus sends kKillFocus; the window gets that
    // before its kEnable.
    if (lost_focus) (void)set_focus(0);
    // The flags are opposite in sense, so equality means a change: with both true the window has
    // just been enabled, with both false it has just been disabled.
    if (was_disabled == enable) notify(window, message::kEnable, enable ? 1 : 0);
    return was_disabled;
}

bool is_window_enabled(WindowHandle window) {
    const std::lock_guard guard(family().lock);
    const FamilyRecord* record = record_of(window);
    return record != nullptr && (record->style & family_style::kDisabled) == 0;
}

Result<WindowHandle> set_focus(WindowHandle window) {
    WindowHandle previous;
    {
        const std::lock_guard guard(family().lock);
        if (window != 0) {
            const FamilyRecord* record = record_of(window);
            if (record == nullptr) return no_family_window("SetFocus", window);
            // Looks at the window's own bit only; a disabled parent does not make it refuse. A
            // refusal leaves the stored focus untouched.
            if ((record->style & family_style::kDisabled) != 0) {
                return detail::record_failure("SetFocus", std::to_string(window),
                                              Win32Error::kAccessDenied, "window disabled");
            }
        }
        previous = is_window(family().focus) ? family().focus : 0;
        // Stored before either message goes out, so a procedure handling kKillFocus that calls
        // focus_window gets the new window.
        family().focus = window;
    }
    if (previous == window) return previous;
    if (previous != 0) notify(previous, message::kKillFocus, window);
    if (window != 0) notify(window, message::kSetFocus, previous);
    return previous;
}

WindowHandle focus_window() {
    const std::lock_guard guard(family().lock);
    return is_window(family().focus) ? family().focus : 0;
}

WindowHandle foreground_window() {
    WindowHandle found = 0;
    enum_windows([&](WindowHandle window) {
        // True means go on, so the walk stops at the first visible window, the topmost.
        if (!is_window_visible(window)) return true;
        found = window;
        return false;
    });
    return found;
}

}  // namespace platform
