// Text drawables: drawing, extent and the cut.
#include "dldriver/dl_text_drawable.h"

#include <cstdint>

#include "dldriver/dl_drawable_list.h"
#include "graphics/action_call.h"

namespace {

// Keeps a graphics text as an anchor, a size and its own characters, and answers the lists'
// questions about extent, matching and drawing from these. The far edges are summed in 64 bits and
// held at INT32_MAX, so an anchor near the top of the range cannot wrap to a negative edge.
// DL_New_Text hands out only drawables whose characters were copied.
std::int32_t far_edge(std::int32_t from, std::int32_t size) {
    const std::int64_t edge = std::int64_t{from} + size;
    return edge > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(edge);
}

}  // namespace

DL_Text_Drawable::DL_Text_Drawable(std::int16_t block_offset_, int colour_,
                                   const char* characters, int length, DL_Point anchor,
                                   DL_Point size)
    : DL_Drawable(block_offset_, colour_),
      text_(characters, length),
      corner_{anchor, size},
      length_(length) {}

DL_Extent& DL_Text_Drawable::get_extent(DL_Extent& out) const {
    // An anchor of (100, 50) with size 24 by 16 gives 100..124 by 50..66.
    out = {corner_[0].x, corner_[0].y, far_edge(corner_[0].x, corner_[1].x),
           far_edge(corner_[0].y, corner_[1].y)};
    return out;
}

void DL_Text_Drawable::add_to_extent(DL_Extent& extent) const {
    DL_Extent own;
    get_extent(own);
    DL_Extent_Grow(extent, own);
}

int DL_Text_Drawable::matches(DL_Match_Record& record) {
    // The kind is tested first, so the anchor is compared only with the first point of another
    // text.
    return record.kind == DL_KIND_TEXT && record.erasing->points()[0] == corner_[0] ? 1 : 0;
}

void DL_Text_Drawable::draw_dc(const DL_Drawable_List& list) const {
    const ZT_Rendition* rendition = list.rendition(colour);
    // A colour for which the list has no rendition draws nothing.
    if (rendition == nullptr) return;
    const ZT_Point3D at[2] = {list.to_screen(corner_[0]), list.to_screen(corner_[1])};
    ZD_Draw<ZT_ACTION_DC_TEXT>(list.renderer()->actions[ZT_ACTION_DC_TEXT], *rendition,
                               static_cast<const ZT_Point3D*>(at), &text_);
}

DL_Drawable* DL_New_Text(int colour, const char* characters, int length, DL_Point anchor,
                         DL_Point size) {
    auto* text = DL_Pool_New<DL_Text_Drawable>(colour, characters, length, anchor, size);
    // A failed copy shows as a length mismatch; the drawable is deleted here so that callers have
    // only null to test.
    if (text != nullptr && !text->made()) {
        delete text;
        return nullptr;
    }
    return text;
}
