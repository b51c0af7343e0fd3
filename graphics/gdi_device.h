// The GDI device: the root device of a renderer tree that draws into a window's device context
// through the platform's drawing services. ZD_Device makes it; the owner sets "Window ID" and
// "Context ID", establishes it and brackets each redraw with begin_drawing and end_drawing.
//
// Construction adapts it to the display:
//   palette display (RC_PALETTE)  colour system 0; the physical palette holds the 20 static
//                                 colours at 0-9 and 246-255; entry 44 is the device's own
//                                 palette-index image routine, 45 the standard dither
//   true colour                   colour system 1; entry 45 is the device's own 32-bit image
//                                 routine, 44 the standard palette expansion
// and picks its frame buffers (entries 51-53, format 1 only; other formats go to the standard
// routines), in this order: DIB sections when a 10 x 10 one can be made (buffer_kind 2), WinG
// when it loads whole (1), else plain memory shown one SetDIBitsToDevice per row (0). A device
// frame buffer has row bytes = width rounded up to 8, rows from the top.
//
// Every library y becomes the GDI y bottom_row - y (bottom_row = client height - 1); GDI
// rectangles get right and bottom + 1. The drawing entries and their caches are in
// gdi_drawing.cpp (graphics/gdi_drawing.h).
//
// The palette (device_options_changed): the physical palette's colours in use become a
// LOGPALETTE (PC_NOCOLLAPSE; free entries black, flags 0). On a palette display it becomes an
// identity palette:
//   SYSPAL_STATIC    n = NUMCOLORS: entries 0 .. n/2 - 1 and 256 - n/2 .. 255 are PC_EXPLICIT
//                    references to the same system entries, the rest the colours
//   SYSPAL_NOSTATIC  all the colours, but entry 0 black and 255 white (flags 0), in the
//                    buffer too
//   otherwise        256 black entries
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "graphics/gdi_drawing.h"
#include "graphics/gdi_font_engine.h"
#include "graphics/renderer.h"
#include "platform/draw/optional_modules.h"
#include "platform/draw/palettes.h"
#include "platform/messages.h"

// What begin_drawing found selected and set in the context.
struct GDI_Saved_State {
    platform::DeviceContext context{};
    platform::GdiObject palette{}, brush{}, pen{}, font{};
    platform::GdiObject clip{};  // a copy of the clip region, none when there was none
    platform::ColorRef background_color = 0;
    int background_mode = 0;
    std::uint32_t text_align = 0;
    platform::ColorRef text_color = 0;
    int rop2 = 0;
};

class GDI_Device : public ZT_Device {
  public:
    GDI_Device();
    ~GDI_Device() override;

    ZT_Font_Engine* font_engine() const override;  // made for the context on the first call
    // Window and context from the current device options, bottom_row, a new polyline batch.
    void start() override;
    // Flushes the polyline batch; GdiFlush except on Win32s.
    void update_area(const ZT_Int_Rectangle& area) override;
    void device_options_changed() override;  // rebuilds and realises the GDI palette
    // Saves the context's state with the stock objects selected, then selects the GDI palette.
    void begin_drawing() override;
    // Flushes the batch, restores the last saved state (none: nothing), deletes the cached pen
    // and brush and forgets every cached attribute.
    void end_drawing() override;

    int windows_kind = 0;  // 0 Windows NT, 1 Win32s, 2 Windows 95
    std::vector<GDI_Saved_State> saved_states;
    mutable GDI_Font_Engine* gdi_font_engine = nullptr;
    platform::GdiObject clip_region{};
    platform::GdiObject gdi_palette{};
    std::array<platform::PaletteEntry, 256> palette_buffer{};
    platform::WindowHandle window = 0;
    platform::DeviceContext context{};
    int bottom_row = 0;
    int buffer_kind = 0;  // 0 plain memory bitmaps, 1 WinG, 2 DIB sections
    platform::DeviceContext wing_context{};
    std::optional<platform::WinG> wing;
    GDI_Polyline_Batch batch;
    GDI_Object_Cache cache;

    bool win32s() const { return windows_kind == 1; }
    bool palette_display() const;

  private:
    void set_display_options(platform::DeviceContext screen);
    void choose_buffer_kind(platform::DeviceContext screen);
    platform::GdiObject make_identity_palette();
    void forget_objects();
};

// The GDI device that a renderer handed to the device's entries is; the entries change its
// state (the polyline batch, the object cache) through it.
inline GDI_Device& GDI_Device_Of(const ZT_Renderer* renderer) {
    return const_cast<GDI_Device&>(static_cast<const GDI_Device&>(*renderer));
}

// The GDI device module's factory: a new device, or null when it cannot be allocated. The
// caller deletes it through its virtual destructor.
extern "C" ZT_Device* ZD_Device();

// The frame-buffer entries of each kind (gdi_frame_buffers.cpp).
void GDI_Set_Frame_Buffer_Entries(GDI_Device& device);
