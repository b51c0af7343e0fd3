// Pens and brushes (CreatePen, CreateSolidBrush, CreateHatchBrush), and how their colours become
// pixels.
//
// Colour of a pen, brush or text on a surface:
//   PALETTEINDEX(i)  entry i of the context's selected logical palette (entry 0 when i is past
//                    its end): on an 8-bit screen, window or compatible bitmap the system index
//                    the entry was realised to (palettes.h), elsewhere the entry's colour
//   RGB(r, g, b)     on true colour the colour itself; on an 8-bit device surface the nearest
//                    entry of the selected palette, as PALETTEINDEX of it; on an 8-bit DIB
//                    section the nearest colour of its colour table
//
// Pens. Width 0 or 1 is a one-dot pen; a wider pen is solid whatever its style and covers, for
// every dot its centre line passes (end point included), the disc of that diameter around it
// (the dots whose centres lie within width / 2); each dot of one figure is painted once. Styles
// of one-dot pens repeat along each figure from its first point on, counting dots of the line:
//   PS_SOLID, PS_INSIDEFRAME   every dot
//   PS_DASH                    18 on, 6 off
//   PS_DOT                     3 on, 3 off
//   PS_DASHDOT                 9 on, 6 off, 3 on, 6 off
//   PS_DASHDOTDOT              9 on, 3 off, 3 on, 3 off, 3 on, 3 off
//   PS_NULL                    nothing
// Off dots are painted in the background colour in OPAQUE background mode and left alone in
// TRANSPARENT mode. Dots combine with the destination by the raster operation (raster_ops.h).
//
// Brushes. A solid brush paints every dot in its colour; a null brush nothing. A hatched brush
// repeats an 8 x 8 pattern aligned to the surface's (0, 0): dot (x, y) with u = x mod 8,
// v = y mod 8 is a line dot when
//   HS_HORIZONTAL v == 7   HS_VERTICAL u == 0   HS_FDIAGONAL u == v   HS_BDIAGONAL u + v == 7
//   HS_CROSS      v == 7 or u == 0              HS_DIAGCROSS u == v or u + v == 7
// Line dots take the brush colour; the others the background colour in OPAQUE mode, none in
// TRANSPARENT mode.
#pragma once

#include "platform/draw/gdi_types.h"
#include "platform/error.h"

namespace platform {

namespace pen_style {
inline constexpr int kSolid = 0;        // PS_SOLID
inline constexpr int kDash = 1;         // PS_DASH
inline constexpr int kDot = 2;          // PS_DOT
inline constexpr int kDashDot = 3;      // PS_DASHDOT
inline constexpr int kDashDotDot = 4;   // PS_DASHDOTDOT
inline constexpr int kNull = 5;         // PS_NULL
inline constexpr int kInsideFrame = 6;  // PS_INSIDEFRAME
}  // namespace pen_style

namespace hatch_style {
inline constexpr int kHorizontal = 0;        // HS_HORIZONTAL
inline constexpr int kVertical = 1;          // HS_VERTICAL
inline constexpr int kForwardDiagonal = 2;   // HS_FDIAGONAL
inline constexpr int kBackwardDiagonal = 3;  // HS_BDIAGONAL
inline constexpr int kCross = 4;             // HS_CROSS
inline constexpr int kDiagonalCross = 5;     // HS_DIAGCROSS
}  // namespace hatch_style

// Background modes (SetBkMode).
inline constexpr int kTransparent = 1;  // TRANSPARENT
inline constexpr int kOpaque = 2;       // OPAQUE

// CreatePen. kInvalidParameter for an unknown style or a width outside 0 .. 1024.
Result<GdiObject> create_pen(int style, int width, ColorRef color);

// CreateSolidBrush.
Result<GdiObject> create_solid_brush(ColorRef color);

// CreateHatchBrush. kInvalidParameter for an unknown hatch style.
Result<GdiObject> create_hatch_brush(int hatch, ColorRef color);

}  // namespace platform
