// The shown state of windows, in a table of its own beside the window table; destroying a
// window drops its entry.
#include "platform/window_state.h"

#include <map>
#include <mutex>

#include "platform/os_failure.h"
#include "platform/window.h"
#include "platform/window_table.h"

namespace platform {
namespace {

// Records for each window whether it is minimised, who owns it and which of its pop-ups was active
// last, plus one active window for the process. Everything sits in one table behind one mutex, and
// an entry appears when a setter first touches the window. Handles stored here can outlive their
// windows, so the getters check them with is_window before giving them out. forget_window_state
// has to be called when a window is destroyed to drop its entry.
struct ShownState {
    bool minimised = false;
    WindowHandle owner = 0;
    WindowHandle last_active_popup = 0;
};

// The mutex is not recursive, so no function may call another one here that locks while it holds
// it.
struct StateTable {
    std::mutex lock;
    std::map<WindowHandle, ShownState> windows;
    WindowHandle active = 0;
};

StateTable& state_table() {
    static StateTable states;
    return states;
}

Win32Error no_such_window(const char* call) {
    return detail::record_failure(call, "", Win32Error::kInvalidWindowHandle,
                                  "the handle names no window of this process");
}

}  // namespace

Win32Error set_iconic(WindowHandle window, bool minimised) {
    if (!is_window(window)) return no_such_window("ShowWindow");
    std::lock_guard guard(state_table().lock);
    state_table().windows[window].minimised = minimised;
    return Win32Error::kSuccess;
}

bool is_iconic(WindowHandle window) {
    if (!is_window(window)) return false;
    std::lock_guard guard(state_table().lock);
    auto found = state_table().windows.find(window);
    // A window without an entry counts as not minimised; asking does not create one.
    return found != state_table().windows.end() && found->second.minimised;
}

Win32Error set_window_owner(WindowHandle popup, WindowHandle owner) {
    if (!is_window(popup) || (owner != 0 && !is_window(owner)))
        return no_such_window("CreateWindow");
    std::lock_guard guard(state_table().lock);
    state_table().windows[popup].owner = owner;
    return Win32Error::kSuccess;
}

Result<WindowHandle> set_active_window(WindowHandle window) {
    if (!is_window(window)) return no_such_window("SetActiveWindow");
    // Read before the lock is taken, because active_window locks the same mutex and would deadlock
    // below it.
    const WindowHandle previous = active_window();
    std::lock_guard guard(state_table().lock);
    state_table().active = window;
    const WindowHandle owner = state_table().windows[window].owner;
    // For a pop-up 9 owned by 5, this makes last_active_popup(5) give 9. Once 9 is destroyed the
    // answer falls back to 5.
    if (owner != 0) state_table().windows[owner].last_active_popup = window;
    return previous;
}

WindowHandle active_window() {
    WindowHandle active;
    {
        std::lock_guard guard(state_table().lock);
        active = state_table().active;
    }
    return is_window(active) ? active : 0;
}

WindowHandle window_owner(WindowHandle popup) {
    WindowHandle owner = 0;
    {
        std::lock_guard guard(state_table().lock);
        auto found = state_table().windows.find(popup);
        if (found != state_table().windows.end()) owner = found->second.owner;
    }
    // The handle is copied out under the lock and tested after it, so is_window runs without this
    // mutex held.
    return owner != 0 && is_window(owner) ? owner : 0;
}

WindowHandle last_active_popup(WindowHandle owner) {
    WindowHandle popup = 0;
    {
        std::lock_guard guard(state_table().lock);
        auto found = state_table().windows.find(owner);
        if (found != state_table().windows.end()) popup = found->second.last_active_popup;
    }
    return popup != 0 && is_window(popup) ? popup : owner;
}

void detail::forget_window_state(WindowHandle window) {
    std::lock_guard guard(state_table().lock);
    // Only the window's own entry goes. Other entries may still name it as owner or last pop-up,
    // which is why the getters test those handles.
    state_table().windows.erase(window);
    if (state_table().active == window) state_table().active = 0;
}

}  // namespace platform
