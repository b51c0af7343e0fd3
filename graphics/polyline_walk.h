// What the standard DC polyline routines share between their thin and wide forms: the call
// they were given with its thin solid copy of the rendition, the colour of each segment, and
// the dash walk that carries the dash pattern along the segments of one call.
#pragma once

#include "graphics/color.h"
#include "graphics/geometry.h"
#include "graphics/rendition.h"

class ZT_Renderer;

namespace polyline_detail {

enum class Colouring { line, colorized, gouraud };

struct Polyline_Call {
    const ZT_Renderer* renderer;
    ZT_Rendition thin;  // the caller's rendition with pattern 0 and weight 1
    int count;
    const ZT_Point3D* points;
    Colouring colouring;
    const ZT_RGB32* colours;  // colorized and Gouraud lines
    int flag;                 // colorized lines: 0 one colour per segment, else one for all

    // Colorized lines: the colour of segment i (or of the end cap, i = count - 1).
    const ZT_RGB32* segment_colour(int i) const { return flag == 0 ? colours + i : colours; }
    bool closed() const {
        const ZT_Point3D& first = points[0];
        const ZT_Point3D& last = points[count - 1];
        return first.x == last.x && first.y == last.y && first.z == last.z;
    }
};

// One segment from a to b: its 2D length and its direction divided by that length (z too).
struct Segment {
    Segment(const ZT_Point3D& a_, const ZT_Point3D& b_);

    // The point at distance t from a along the segment.
    ZT_Point3D at(float t) const { return {a.x + dx * t, a.y + dy * t, a.z + dz * t}; }

    ZT_Point3D a, b;
    float length;  // 0: the segment draws nothing
    float dx = 0.0f, dy = 0.0f, dz = 0.0f;
};

// A dash of one segment: distances from its start; `to_end` when it runs to the segment's end
// (drawn up to b itself).
struct Dash {
    float from, to;
    bool to_end;
};

// The dash pattern {8, 8} (lengths below 1 count as 1), on first, carried from segment to
// segment: each walk continues inside the dash or gap where the previous segment ended.
class Dash_Walk {
  public:
    // Calls draw(Dash) for every dash (or part of one) on a segment of length > 0.
    template <class Draw>
    void walk(float length, Draw&& draw) {
        float start = 0.0f;
        position_ += take();
        while (position_ <= length) {
            if (on_) {
                draw(Dash{start, position_, false});
            } else {
                start = position_;
            }
            on_ = !on_;
            position_ += take();
        }
        if (on_) draw(Dash{start, length, true});
        // Give back the length taken beyond the segment: position becomes minus the part of
        // the current dash or gap already used.
        position_ -= length;
        cursor_ = (cursor_ + kCount - 1) % kCount;
        position_ -= length_at(cursor_);
    }
    bool on() const { return on_; }

  private:
    static constexpr int kLengths[] = {8, 8};
    static constexpr int kCount = sizeof kLengths / sizeof kLengths[0];

    static float length_at(int i) { return static_cast<float>(kLengths[i] < 1 ? 1 : kLengths[i]); }
    float take() {
        const float length = length_at(cursor_);
        cursor_ = (cursor_ + 1) % kCount;
        return length;
    }

    float position_ = 0.0f;
    bool on_ = true;
    int cursor_ = 0;
};

// The colour at distance t of a segment of the given length from colour a to colour b: each
// channel trunc(a + (b - a) x t / length), alpha that of a.
ZT_RGB32 colour_along(const ZT_RGB32& a, const ZT_RGB32& b, float t, float length);

// Draws the polyline as a wide line of the caller's weight (2 or more), dashed or solid.
void draw_wide(Polyline_Call call, int weight, bool dashed);

}  // namespace polyline_detail
