// The image drawable (kind 7): the picture a renderer sends into a viewport scan line by scan
// line (request 2014), kept in the viewport's list 1. It owns an image of the viewport's screen
// rectangle as it was when the first line came (one palette index a pixel on a palette device,
// else one RGB32 pixel), filled with the background colour first; memory row 0 is the
// rectangle's top row. Erasing primitives never cut it.
#pragma once

#include "dldriver/dl_drawable.h"
#include "graphics/image.h"

class DL_Graphics;

class DL_Image_Drawable final : public DL_Drawable {
  public:
    // An image of the screen rectangle's size in the background colour; the rectangles are the
    // viewport's own, read whenever they are used. made() tells whether the pixels could be
    // allocated.
    DL_Image_Drawable(std::int16_t block_offset_, DL_Graphics& graphics, const DL_Extent& screen,
                      const DL_Extent& window);
    ~DL_Image_Drawable() override;

    bool made() const { return image_ != nullptr && image_->pixels != nullptr; }

    // Writes `count` bytes at column x of row `row` (both relative to the rectangle's lower
    // left corner): on a palette device one host colour a byte, mapped to its palette index;
    // else one pixel a blue, green, red triple (one or two bytes left over are not used).
    // Columns outside the image are cut off, a row outside it is dropped.
    void write_scanline(int x, int row, int count, const std::uint8_t* bytes,
                        const DL_Graphics& graphics);

    void draw_dc(const DL_Drawable_List& list) const override;
    void draw_2d(const DL_Drawable_List& list) const override;
    // The viewport's window rectangle.
    DL_Extent& get_extent(DL_Extent& out) const override;
    void add_to_extent(DL_Extent& extent) const override;
    int matches(DL_Match_Record&) override { return 0; }
    // The window rectangle's corners.
    const DL_Point* points() const override;
    DL_Point* points() override;
    int count() const override { return 1; }
    DL_Drawable_Kind kind() const override { return DL_KIND_IMAGE; }

    const ZT_Image& image() const { return *image_; }

  private:
    ZT_Image* image_ = nullptr;  // owned; one reference
    const DL_Extent* screen_;
    const DL_Extent* window_;
    mutable DL_Point corners_[2]{};
};

// A new image drawable for a viewport of these rectangles, or null when the pool has no block
// or the image cannot be allocated.
DL_Image_Drawable* DL_New_Image(DL_Graphics& graphics, const DL_Extent& screen,
                                const DL_Extent& window);
