// OrbelDisplayState: the host's record of its drawing window, the second argument of every
// request. Drivers read it and write the fields marked (w).
//
// The original gives byte offsets (in the comments); here the record keeps the field order
// with natural types, and the fields the drivers never touch are left out. Handles are the
// platform's. The host's contexts, palettes, fonts and brushes are only selected by the
// drivers, never deleted; the backing-store context and bitmap are the driver's own.
#pragma once

#include <cstdint>

#include "platform/draw/gdi_types.h"
#include "platform/messages.h"
#include "platform/module_handle.h"

struct OrbelDisplayState {
    platform::DeviceContext window_dc{};        //   0 drawing window's context (w: the backing
                                                //     context may be put here, see byte 124)
    platform::DeviceContext backing_dc{};       //   4 (w) backing-store memory context, or none
    platform::GdiObject backing_bitmap{};       //   8 (w) backing-store bitmap
    platform::WindowHandle frame_window = 0;    //  16 host frame window
    platform::WindowHandle drawing_window = 0;  //  20 drawing window (its client area)
    platform::ModuleHandle host_module{};       //  44 host module
    platform::GdiObject host_font{};            //  52 text font
    platform::GdiObject host_palette{};         //  56 logical palette of 256 entries
    platform::ColorRef background_color = 0;    //  64 graphics background
    platform::GdiObject background_brush{};     //  68
    platform::ColorRef text_color = 0;          //  72
    platform::ColorRef text_background = 0;     //  76
    platform::GdiObject text_area_brush{};      //  80
    std::int16_t screen_width = 0;              //  84 drawing window's width
    std::int16_t screen_height = 0;             //  86 and height
    std::int16_t text_columns = 0;              //  88 (w) width / cell width
    std::int16_t text_rows = 0;                 //  90 (w) height / cell height
    std::int16_t cell_width = 0;                //  92 (w)
    std::int16_t cell_height = 0;               //  94 (w)
    std::int16_t text_origin_x = 0;             //  96 (w) 0
    std::int16_t text_origin_y = 0;             //  98 (w) 0
    std::int16_t text_area_mode = 0;            // 102 in: 1 no text area; (w) 2 too small,
                                                //     0 shown
    std::int16_t no_backing_copies = 0;         // 104 non-zero: requests 135, 136 copy nothing
    std::uint8_t backing_options = 0;           // 124 kKeepBackingDc
    std::int32_t flags = 0;                     // 128 kFlag... below
    std::int16_t reinit_marker = 0;             // 136 (w) -1 at initialisation
    std::int16_t current_viewport = 0;          // 160 (w by requests 23)
    platform::GdiObject initial_palette{};      // 164 host's first palette (request 77, 3)
    platform::ColorRef xor_color = 0;           // 168 colour of the exclusive-or pen
    platform::ColorRef erase_color = 0;         // 172 erase colour (display-list driver)
};

// Bits of OrbelDisplayState::flags.
inline constexpr std::int32_t kOrbelBackingStore = 0x01;  // draw into the backing store too
inline constexpr std::int32_t kOrbelFlag04 = 0x04;        // (w) cleared at initialisation
inline constexpr std::int32_t kOrbelFlag08 = 0x08;        // (w) set at initialisation
inline constexpr std::int32_t kOrbelInitialised = 0x10;   // (w) set by request 1, cleared by 2

// Bit of OrbelDisplayState::backing_options: when the window context was the backing context,
// keep drawing into the (new) backing context after the backing store is made again.
inline constexpr std::uint8_t kOrbelKeepBackingDc = 0x08;
