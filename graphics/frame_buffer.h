// Frame buffers and the standard routines of the three frame-buffer entries (51 Create, 52
// Destroy, 53 Display Frame Buffer).
//
// A frame buffer is an off-screen image covering a window whose bottom-left pixel is (0, 0):
// its origin (top-left pixel) is (0, height - 1, 0), its pixels are owned, cleared to zero and
// lie from the top row down, so device row y is memory row height - 1 - y (y_rows[y]). It is
// counted through ZT_Image: the last release deletes it. The holder of the last reference calls
// the Destroy Frame Buffer entry first, so the renderer that made it can free what it keeps in
// `renderer_resources`.
#pragma once

#include "graphics/geometry.h"
#include "graphics/image.h"

class ZT_Renderer;

class ZT_Frame_Buffer : public ZT_Image {
  public:
    // An image of no pixels (pixels null) when the block cannot be allocated or the size or
    // format is invalid.
    ZT_Frame_Buffer(int width, int height, Format format);
    // A buffer on pixels the caller keeps (a device's bitmap), rows `row_bytes` apart from the
    // top; they must outlive the buffer and are not cleared.
    ZT_Frame_Buffer(int width, int height, Format format, int row_bytes, void* pixels);

    // What the renderer that made the buffer keeps with it (a device its bitmap section); null
    // at creation, never read by the standard routines.
    void* renderer_resources = nullptr;
};

// Stores a new frame buffer of that size and format (no reference taken) in `*result`; null
// when it or its pixels cannot be allocated. The renderer is not used.
void ZD_Standard_Create_Frame_Buffer(const ZT_Renderer* renderer, int width, int height,
                                     ZT_Image::Format format, ZT_Frame_Buffer** result);

// Does nothing: a standard frame buffer has nothing besides itself, which goes with its last
// reference.
void ZD_Standard_Destroy_Frame_Buffer(const ZT_Renderer* renderer, ZT_Frame_Buffer* buffer);

// Shows the part of the buffer inside the rectangle from `top_left` to `bottom_right`
// (truncated, clamped into the renderer's window) at the same device position, without depth,
// through the renderer's draw_dc_image. The column and row arguments are not used.
void ZD_Standard_Display_Frame_Buffer(const ZT_Renderer* renderer, const ZT_Point3D* top_left,
                                      const ZT_Point3D* bottom_right, const ZT_Frame_Buffer* buffer,
                                      int column, int row);
