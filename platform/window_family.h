// Windows in a family: a parent and a control id given at creation (CreateWindow with a parent
// and an id, GetDlgItem, GetDlgCtrlID, GetParent), rectangles on the screen (MoveWindow,
// SetWindowPos, GetWindowRect, ClientToScreen, ScreenToClient), visibility (ShowWindow,
// IsWindowVisible), the Z order of top-level windows and of siblings (GetWindow,
// BringWindowToTop, EnumWindows), the module instance (GWL_HINSTANCE), the style (GWL_STYLE),
// enabling (EnableWindow, IsWindowEnabled), the focus (SetFocus, GetFocus) and the foreground
// window (GetForegroundWindow).
//
// The desktop is the display (display_settings.h): a top-level window's rectangle is in screen
// pixels, a child's in its parent's client pixels. Windows have no frame, so the client area is
// the whole window; creating or sizing a window gives its client surface (device_context.h) the
// window's size.
//
// Z order. A new top-level window goes on top of the top-level windows; a new child goes below
// its siblings, so siblings stand in the order they were made (the order of a dialog's items,
// which is their tab order). The foreground window is the topmost visible top-level window.
//
// A window made by create_window (window.h), without a placement, joins the family as a
// top-level window, on top, when it is made once the family is in use (from the first call of
// this header or the first placed window on; an older window joins when a call first names
// it); EnumWindows lists the top-level windows of the family.
//
// Windows of this process only; every call refuses a handle that names no window of this
// process with kInvalidWindowHandle, and what is kept of a window goes when it is destroyed.
// Destroying a window destroys its children first (each gets kDestroy).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/draw/gdi_types.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/module_handle.h"
#include "platform/window.h"

namespace platform {

// Style bits with the original's values that this layer acts on.
namespace family_style {
inline constexpr std::uint32_t kPopup = 0x80000000;     // WS_POPUP
inline constexpr std::uint32_t kChild = 0x40000000;     // WS_CHILD
inline constexpr std::uint32_t kVisible = 0x10000000;   // WS_VISIBLE
inline constexpr std::uint32_t kDisabled = 0x08000000;  // WS_DISABLED
inline constexpr std::uint32_t kGroup = 0x00020000;     // WS_GROUP
inline constexpr std::uint32_t kTabStop = 0x00010000;   // WS_TABSTOP
}  // namespace family_style

// Messages this layer sends.
namespace message {
inline constexpr std::uint32_t kSetFocus = 0x0007;    // WM_SETFOCUS: wparam the window losing it
inline constexpr std::uint32_t kKillFocus = 0x0008;   // WM_KILLFOCUS: wparam the window gaining it
inline constexpr std::uint32_t kEnable = 0x000A;      // WM_ENABLE: wparam 1 enabled, 0 disabled
inline constexpr std::uint32_t kShowWindow = 0x0018;  // WM_SHOWWINDOW: wparam 1 shown, 0 hidden
}  // namespace message

struct WindowPlacement {
    WindowHandle parent = 0;  // 0: a top-level window
    int id = 0;               // the control id of a child (CreateWindow's menu argument)
    Rect rect;                // the parent's client pixels for a child, screen pixels otherwise
    ModuleHandle instance{};  // GWL_HINSTANCE
};

// CreateWindow with a parent and an id: the window is in the family before its kCreate.
// kInvalidWindowHandle for a parent that names no window; as create_window otherwise.
Result<WindowHandle> create_placed_window(std::string_view class_name, std::string_view title,
                                          std::uint32_t style, const WindowPlacement& placement);

// GetDlgItem: the child of `parent` with control id `id`; 0 with kControlIdNotFound when there
// is none.
WindowHandle dialog_item(WindowHandle parent, int id);
// GetDlgCtrlID: the id given at creation; 0 for a window without one (and a bad handle).
int control_id(WindowHandle window);
// GetParent: the parent of a child; 0 for a top-level window (and a bad handle).
WindowHandle parent_window(WindowHandle window);
// The children of `window` in their Z order, top first.
std::vector<WindowHandle> child_windows(WindowHandle window);

// GetWindowLong(GWL_STYLE), SetWindowLong(GWL_STYLE): the style bits; 0 for a bad handle.
std::uint32_t window_style_bits(WindowHandle window);
Win32Error set_window_style_bits(WindowHandle window, std::uint32_t style);
// GetWindowLong(GWL_HINSTANCE): the instance given at creation.
Result<ModuleHandle> window_instance(WindowHandle window);

// GetWindowRect: the window's rectangle in screen pixels.
Result<Rect> window_rect(WindowHandle window);
// MoveWindow: the rectangle in the parent's client pixels (screen pixels for a top-level window).
Win32Error move_window(WindowHandle window, Rect rect);
// ClientToScreen and ScreenToClient through every parent.
Result<Point> client_to_screen(WindowHandle window, Point point);
Result<Point> screen_to_client(WindowHandle window, Point point);

// SetWindowPos: `insert_after` a sibling (or kTop, kBottom) unless kNoZOrder; the rectangle
// unless kNoMove / kNoSize; kShowWindow / kHideWindow. kInvalidParameter for an `insert_after`
// that is not a sibling.
namespace window_pos {
inline constexpr WindowHandle kTop = 0;               // HWND_TOP
inline constexpr WindowHandle kBottom = 1;            // HWND_BOTTOM
inline constexpr std::uint32_t kNoSize = 0x0001;      // SWP_NOSIZE
inline constexpr std::uint32_t kNoMove = 0x0002;      // SWP_NOMOVE
inline constexpr std::uint32_t kNoZOrder = 0x0004;    // SWP_NOZORDER
inline constexpr std::uint32_t kNoActivate = 0x0010;  // SWP_NOACTIVATE (no effect here)
inline constexpr std::uint32_t kShowWindow = 0x0040;  // SWP_SHOWWINDOW
inline constexpr std::uint32_t kHideWindow = 0x0080;  // SWP_HIDEWINDOW
}  // namespace window_pos
Win32Error set_window_pos(WindowHandle window, WindowHandle insert_after, Rect rect,
                          std::uint32_t flags);

// GetWindow relations.
enum class WindowRelation : int {
    kFirst = 0,     // GW_HWNDFIRST: the top window of the window's level
    kLast = 1,      // GW_HWNDLAST: the bottom one
    kNext = 2,      // GW_HWNDNEXT: the one below the window
    kPrevious = 3,  // GW_HWNDPREV: the one above it
    kChild = 5,     // GW_CHILD: the top child
};
// GetWindow: the related window; 0 when there is none (and for a bad handle).
WindowHandle related_window(WindowHandle window, WindowRelation relation);
// BringWindowToTop: to the top of its level.
Win32Error bring_window_to_top(WindowHandle window);
// EnumWindows: the top-level windows, top first, until `visit` answers false.
void enum_windows(const std::function<bool(WindowHandle)>& visit);

// ShowWindow commands (the minimising ones set the iconic state of window_state.h too).
namespace show_command {
inline constexpr int kHide = 0;             // SW_HIDE
inline constexpr int kShowNormal = 1;       // SW_SHOWNORMAL
inline constexpr int kShowMinimized = 2;    // SW_SHOWMINIMIZED
inline constexpr int kShowMaximized = 3;    // SW_SHOWMAXIMIZED
inline constexpr int kShowNoActivate = 4;   // SW_SHOWNOACTIVATE
inline constexpr int kShow = 5;             // SW_SHOW
inline constexpr int kMinimize = 6;         // SW_MINIMIZE
inline constexpr int kShowMinNoActive = 7;  // SW_SHOWMINNOACTIVE
inline constexpr int kShowNa = 8;           // SW_SHOWNA
inline constexpr int kRestore = 9;          // SW_RESTORE
}  // namespace show_command
// ShowWindow: true when the window was visible before; a bad command shows it. Sends
// kShowWindow when the visibility changes.
Result<bool> show_window(WindowHandle window, int command);
// IsWindowVisible: the window and every parent have kVisible; false for a bad handle.
bool is_window_visible(WindowHandle window);

// EnableWindow: true when the window was disabled before; sends kEnable when it changes. A
// disabled window that holds the focus loses it.
Result<bool> enable_window(WindowHandle window, bool enable);
// IsWindowEnabled: false for a disabled window (and a bad handle).
bool is_window_enabled(WindowHandle window);

// SetFocus: gives the window the focus (0 takes it away), sending kKillFocus to the window
// that had it and kSetFocus to the new one; returns the window that had it. A disabled window
// is refused (kAccessDenied).
Result<WindowHandle> set_focus(WindowHandle window);
// GetFocus: the window with the focus; 0 when none or it has gone.
WindowHandle focus_window();
// GetForegroundWindow: see Z order above; 0 when no top-level window is visible.
WindowHandle foreground_window();

}  // namespace platform
