// The multiple-document interface: the MDI client "mdiclient" over a frame's client area, its
// children (MDI children), which one is active, maximised children, tiling, cascading and
// arranging the icons of minimised ones, and the window list on the frame's window menu.
//
// The client answers the kMdi* messages below; create_mdi_child sends kMdiCreate. A new child
// is maximised when its style has kMaximize or the active child is maximised (which is then
// restored); else it takes the rectangle given. Only one child is maximised at a time: it fills
// the client, and activating another child maximises that one instead. A child gets kSize
// whenever the client places it, and kMdiActivate (wparam the child losing the activation,
// lparam the one gaining it) when it is activated or deactivated.
//
// The window list: behind the items the window menu had, a separator and one item a child,
// "&1 <title>", "&2 <title>" ... in creation order, with the commands first_child, first_child
// + 1 ..., the active child's checked. It is renewed whenever a child is made, destroyed or
// activated, and on kMdiRefreshMenu (after a child's title changed). Choosing one of its
// commands reaches the frame's procedure as kCommand, which passes it to
// default_frame_procedure: the child is restored when minimised and activated.
//
// Arranging (layout of the client area W x H, from the top child of the Z order down):
//   tile      the children that are not minimised in rows of ceil(sqrt(n)) columns, each row
//             sharing the width among its children, the rows sharing the height (less one row
//             of icons, 24 pixels, when a child is minimised)
//   cascade   the same children, the bottom one at (0, 0) and each above it 20 pixels right and
//             down, each W - 20 (n - 1) x H - 20 (n - 1), at least half the area each way
//   icons     minimised children in creation order along the bottom, 160 x 24 each, left to
//             right, further rows above
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/draw/gdi_types.h"
#include "platform/error.h"
#include "platform/menus.h"
#include "platform/messages.h"
#include "platform/module_handle.h"

namespace platform {

namespace message {
inline constexpr std::uint32_t kSize = 0x0005;            // WM_SIZE: wparam below, lparam w | h << 16
inline constexpr std::uint32_t kMdiCreate = 0x0220;       // lparam const MdiChildCreate*
inline constexpr std::uint32_t kMdiDestroy = 0x0221;      // wparam the child
inline constexpr std::uint32_t kMdiActivate = 0x0222;     // to the client: wparam the child
inline constexpr std::uint32_t kMdiRestore = 0x0223;      // wparam the child
inline constexpr std::uint32_t kMdiMaximize = 0x0225;     // wparam the child
inline constexpr std::uint32_t kMdiTile = 0x0226;
inline constexpr std::uint32_t kMdiCascade = 0x0227;
inline constexpr std::uint32_t kMdiIconArrange = 0x0228;
inline constexpr std::uint32_t kMdiGetActive = 0x0229;    // lparam bool* (maximised) or 0
inline constexpr std::uint32_t kMdiRefreshMenu = 0x0234;
}  // namespace message

namespace size_kind {
inline constexpr std::uintptr_t kRestored = 0;   // SIZE_RESTORED
inline constexpr std::uintptr_t kMinimized = 1;  // SIZE_MINIMIZED
inline constexpr std::uintptr_t kMaximized = 2;  // SIZE_MAXIMIZED
}  // namespace size_kind

namespace mdi_style {
inline constexpr std::uint32_t kMaximize = 0x01000000;      // WS_MAXIMIZE
inline constexpr std::uint32_t kClipChildren = 0x02000000;  // WS_CLIPCHILDREN
inline constexpr std::uint32_t kVerticalScroll = 0x00200000;    // WS_VSCROLL
inline constexpr std::uint32_t kHorizontalScroll = 0x00100000;  // WS_HSCROLL
}  // namespace mdi_style

// CLIENTCREATESTRUCT.
struct MdiClientCreate {
    MenuHandle window_menu = 0;  // 0: no window list
    std::uint32_t first_child = 0;
};

// Creates the client ("mdiclient", visible) as a child of `frame` at `rect`.
Result<WindowHandle> create_mdi_client(WindowHandle frame, Rect rect, std::uint32_t style,
                                       const MdiClientCreate& create);

// MDICREATESTRUCT.
struct MdiChildCreate {
    std::string_view class_name;
    std::string_view title;
    std::uint32_t style = 0;
    Rect rect;  // the client's pixels
    ModuleHandle instance{};
};

// Sends kMdiCreate: the new child, visible and active. kInvalidWindowHandle for a window that
// is no MDI client; as create_placed_window otherwise (window_family.h).
Result<WindowHandle> create_mdi_child(WindowHandle client, const MdiChildCreate& create);

// IsZoomed: true while the window is a maximised MDI child.
bool is_zoomed(WindowHandle window);

// DefFrameProc: the window list's commands activate their child; kSize lays the client over
// the frame's client area; everything else as default_window_procedure.
std::intptr_t default_frame_procedure(WindowHandle frame, WindowHandle client, std::uint32_t id,
                                      std::uintptr_t wparam, std::intptr_t lparam);

// DefMDIChildProc: kClose destroys the child through its client (kMdiDestroy); everything else
// as default_window_procedure.
std::intptr_t default_mdi_child_procedure(WindowHandle child, std::uint32_t id,
                                          std::uintptr_t wparam, std::intptr_t lparam);

}  // namespace platform
