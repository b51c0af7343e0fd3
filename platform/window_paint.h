// Painting windows: the update area (InvalidateRect, ValidateRect), WM_PAINT sent by
// UpdateWindow, BeginPaint and EndPaint, and a window's picture: its client surface with the
// pictures of its visible children composed in at their rectangles.
//
// The update area of a window is one rectangle, the union of what was invalidated (client
// pixels, cut to the client area). UpdateWindow sends kPaint when it is not empty, and the
// message loop (get_message, peek_message) hands out a kPaint for such a window of the calling
// thread when its queue holds nothing else; BeginPaint empties it, and a procedure that answers
// kPaint without BeginPaint leaves it as it was, as the original does. The loop hands out one
// kPaint per invalidation, so such a procedure is not asked again until the window is
// invalidated again (the original would ask on every look at the queue). There is no frame: erasing
// fills the area with the window's background, white.
#pragma once

#include <string_view>

#include "platform/draw/gdi_types.h"
#include "platform/error.h"
#include "platform/messages.h"

namespace platform {

// PAINTSTRUCT: what BeginPaint gives and EndPaint takes.
struct PaintInfo {
    DeviceContext dc{};
    bool erase = false;  // fErase: the background still needs erasing (it was not erased)
    Rect area;           // rcPaint, client pixels
};

// InvalidateRect: adds `area` (null: the whole client area) to the update area; `erase` asks
// BeginPaint to erase it. kInvalidWindowHandle for a handle that names no window.
Win32Error invalidate_rect(WindowHandle window, const Rect* area, bool erase);
// ValidateRect: empties the update area.
Win32Error validate_rect(WindowHandle window);
// GetUpdateRect: the update area; empty when there is none (and for a bad handle).
Rect update_rect(WindowHandle window);

// ScrollWindow(window, dx, dy, NULL, NULL): the client area's content moves by (dx, dy) pixels,
// the children with it, and so does the update area; what the move uncovers is added to the
// update area, to be erased.
Win32Error scroll_window(WindowHandle window, int dx, int dy);

// UpdateWindow: sends kPaint when the update area is not empty.
Win32Error update_window(WindowHandle window);

// BeginPaint: a context on the client area clipped to the update area, which it erases when
// it was invalidated with `erase`, and empties. EndPaint releases the context.
Result<PaintInfo> begin_paint(WindowHandle window);
Win32Error end_paint(WindowHandle window, const PaintInfo& paint);

// The window's picture as a PNG file (png_file.h): its client surface with the picture of each
// child that has kVisible composed at the child's rectangle, the bottom child first (a hidden
// window has a picture too).
Win32Error write_window_png(WindowHandle window, std::string_view path);

}  // namespace platform
