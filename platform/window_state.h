// The shown state of windows that the drawing code asks about: minimised (IsIconic, set as
// ShowWindow(SW_MINIMIZE) / SW_RESTORE would), the active window (GetActiveWindow,
// SetActiveWindow) and owned pop-ups (the owner given at creation, GetLastActivePopup).
//
// Windows of this process only; the state of a window goes with it when it is destroyed.
// The active window is one per process here (the system has one user-interface thread).
#pragma once

#include "platform/error.h"
#include "platform/messages.h"

namespace platform {

// Minimises (true) or restores (false) the window. kInvalidWindowHandle for a handle that
// names no window of this process.
Win32Error set_iconic(WindowHandle window, bool minimised);
// IsIconic: true while the window is minimised; false for a handle that names no window.
bool is_iconic(WindowHandle window);

// Makes `popup` a pop-up owned by `owner` (the owner of CreateWindow); owner 0 makes it
// unowned. kInvalidWindowHandle when either names no window of this process.
Win32Error set_window_owner(WindowHandle popup, WindowHandle owner);
// GetWindow(GW_OWNER): the owner of a pop-up while it exists; 0 for none.
WindowHandle window_owner(WindowHandle popup);

// SetActiveWindow: makes the window active and, when it is an owned pop-up, its owner's last
// active pop-up. Returns the window that was active (0: none). kInvalidWindowHandle as above.
Result<WindowHandle> set_active_window(WindowHandle window);
// GetActiveWindow: the active window, 0 when there is none or it has been destroyed.
WindowHandle active_window();

// GetLastActivePopup: the owned pop-up of `owner` that was active last, while it exists; else
// `owner` itself (also for a handle that names no window).
WindowHandle last_active_popup(WindowHandle owner);

}  // namespace platform
