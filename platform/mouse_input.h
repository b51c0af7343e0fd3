// The left mouse button as the user presses, moves and releases it: the button messages and
// kMouseMove (cursors.h), each sent to the window that has the capture, else to the window under
// the cursor, with the point in that window's client pixels.
#pragma once

#include <cstdint>
#include <span>

#include "platform/draw/gdi_types.h"
#include "platform/error.h"
#include "platform/messages.h"

namespace platform {

namespace message {
inline constexpr std::uint32_t kLeftButtonDown = 0x0201;  // WM_LBUTTONDOWN
inline constexpr std::uint32_t kLeftButtonUp = 0x0202;    // WM_LBUTTONUP
}  // namespace message
inline constexpr std::uintptr_t kLeftButtonHeld = 0x0001;  // MK_LBUTTON, in wparam

// The point of a mouse message's lparam: x in the low word, y in the high word, each signed.
inline Point mouse_point(std::intptr_t lparam) {
    return {static_cast<std::int16_t>(lparam & 0xFFFF),
            static_cast<std::int16_t>((lparam >> 16) & 0xFFFF)};
}

// A drag with the left button over `points`, given in `window`'s client pixels as it lies when
// the button goes down: the cursor goes
// to the first (set_cursor_pos), the button goes down there on `window`; the cursor then moves
// to each later point (kMouseMove with kLeftButtonHeld) and the button comes up at the last.
// The moves and the release go to the capture window when there is one, else to the window
// under the cursor (none: not sent). kInvalidWindowHandle for a window that is not there,
// kInvalidParameter without points.
Win32Error user_drag(WindowHandle window, std::span<const Point> points);

}  // namespace platform
