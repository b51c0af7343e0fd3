// Dot-row drawables: drawing, extent and the cut.
#include "dldriver/dl_dot_row.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "dldriver/dl_drawable_list.h"
#include "graphics/action_call.h"

namespace {

std::int32_t held(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The indexes i from `first` on, below `last`, for which from + i * step lies within [low,
// high]; an empty range leaves first >= last.
void clip_indexes(std::int64_t from, std::int64_t step, std::int64_t low, std::int64_t high,
                  std::int64_t& first, std::int64_t& last) {
    if (step == 0) {
        if (from < low || from > high) last = first;
        return;
    }
    // i * step within [low - from, high - from].
    std::int64_t a = low - from, b = high - from;
    if (step < 0) {
        step = -step;
        std::swap(a, b);
        a = -a;
        b = -b;
    }
    const std::int64_t lowest = a <= 0 ? -(-a / step) : (a + step - 1) / step;
    const std::int64_t highest = b >= 0 ? b / step : -((-b + step - 1) / step);
    first = std::max(first, lowest);
    last = std::min(last, highest + 1);
}

}  // namespace

DL_Dot_Row_Drawable::DL_Dot_Row_Drawable(std::int16_t block_offset_, DL_Point start,
                                         DL_Point step, int count)
    : DL_Drawable(block_offset_, -1), row_{start, step}, count_(count) {}

DL_Point DL_Dot_Row_Drawable::end() const {
    return {held(row_[0].x + std::int64_t{count_} * row_[1].x),
            held(row_[0].y + std::int64_t{count_} * row_[1].y)};
}

DL_Extent& DL_Dot_Row_Drawable::get_extent(DL_Extent& out) const {
    const DL_Point corners[2] = {row_[0], end()};
    return DL_Extent_Of_Points(out, 2, corners);
}

void DL_Dot_Row_Drawable::add_to_extent(DL_Extent& extent) const {
    const DL_Point corners[2] = {row_[0], end()};
    DL_Extent_Add_Points(2, corners, extent);
}

int DL_Dot_Row_Drawable::matches(DL_Match_Record& record) {
    if (record.kind != DL_KIND_DOT_ROW || record.count != count_) return 0;
    return DL_Points_Equal(2, record.erasing->points(), row_) != 0 ? 1 : 0;
}

void DL_Dot_Row_Drawable::draw_dc(const DL_Drawable_List& list) const {
    draw(list, false);
}

void DL_Dot_Row_Drawable::draw_2d(const DL_Drawable_List& list) const {
    draw(list, true);
}

void DL_Dot_Row_Drawable::draw(const DL_Drawable_List& list, bool clipped) const {
    const ZT_Rendition* rendition = list.rendition(colour);
    if (rendition == nullptr || count_ < 1) return;
    // Only the dots within the window can show: the others are not walked (a row of host
    // input may count two thousand million dots).
    std::int64_t first = 0, last = count_;
    const DL_Extent& window = list.window_rect();
    clip_indexes(row_[0].x, row_[1].x, window.min_x, window.max_x, first, last);
    clip_indexes(row_[0].y, row_[1].y, window.min_y, window.max_y, first, last);
    // Dots that all fall on the start are one dot.
    if (row_[1] == DL_Point{0, 0}) last = std::min<std::int64_t>(last, first + 1);
    const ZT_Action_Entry& entry = list.renderer()->actions[clipped ? ZT_ACTION_2D_DOT
                                                                     : ZT_ACTION_DC_DOT];
    for (std::int64_t i = first; i < last; ++i) {
        const DL_Point p{static_cast<std::int32_t>(row_[0].x + i * row_[1].x),
                         static_cast<std::int32_t>(row_[0].y + i * row_[1].y)};
        const ZT_Point3D dot = list.to_screen(p);
        if (clipped) {
            ZD_Draw<ZT_ACTION_2D_DOT>(entry, *rendition, &dot);
        } else {
            ZD_Draw<ZT_ACTION_DC_DOT>(entry, *rendition, &dot);
        }
    }
}
