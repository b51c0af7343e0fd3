// Dot-row drawables (kind 2): a row of evenly spaced dots from one request 73 (a grid is sent
// row by row), kept in the exclusive-or list 6, so that the same row sent again removes it.
#pragma once

#include "dldriver/dl_drawable.h"

class DL_Dot_Row_Drawable final : public DL_Drawable {
  public:
    // `count` dots from `start`, `step` apart, in the exclusive-or colour.
    DL_Dot_Row_Drawable(std::int16_t block_offset_, DL_Point start, DL_Point step, int count);

    void draw_dc(const DL_Drawable_List& list) const override;
    void draw_2d(const DL_Drawable_List& list) const override;
    // The rectangle of the start and one step beyond the last dot.
    DL_Extent& get_extent(DL_Extent& out) const override;
    void add_to_extent(DL_Extent& extent) const override;
    // An erasing dot row of the same start, step and count.
    int matches(DL_Match_Record& record) override;
    // The start, followed by the step.
    const DL_Point* points() const override { return row_; }
    DL_Point* points() override { return row_; }
    int count() const override { return count_; }
    DL_Drawable_Kind kind() const override { return DL_KIND_DOT_ROW; }

  private:
    void draw(const DL_Drawable_List& list, bool clipped) const;
    // The corner one step beyond the last dot (held in the 32-bit range).
    DL_Point end() const;

    DL_Point row_[2];  // start, step
    std::int32_t count_;
};
