// The built-in renderer: draws palette indexes into an off-screen 8-bit frame buffer and shows
// it on its parent device on request, so a viewport is redrawn off-screen and copied to the
// window in one step. It reaches the rest of the library only through its exported functions.
//
// Entries (after copying the parent's, each set with this renderer as its data, no mapper):
//   own      23 DC Polyline, 26 DC Polytriangle, 37 DC Rectangle, 39 DC Dot,
//            44 DC Index8 Image, 48 DC Read Image (graphics/buffer_renderer_routines.h)
//   standard the 3D and 2D primitives 0 to 20 and the DC entries 24, 25, 27 to 36, 38, 40 and
//            45, which all end in its own entry 44
//   parent's 22 2D Image, 41 DC Text, 46, 47, the reserved entries and the frame-buffer
//            entries 51 to 53, so text, 2D images and buffer management go to the device.
//
// The frame buffer has format 1 and covers the renderer's window: pixel (x, y) is byte x of
// device row y (y_rows[y]), 0 at the window's bottom-left. Every write is clipped to the
// buffer; with no buffer nothing is drawn or shown.
//
// Owner's order: ZD_Renderer below the device; set the requested options ("Window Size" at
// least); establish (which makes the buffer through entry 51, or takes the owner's buffer named
// by the requested "Color Buffer"); draw; update or update_area to show the buffer through entry
// 53; establish again after a window change (a buffer of the renderer's own is made anew);
// delete the renderer before its device.
#pragma once

#include "graphics/frame_buffer.h"
#include "graphics/options.h"
#include "graphics/renderer.h"

// The definition of the option "Color Buffer": one address, local (never inherited), the frame
// buffer to draw into.
struct ZT_Buffer_Renderer_Option_Definitions {
    explicit ZT_Buffer_Renderer_Option_Definitions(ZT_Option_Definition_Table& table);

    ZT_Option_Definition* color_buffer;
};

// A view on the "Color Buffer" option of an option table, added with a null address, not set.
class ZT_Buffer_Renderer_Options {
  public:
    ZT_Buffer_Renderer_Options(const ZT_Buffer_Renderer_Option_Definitions& definitions,
                               ZT_Option_Table& table);

    ZT_Frame_Buffer* color_buffer() const;
    void set_color_buffer(const ZT_Frame_Buffer* buffer);  // marks the option set

  private:
    ZT_Option* color_buffer_;
};

class ZT_Buffer_Renderer : public ZT_Renderer {
  public:
    // Below `parent`: "Color Buffer" defined and added to both tables; requested colour system
    // 0, buffer depth 1 and clipping fudge +-0.4999 (set, so they override the parent's); the
    // entries as listed above. No frame buffer until the first establish.
    explicit ZT_Buffer_Renderer(ZT_Renderer& parent);
    // Hands a buffer this renderer alone holds to entry 52 (Destroy Frame Buffer) before
    // releasing it; the parent must still exist.
    ~ZT_Buffer_Renderer() override;

    // Drops the buffer held so far (one of its own is made anew, the owner's kept in "Color
    // Buffer"), then draws into the current "Color Buffer" when it names one, else into a new
    // buffer of the current window size from entry 51, which becomes the current "Color
    // Buffer". When entry 51 yields none, there is no buffer.
    void start() override;
    // Shows the window area `area` (0 at the window's bottom-left) through entry 53: the area's
    // top-left and bottom-right pixels in the parent's coordinates, the buffer, and the column
    // and the row counted from the top of the area's first pixel in the buffer.
    //   origin (100, 50), height 20, area {0, 9, 0, 4}: (100, 54, 0), (109, 50, 0), 0, 15
    void update_area(const ZT_Int_Rectangle& area) override;

    ZT_Buffer_Renderer_Option_Definitions color_buffer_definitions;
    ZT_Buffer_Renderer_Options requested_color_buffer;
    ZT_Buffer_Renderer_Options current_color_buffer;
    ZT_Counted_Pointer<ZT_Frame_Buffer> frame_buffer;  // what the renderer draws into, or null

  private:
    void set_entries();
    // Releases the buffer, through entry 52 first when no one else holds it.
    void drop_frame_buffer();
};

// The factory of the built-in renderer module: a new renderer below `parent` (normally the
// device), or null when memory is exhausted. The caller deletes it before the parent.
extern "C" ZT_Renderer* ZD_Renderer(ZT_Renderer* parent);
