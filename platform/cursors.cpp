// Cursor handles, the cursor shown and its position, class cursors and the capture.
#include "platform/cursors.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/case_blind.h"
#include "platform/os_failure.h"
#include "platform/window.h"
#include "platform/window_family.h"

namespace platform {
namespace {

constexpr std::uint32_t kSystemCursors[] = {system_cursor::kArrow,    system_cursor::kWait,
                                            system_cursor::kSizeNwse, system_cursor::kSizeNesw,
                                            system_cursor::kSizeWe,   system_cursor::kSizeNs};

struct CursorState {
    std::mutex lock;
    // Module cursors from handle kFirstModuleCursor on; system cursors are their ids.
    std::map<CursorHandle, const CursorResource*> module_cursors;
    CursorHandle shown = 0;
    Point position;
    WindowHandle capture = 0;
    std::map<std::string, CursorHandle> of_class;  // folded class names
};
constexpr CursorHandle kFirstModuleCursor = 1;

CursorState& cursors() {
    static auto* state = new CursorState;  // never destroyed, as the window tables
    return *state;
}

std::string folded(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = ascii_lower(c);
    return out;
}

// The topmost visible window among `windows` (top first) at `point` (screen pixels),
// descending into the children of the one found.
WindowHandle topmost_at(const std::vector<WindowHandle>& windows, Point point) {
    for (const WindowHandle window : windows) {
        if (!is_window_visible(window)) continue;
        auto rect = window_rect(window);
        if (!rect || point.x < rect->left || point.x >= rect->right || point.y < rect->top ||
            point.y >= rect->bottom) {
            continue;
        }
        const WindowHandle inner = topmost_at(child_windows(window), point);
        return inner != 0 ? inner : window;
    }
    return 0;
}

}  // namespace

template <>
detail::ModuleTables<CursorResource>& detail::tables_of<CursorResource>() {
    static detail::ModuleTables<CursorResource> tables;
    return tables;
}

template <>
detail::ModuleTables<IconResource>& detail::tables_of<IconResource>() {
    static detail::ModuleTables<IconResource> tables;
    return tables;
}

const IconResource* load_icon(ModuleHandle module, std::uint32_t id) {
    const IconResource* icon = detail::tables_of<IconResource>().find(
        module, [id](const IconResource& resource) { return resource.id == id; });
    if (icon == nullptr) {
        (void)detail::record_failure("LoadIcon", std::to_string(id),
                                     Win32Error::kResourceNameNotFound, "no such icon");
    }
    return icon;
}

Result<CursorHandle> load_cursor(ModuleHandle module, std::uint32_t id) {
    if (module == ModuleHandle{}) {
        for (const std::uint32_t system : kSystemCursors) {
            if (system == id) return system;
        }
    } else if (const CursorResource* resource = detail::tables_of<CursorResource>().find(
                   module, [id](const CursorResource& cursor) { return cursor.id == id; })) {
        const std::lock_guard guard(cursors().lock);
        for (const auto& [handle, known] : cursors().module_cursors) {
            if (known == resource) return handle;
        }
        const CursorHandle made =
            kFirstModuleCursor + static_cast<CursorHandle>(cursors().module_cursors.size());
        cursors().module_cursors[made] = resource;
        return made;
    }
    return detail::record_failure("LoadCursor", std::to_string(id),
                                  Win32Error::kResourceNameNotFound, "no such cursor");
}

const CursorResource* cursor_resource(CursorHandle cursor) {
    const std::lock_guard guard(cursors().lock);
    auto found = cursors().module_cursors.find(cursor);
    return found == cursors().module_cursors.end() ? nullptr : found->second;
}

CursorHandle set_cursor(CursorHandle cursor) {
    const std::lock_guard guard(cursors().lock);
    return std::exchange(cursors().shown, cursor);
}

CursorHandle current_cursor() {
    const std::lock_guard guard(cursors().lock);
    return cursors().shown;
}

void set_class_cursor(std::string_view class_name, CursorHandle cursor) {
    const std::lock_guard guard(cursors().lock);
    cursors().of_class[folded(class_name)] = cursor;
}

void set_cursor_pos(Point point) {
    {
        const std::lock_guard guard(cursors().lock);
        cursors().position = point;
    }
    if (capture_window() != 0) return;
    const WindowHandle under = window_from_point(point);
    if (under == 0) return;
    auto answer = send_message(under, message::kSetCursor, under,
                               kHitClient | (static_cast<std::intptr_t>(message::kMouseMove) << 16));
    if (answer && *answer != 0) return;
    auto class_name = window_class_name(under);
    if (!class_name) return;
    const std::lock_guard guard(cursors().lock);
    auto found = cursors().of_class.find(folded(*class_name));
    if (found != cursors().of_class.end()) cursors().shown = found->second;
}

Point cursor_pos() {
    const std::lock_guard guard(cursors().lock);
    return cursors().position;
}

WindowHandle set_capture(WindowHandle window) {
    const WindowHandle former = capture_window();
    const std::lock_guard guard(cursors().lock);
    cursors().capture = is_window(window) ? window : 0;
    return former;
}

void release_capture() {
    const std::lock_guard guard(cursors().lock);
    cursors().capture = 0;
}

WindowHandle capture_window() {
    const std::lock_guard guard(cursors().lock);
    if (cursors().capture != 0 && !is_window(cursors().capture)) cursors().capture = 0;
    return cursors().capture;
}

WindowHandle window_from_point(Point point) {
    std::vector<WindowHandle> top_level;
    enum_windows([&](WindowHandle window) {
        top_level.push_back(window);
        return true;
    });
    return topmost_at(top_level, point);
}

}  // namespace platform
