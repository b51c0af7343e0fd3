// Device contexts (GetDC, ReleaseDC, CreateCompatibleDC, DeleteDC), the drawing objects selected
// in them (GetStockObject, SelectObject, GetCurrentObject, GetObjectType, DeleteObject), their
// drawing attributes (SetBkColor, SetBkMode, SetTextAlign, SetTextColor, SetROP2,
// SetPolyFillMode) and windows' client areas (GetClientRect, GetDesktopWindow).
//
// A context draws on a surface: the screen (GetDC of no window or of the desktop window), a
// window's client area (each window of this process has a surface of its own, of the display's
// size and depth until set_client_size changes it), or the bitmap selected in a memory context.
// The display's size and depth are display settings (display_settings.h). A memory context starts
// with a 1 x 1 stock bitmap.
//
// A new context holds BLACK_PEN, WHITE_BRUSH, SYSTEM_FONT and DEFAULT_PALETTE, background white
// and OPAQUE, text black with TA_LEFT | TA_TOP, R2_COPYPEN, ALTERNATE fill, no clip region and
// the current position (0, 0).
//
// Objects. A drawing object lives until delete_object; deleting one that is selected in a
// context is refused (kInvalidParameter: select another first), and deleting a stock object
// does nothing. A bitmap is selected in one memory context at a time (the 1 x 1 stock bitmap in
// any number).
#pragma once

#include <cstdint>

#include "platform/draw/gdi_types.h"
#include "platform/error.h"
#include "platform/messages.h"

namespace platform {

// Stock objects, by GetStockObject number.
enum class StockObject : int {
    kWhiteBrush = 0,
    kLightGrayBrush = 1,
    kGrayBrush = 2,
    kDarkGrayBrush = 3,
    kBlackBrush = 4,
    kNullBrush = 5,
    kWhitePen = 6,
    kBlackPen = 7,
    kNullPen = 8,
    kOemFixedFont = 10,
    kAnsiFixedFont = 11,
    kAnsiVarFont = 12,
    kSystemFont = 13,
    kDeviceDefaultFont = 14,
    kDefaultPalette = 15,
    kSystemFixedFont = 16,
    kDefaultBitmap = 21,
};

// GetObjectType numbers.
enum class ObjectType : int {
    kNone = 0,
    kPen = 1,      // OBJ_PEN
    kBrush = 2,    // OBJ_BRUSH
    kPalette = 5,  // OBJ_PAL
    kFont = 6,     // OBJ_FONT
    kBitmap = 7,   // OBJ_BITMAP
    kRegion = 8,   // OBJ_REGION
};

// The desktop window: a handle that no window of any process has; its context is the screen's.
WindowHandle desktop_window();

// GetDC: a context on the window's client area, or on the screen for 0 or desktop_window().
// kInvalidWindowHandle for a handle that names no window of this process.
Result<DeviceContext> get_dc(WindowHandle window);

// WindowFromDC: the window whose client area the context draws on; 0 for a screen or memory
// context and for a bad one.
WindowHandle window_from_dc(DeviceContext dc);

// ReleaseDC and DeleteDC: end a context of either kind; its selected objects are free again.
Win32Error release_dc(WindowHandle window, DeviceContext dc);
Win32Error delete_dc(DeviceContext dc);

// CreateCompatibleDC: a memory context, holding the 1 x 1 stock bitmap until another is
// selected; `dc` may be none (the screen). kInvalidHandle for a bad context.
Result<DeviceContext> create_compatible_dc(DeviceContext dc);

// GetClientRect: {0, 0, width, height} of the window's client area; the screen's for the
// desktop window. kInvalidWindowHandle as for get_dc.
Result<Rect> client_rect(WindowHandle window);

// Gives the window's client area a new size (as when the window is sized): a new surface, all
// black; contexts on it from now on draw there. kInvalidParameter outside 1 .. 16384.
Win32Error set_client_size(WindowHandle window, Size size);

GdiObject stock_object(StockObject which);
ObjectType object_type(GdiObject object);

// SelectObject of a pen, brush, font or bitmap (palettes: palettes.h; regions: regions.h);
// returns the object it displaces. kInvalidHandle for a bad context or object; kInvalidParameter
// for another kind, a bitmap in a context that is not a memory context, or a bitmap selected in
// another context.
Result<GdiObject> select_object(DeviceContext dc, GdiObject object);

// GetCurrentObject: the pen, brush, font, palette or bitmap selected in the context.
Result<GdiObject> current_object(DeviceContext dc, ObjectType type);

// DeleteObject; see Objects above.
Win32Error delete_object(GdiObject object);

// The attribute setters return the previous value.
Result<ColorRef> set_background_color(DeviceContext dc, ColorRef color);
Result<ColorRef> get_background_color(DeviceContext dc);
// kInvalidParameter for a mode other than kTransparent (1) and kOpaque (2).
Result<int> set_background_mode(DeviceContext dc, int mode);
Result<int> get_background_mode(DeviceContext dc);
Result<ColorRef> set_text_color(DeviceContext dc, ColorRef color);
Result<ColorRef> get_text_color(DeviceContext dc);
Result<std::uint32_t> set_text_align(DeviceContext dc, std::uint32_t align);
Result<std::uint32_t> get_text_align(DeviceContext dc);
// kInvalidParameter for a code outside 1 .. 16 (raster_ops.h).
Result<int> set_rop2(DeviceContext dc, int rop2);
Result<int> get_rop2(DeviceContext dc);

// Polygon fill modes (SetPolyFillMode).
inline constexpr int kAlternate = 1;  // ALTERNATE: inside where an odd number of edges cross
inline constexpr int kWinding = 2;    // WINDING: inside where the edges wind round non-zero
Result<int> set_poly_fill_mode(DeviceContext dc, int mode);

// GdiFlush: drawing is done when each call returns, so there is nothing to wait for.
bool gdi_flush();

}  // namespace platform
