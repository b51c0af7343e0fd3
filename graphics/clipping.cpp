// ZD_Clip and ZD_Transform_And_Clip.
#include "graphics/clipping.h"

#include "graphics/rendition.h"
#include "graphics/scratch_array.h"

namespace {

// Counts and ANDs outcodes as the two clip functions report them.
struct Code_Tally {
    void add(short code) {
        if (code == 0) ++inside;
        all &= code;
    }
    // When no point was tallied, `all` still has every bit set and the result is 0. Codes 1 and 3
    // share the left bit and also give 0, while 1 and 4 share none and give -1.
    int result() const {
        if (inside > 0) return inside;
        return all != 0 ? 0 : -1;
    }

    int inside = 0;
    short all = -1;  // every bit set until a point takes part
};

}  // namespace

// The lower bounds are tested in negated form because every comparison with a NaN is false: this
// way a NaN sets a bit instead of passing as inside. The two axes are independent, so a point left
// of and above the box gets 1 | 2 = 3.
short ZD_Outcode(const ZT_Float_Rectangle& box, float x, float y) {
    short code = 0;
    if (!(x >= box.left)) code |= ZT_OUTCODE_LEFT;
    if (x > box.right) code |= ZT_OUTCODE_RIGHT;
    if (!(y >= box.bottom)) code |= ZT_OUTCODE_BOTTOM;
    if (y > box.top) code |= ZT_OUTCODE_TOP;
    return code;
}

// The fudge is added with its sign, so a negative left and a positive right widen the box: columns
// 0 to 639 with -0.5 and 0.5 become -0.5 to 639.5.
ZT_Float_Rectangle ZD_Clip_Box(const ZT_Rendition& rendition, const ZT_Float_Rectangle& fudge) {
    const ZT_Int_Rectangle& clip = rendition.transform().hard_clip;
    return {
        static_cast<float>(clip.left) + fudge.left, static_cast<float>(clip.right) + fudge.right,
        static_cast<float>(clip.bottom) + fudge.bottom, static_cast<float>(clip.top) + fudge.top};
}

int ZD_Clip(const ZT_Rendition* rendition, const ZT_Float_Rectangle& fudge, int count,
            const ZT_Point3D* points, short* codes) {
    if (count <= 0) return 0;
    const ZT_Float_Rectangle box = ZD_Clip_Box(*rendition, fudge);
    Code_Tally tally;
    for (int i = 0; i < count; ++i) {
        codes[i] = ZD_Outcode(box, points[i].x, points[i].y);
        tally.add(codes[i]);
    }
    return tally.result();
}

int ZD_Transform_And_Clip(const ZT_Rendition* rendition, const ZT_Float_Rectangle& fudge, int count,
                          const ZT_Point3D* points, ZT_Point3D* out, ZT_Clip_Info* info) {
    if (count <= 0) return 0;
    ZT_Scratch_Array<float, 64> w(count);
    if (w.data() == nullptr) return 0;
    rendition->transform().object_to_device.transform(count, points, out, w.data());
    const ZT_Float_Rectangle box = ZD_Clip_Box(*rendition, fudge);
    Code_Tally tally;
    for (int i = 0; i < count; ++i) {
        // The weight is kept for points behind the eye as well, since the 3D polyline routine
        // needs it to undo the division and find the near plane crossing.
        info[i].w = w[i];
        // A NaN weight fails this test and counts as behind.
        if (w[i] > 0.001f) {
            info[i].code = ZD_Outcode(box, out[i].x, out[i].y);
            tally.add(info[i].code);
        } else {
            info[i].code = ZT_OUTCODE_BEHIND;
        }
    }
    return tally.result();
}
