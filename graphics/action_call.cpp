// The remapped rendition of a drawing call through an entry with a colour mapper.
#include "graphics/action_call.h"

ZT_Rendition ZD_Remapped_Rendition(const ZT_Rendition& rendition, const ZT_Color_Mapper& mapper) {
    ZT_Rendition remapped = rendition;
    // A colour without a palette index (-1) has no element in the map and is left alone.
    const auto remap = [&mapper](int index, auto&& set) {
        if (index >= 0 && index < 256) set(mapper.map[index]);
    };
    remap(remapped.face().color.index, [&](int i) { remapped.set_face_color_index(i); });
    remap(remapped.face().contrast_color.index,
          [&](int i) { remapped.set_face_contrast_color_index(i); });
    remap(remapped.line().color.index, [&](int i) { remapped.set_line_color_index(i); });
    const ZT_Line_Rendition* stroke = remapped.marker().stroke.get();
    if (stroke != nullptr) {
        remap(stroke->color.index, [&](int i) { remapped.set_marker_color_index(i); });
    }
    return remapped;
}
