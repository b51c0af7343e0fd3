// The image drawable: its picture, the scan lines written into it and its drawing.
#include "dldriver/dl_image_drawable.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "dldriver/dl_drawable_list.h"
#include "dldriver/dl_graphics.h"
#include "graphics/action_call.h"

// Keeps a picture that arrives scan line by scan line and hands it whole to the list's renderer.
// DL_New_Image takes the drawable from the pool and returns it only if its pixels exist;
// write_scanline then stores host bytes in the image, which draw_dc and draw_2d pass on with the
// rendition for colour -1. The image's size is fixed at construction from the screen rectangle,
// while extents and corners follow the window rectangle through a kept pointer, so that rectangle
// must outlive the drawable.
DL_Image_Drawable::DL_Image_Drawable(std::int16_t block_offset_, DL_Graphics& graphics,
                                     const DL_Extent& screen, const DL_Extent& window)
    : DL_Drawable(block_offset_, 0), screen_(&screen), window_(&window) {
    // Both edges belong to the rectangle: 10 to 19 is 10 columns.
    const int width = screen.max_x - screen.min_x + 1;
    const int height = screen.max_y - screen.min_y + 1;
    if (width < 1 || height < 1 || !graphics.background) return;
    const bool indexed = graphics.palette_device;
    const ZT_Point3D origin(static_cast<float>(screen.min_x), static_cast<float>(screen.max_y),
                            0.0f);
    image_ = new ZT_Image(origin, width, height,
                          indexed ? ZT_Image::FORMAT_INDEX8 : ZT_Image::FORMAT_RGB32, 0, nullptr,
                          0);
    if (image_ == nullptr) return;
    // Taken before the pixel check, so that the destructor's release() also frees an image that
    // got no pixels.
    ++image_->refcount;
    if (image_->pixels == nullptr) return;
    const ZT_Rendition_Color& background = graphics.background->face().color;
    if (indexed) {
        std::memset(image_->pixels, background.index & 0xFF,
                    static_cast<std::size_t>(image_->row_bytes) * image_->height);
        return;
    }
    for (int r = 0; r < image_->height; ++r) {
        auto* row = reinterpret_cast<ZT_RGB32*>(image_->rows[r]);
        std::fill_n(row, image_->width, background.color);
    }
}

DL_Image_Drawable::~DL_Image_Drawable() {
    if (image_ != nullptr) image_->release();
}

void DL_Image_Drawable::write_scanline(int x, int row, int count, const std::uint8_t* bytes,
                                       const DL_Graphics& graphics) {
    if (!made() || row < 0 || row >= image_->height || count <= 0) return;
    const bool indexed = image_->format == ZT_Image::FORMAT_INDEX8;
    const int bytes_per_input = indexed ? 1 : 3;
    // Whole pixels only: 11 bytes of triples make 3 pixels.
    int pixels = count / bytes_per_input;
    // Columns left of the image or right of it are cut off.
    int skipped = 0;
    if (x < 0) {
        // With x at -3, 3 of 10 pixels are skipped; at -20 all 10 are, and nothing is written.
        skipped = std::min(pixels, -x);
        x = 0;
    }
    // The inner minimum keeps the room left from going negative: in a width of 100, x 95 leaves 5
    // pixels and x 130 leaves 0.
    pixels = std::min(pixels - skipped, image_->width - std::min(x, image_->width));
    if (pixels <= 0) return;
    bytes += skipped * bytes_per_input;
    // Input rows count from the bottom, memory rows from the top: in a height of 50, row 0 goes to
    // rows[49].
    std::uint8_t* target = image_->rows[image_->height - 1 - row] + x * image_->bytes_per_pixel;
    if (indexed) {
        for (int i = 0; i < pixels; ++i)
            target[i] = static_cast<std::uint8_t>(graphics.palette_index(bytes[i]) & 0xFF);
        return;
    }
    auto* out = reinterpret_cast<ZT_RGB32*>(target);
    for (int i = 0; i < pixels; ++i, bytes += 3) out[i] = ZT_RGB32(bytes[2], bytes[1], bytes[0], 255);
}

void DL_Image_Drawable::draw_dc(const DL_Drawable_List& list) const {
    const ZT_Rendition* rendition = list.rendition(-1);
    if (made() && rendition != nullptr) list.renderer()->draw_dc_image(*rendition, *image_);
}

void DL_Image_Drawable::draw_2d(const DL_Drawable_List& list) const {
    const ZT_Rendition* rendition = list.rendition(-1);
    if (!made() || rendition == nullptr) return;
    const ZT_Image* image = image_;
    ZD_Draw<ZT_ACTION_2D_IMAGE>(list.renderer()->actions[ZT_ACTION_2D_IMAGE], *rendition, image);
}

DL_Extent& DL_Image_Drawable::get_extent(DL_Extent& out) const {
    out = *window_;
    return out;
}

void DL_Image_Drawable::add_to_extent(DL_Extent& extent) const {
    DL_Extent_Grow(extent, *window_);
}

const DL_Point* DL_Image_Drawable::points() const {
    // Filled again on each call, since the window rectangle may have changed meanwhile.
    corners_[0] = {window_->min_x, window_->min_y};
    corners_[1] = {window_->max_x, window_->max_y};
    return corners_;
}

DL_Point* DL_Image_Drawable::points() {
    // The cast selects the const overload; without it this function would call itself endlessly.
    static_cast<const DL_Image_Drawable*>(this)->points();
    return corners_;
}

DL_Image_Drawable* DL_New_Image(DL_Graphics& graphics, const DL_Extent& screen,
                                const DL_Extent& window) {
    // The rectangles go by reference because the drawable keeps their addresses.
    auto* image = DL_Pool_New<DL_Image_Drawable>(std::ref(graphics), std::cref(screen),
                                                 std::cref(window));
    if (image != nullptr && !image->made()) {
        delete image;
        return nullptr;
    }
    return image;
}
