// Frame buffers and the standard frame-buffer entries.
#include "graphics/frame_buffer.h"

#include <cstring>

#include "graphics/renderer.h"
#include "graphics/rendition.h"

// Builds off-screen images whose origin is the top-left pixel (0, height - 1, 0) and supplies the
// default create, destroy and display routines. One constructor clears the pixels it gets through
// ZT_Image, the other wraps pixels the caller keeps. Displaying goes through a temporary rendition
// to the renderer's draw_dc_image.
ZT_Frame_Buffer::ZT_Frame_Buffer(int width_, int height_, Format format_)
    : ZT_Image(ZT_Point3D(0.0f, static_cast<float>(height_ - 1), 0.0f), width_, height_, format_, 0,
               nullptr, 0) {
    // A fresh buffer shows black (index 0) rather than whatever the heap held.
    if (pixels != nullptr) std::memset(pixels, 0, static_cast<std::size_t>(row_bytes) * height);
}

ZT_Frame_Buffer::ZT_Frame_Buffer(int width_, int height_, Format format_, int row_bytes_,
                                 void* pixels_)
    : ZT_Image(ZT_Point3D(0.0f, static_cast<float>(height_ - 1), 0.0f), width_, height_, format_,
               row_bytes_, pixels_, 1) {}

void ZD_Standard_Create_Frame_Buffer(const ZT_Renderer*, int width, int height,
                                     ZT_Image::Format format, ZT_Frame_Buffer** result) {
    auto* buffer = new ZT_Frame_Buffer(width, height, format);
    // A buffer without pixels would make every drawing routine write through null.
    if (buffer != nullptr && buffer->pixels == nullptr) {
        // No reference has been taken yet, so a plain delete is enough; the null stored in *result
        // tells the caller.
        delete buffer;
        buffer = nullptr;
    }
    *result = buffer;
}

void ZD_Standard_Destroy_Frame_Buffer(const ZT_Renderer*, ZT_Frame_Buffer*) {}

void ZD_Standard_Display_Frame_Buffer(const ZT_Renderer* renderer, const ZT_Point3D* top_left,
                                      const ZT_Point3D* bottom_right, const ZT_Frame_Buffer* buffer,
                                      int, int) {
    ZT_Rendition rendition(renderer);
    // Arguments run left, right, bottom, top with fractions cut off: corners (10.7, 90.2) and
    // (50.9, 20.0) give 10, 50, 20, 90.
    rendition.set_hard_clip(static_cast<int>(top_left->x), static_cast<int>(bottom_right->x),
                            static_cast<int>(bottom_right->y), static_cast<int>(top_left->y));
    if (rendition.transform().depth_enabled != 0) {
        // A null pointer here leaves the depth flag as it was; the image is drawn either way.
        if (ZT_Transform_Rendition* transform = rendition.w_transform_rendition()) {
            transform->depth_enabled = 0;
        }
    }
    renderer->draw_dc_image(rendition, *buffer);
}
