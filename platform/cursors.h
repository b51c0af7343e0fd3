// Cursors: the system's (LoadCursor with no module), a module's own kept as C++ tables
// (CURSOR resources), a module's icons (ICON resources, LoadIcon), the cursor shown (SetCursor, GetCursor), its position (SetCursorPos,
// GetCursorPos), a class's cursor, and mouse capture (SetCapture, ReleaseCapture, GetCapture).
//
// A library declares its cursors once, at namespace scope in a source file of the library:
//
//     constexpr std::uint8_t kMoveMask[128] = {...};  // 32 rows of 4 bytes, top row first
//     constexpr std::uint8_t kMoveImage[128] = {...};
//     constexpr platform::CursorResource kCursors[] = {{405, {16, 16}, kMoveMask, kMoveImage}};
//     const platform::CursorTableRegistration kCursorTable(kCursors);
//
// Moving the cursor (set_cursor_pos) asks the window under it for its cursor, as the mouse
// does: kSetCursor (wparam the window, lparam HTCLIENT | kMouseMove << 16) goes to the
// capturing window when there is one, else to the topmost visible window at the point (a
// minimised window counts where it stands); a window that answers 0 gets its class's cursor.
// While a window captures the mouse no kSetCursor is sent.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/draw/gdi_types.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/module_handle.h"
#include "platform/module_tables.h"

namespace platform {

struct CursorResource {
    std::uint32_t id = 0;
    Point hotspot;
    std::span<const std::uint8_t> and_mask;  // 32 x 32, 1 bit a pixel: 1 keeps the screen
    std::span<const std::uint8_t> xor_mask;  // 32 x 32, 1 bit a pixel: 1 inverts / white
};

template <>
detail::ModuleTables<CursorResource>& detail::tables_of<CursorResource>();
using CursorTableRegistration = detail::TableRegistration<CursorResource>;

// A cursor of this process (0: none).
using CursorHandle = std::uint32_t;

// An icon: 32 x 32 pixels, 24-bit rows bottom-up as a DIB keeps them, and its AND mask.
struct IconResource {
    std::uint32_t id = 0;
    std::span<const std::uint8_t> and_mask;     // as a cursor's
    std::span<const std::uint8_t> colour_bits;  // 32 rows of 96 bytes
};

template <>
detail::ModuleTables<IconResource>& detail::tables_of<IconResource>();
using IconTableRegistration = detail::TableRegistration<IconResource>;

// LoadIcon: the module's icon; null (kResourceNameNotFound) when it has none.
const IconResource* load_icon(ModuleHandle module, std::uint32_t id);

// The system's cursors, with the original's ids.
namespace system_cursor {
inline constexpr std::uint32_t kArrow = 32512;    // IDC_ARROW
inline constexpr std::uint32_t kWait = 32514;     // IDC_WAIT
inline constexpr std::uint32_t kSizeNwse = 32642;  // IDC_SIZENWSE
inline constexpr std::uint32_t kSizeNesw = 32643;  // IDC_SIZENESW
inline constexpr std::uint32_t kSizeWe = 32644;    // IDC_SIZEWE
inline constexpr std::uint32_t kSizeNs = 32645;    // IDC_SIZENS
}  // namespace system_cursor

namespace message {
inline constexpr std::uint32_t kSetCursor = 0x0020;  // WM_SETCURSOR
inline constexpr std::uint32_t kMouseMove = 0x0200;  // WM_MOUSEMOVE
}  // namespace message
inline constexpr std::intptr_t kHitClient = 1;  // HTCLIENT

// LoadCursor: a module's cursor, or with no module one of the system's; the same handle each
// time. kResourceNameNotFound when there is no such cursor.
Result<CursorHandle> load_cursor(ModuleHandle module, std::uint32_t id);
// The resource a module cursor was made from; null for a system cursor or a bad handle.
const CursorResource* cursor_resource(CursorHandle cursor);

// SetCursor: the cursor shown (0: none); the one shown before.
CursorHandle set_cursor(CursorHandle cursor);
// GetCursor.
CursorHandle current_cursor();

// The cursor of a class's windows (the class's hCursor), by class name (case-blind).
void set_class_cursor(std::string_view class_name, CursorHandle cursor);

// SetCursorPos: the cursor at `point` (screen pixels), then kSetCursor as above.
void set_cursor_pos(Point point);
// GetCursorPos.
Point cursor_pos();

// SetCapture: the window receives the mouse; the one that had it. ReleaseCapture.
// GetCapture: 0 when none (or it has gone).
WindowHandle set_capture(WindowHandle window);
void release_capture();
WindowHandle capture_window();

// WindowFromPoint: the topmost visible window at the point, descending into its children.
WindowHandle window_from_point(Point point);

}  // namespace platform
