// The colours and the filled and framed rectangles of the plain look the controls and the
// message boxes are drawn in (internal to platform_ui).
#pragma once

#include "platform/draw/gdi_types.h"

namespace platform::look {

inline constexpr ColorRef kDialogGrey = rgb(192, 192, 192);
inline constexpr ColorRef kDisabledGrey = rgb(128, 128, 128);
inline constexpr ColorRef kBlack = rgb(0, 0, 0);
inline constexpr ColorRef kWhite = rgb(255, 255, 255);

// Fills `area` with `color`.
void fill(DeviceContext dc, Rect area, ColorRef color);
// Draws the one-pixel frame just inside `area`.
void frame(DeviceContext dc, Rect area, ColorRef color);

}  // namespace platform::look
