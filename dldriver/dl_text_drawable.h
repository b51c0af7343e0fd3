// Text drawables (kind 6): one string of graphics text from request 31, kept in the temporary
// solid list 4 with its own copy of the characters. The device draws it through its text
// action with the anchor at the bottom left of the text, so the text covers the rectangle from
// the anchor up and to the right by its size (characters x cell width, cell height); drawing,
// erasing and removal all use that rectangle as the extent.
#pragma once

#include "dldriver/dl_drawable.h"
#include "graphics/zt_string.h"

class DL_Text_Drawable final : public DL_Drawable {
  public:
    // A copy of the `length` characters at `anchor`; its text stays empty when the copy cannot
    // be allocated (see made()).
    DL_Text_Drawable(std::int16_t block_offset_, int colour_, const char* characters, int length,
                     DL_Point anchor, DL_Point size);

    // The characters were copied (an empty text needs no copy).
    bool made() const { return text_.length == length_; }

    void draw_dc(const DL_Drawable_List& list) const override;
    void draw_2d(const DL_Drawable_List& list) const override { draw_dc(list); }
    DL_Extent& get_extent(DL_Extent& out) const override;
    void add_to_extent(DL_Extent& extent) const override;
    // An erasing text at the same anchor (characters and size are not compared).
    int matches(DL_Match_Record& record) override;
    // The anchor, followed by the size.
    const DL_Point* points() const override { return corner_; }
    DL_Point* points() override { return corner_; }
    int count() const override { return length_; }
    DL_Drawable_Kind kind() const override { return DL_KIND_TEXT; }

  private:
    ZT_String text_;
    DL_Point corner_[2];  // anchor, size {length x cell width, cell height}
    std::int32_t length_;
};

// A text drawable of the characters, or null when the pool has no block or the characters
// cannot be copied.
DL_Drawable* DL_New_Text(int colour, const char* characters, int length, DL_Point anchor,
                         DL_Point size);
