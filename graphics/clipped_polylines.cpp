// The standard 2D and 3D polyline routines: clipping against the box and drawing the visible
// runs through entry 23.
//
// Each segment is clipped on its own (parametrically, against the four sides); consecutive
// visible segments whose shared point was not cut form one run, so a polyline that leaves the
// box and comes back is drawn as two runs, each as one call of entry 23.
#include <algorithm>

#include "graphics/action_call.h"
#include "graphics/clipping.h"
#include "graphics/renderer.h"
#include "graphics/scratch_array.h"
#include "graphics/standard_primitives.h"

namespace {

constexpr int kLocalPoints = 64;
constexpr float kNear = 0.001f;           // w of the near plane
constexpr float kNearScale = 999.99994f;  // 1 / kNear in single precision

bool is_number(const ZT_Point3D& p) {
    return p.x == p.x && p.y == p.y && p.z == p.z;
}

// The visible parameter range [from, to] of a + (b - a) u, u in [0, 1], inside the box; false
// when no part of the segment (or only one point) is inside.
bool clip_segment(const ZT_Float_Rectangle& box, const ZT_Point3D& a, const ZT_Point3D& b,
                  float& from, float& to) {
    if (!is_number(a) || !is_number(b)) return false;
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float p[4] = {-dx, dx, -dy, dy};
    const float q[4] = {a.x - box.left, box.right - a.x, a.y - box.bottom, box.top - a.y};
    from = 0.0f;
    to = 1.0f;
    for (int side = 0; side < 4; ++side) {
        if (p[side] == 0.0f) {
            if (q[side] < 0.0f) return false;
            continue;
        }
        const float u = q[side] / p[side];
        if (p[side] < 0.0f) {
            from = std::max(from, u);
        } else {
            to = std::min(to, u);
        }
    }
    return from < to || (from == 0.0f && to == 1.0f);
}

ZT_Point3D along(const ZT_Point3D& a, const ZT_Point3D& b, float u) {
    return {a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, a.z + (b.z - a.z) * u};
}

// Collects runs of points and draws each through entry 23.
class Run_Drawer {
  public:
    Run_Drawer(const ZT_Renderer* renderer, const ZT_Rendition& rendition, ZT_Point3D* storage)
        : entry_(renderer->actions[ZT_ACTION_DC_POLYLINE]), rendition_(rendition), run_(storage) {}
    Run_Drawer(const Run_Drawer&) = delete;
    Run_Drawer& operator=(const Run_Drawer&) = delete;
    ~Run_Drawer() { flush(); }

    // The visible part of one segment from `start` to `end`; `joined` when it begins where the
    // previous visible part ended, uncut.
    void add(const ZT_Point3D& start, const ZT_Point3D& end, bool joined) {
        if (!joined) {
            flush();
            run_[count_++] = start;
        }
        run_[count_++] = end;
    }
    void flush() {
        if (count_ >= 2) {
            ZD_Draw<ZT_ACTION_DC_POLYLINE>(entry_, rendition_, count_,
                                           static_cast<const ZT_Point3D*>(run_));
        }
        count_ = 0;
    }

  private:
    const ZT_Action_Entry& entry_;
    const ZT_Rendition& rendition_;
    ZT_Point3D* run_;
    int count_ = 0;
};

// Clips the segments (a_i, b_i) given by `segment(i, a, b, a_cut, b_cut)` (false: nothing of
// segment i is in front of the eye) and draws the runs. `finish(point, a, b, u)` finishes a
// point made by clipping (on the box's boundary).
template <class Segment_Of, class Finish>
void draw_runs(const ZT_Renderer* renderer, const ZT_Rendition& rendition, int count,
               ZT_Point3D* storage, Segment_Of&& segment_of, Finish&& finish) {
    const ZT_Float_Rectangle box = ZD_Clip_Box(rendition, renderer->current.clipping_fudge());
    Run_Drawer runs(renderer, rendition, storage);
    bool open = false;  // the last visible part ended at its segment's uncut end
    for (int i = 0; i + 1 < count; ++i) {
        ZT_Point3D a, b;
        bool a_cut = false, b_cut = false;
        float from = 0.0f, to = 0.0f;
        if (!segment_of(i, a, b, a_cut, b_cut) || !clip_segment(box, a, b, from, to)) {
            runs.flush();
            open = false;
            continue;
        }
        const ZT_Point3D start = from == 0.0f ? a : finish(along(a, b, from), box);
        const ZT_Point3D end = to == 1.0f ? b : finish(along(a, b, to), box);
        runs.add(start, end, open && from == 0.0f && !a_cut);
        open = to == 1.0f && !b_cut;
    }
}

}  // namespace

void ZD_Standard_Draw_2D_Polyline(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                  const ZT_Polyline* polyline) {
    const int count = polyline->count;
    const ZT_Point3D* points = polyline->points;
    if (count < 2) return;
    ZT_Scratch_Array<short, kLocalPoints> codes(count);
    ZT_Scratch_Array<ZT_Point3D, kLocalPoints> run(count);
    if (codes.data() == nullptr || run.data() == nullptr) return;
    const int inside =
        ZD_Clip(rendition, renderer->current.clipping_fudge(), count, points, codes.data());
    if (inside == 0) return;
    if (inside == count) {
        ZD_Draw<ZT_ACTION_DC_POLYLINE>(renderer->actions[ZT_ACTION_DC_POLYLINE], *rendition, count,
                                       points);
        return;
    }
    const bool depth = rendition->transform().depth_enabled != 0;
    draw_runs(
        renderer, *rendition, count, run.data(),
        [&](int i, ZT_Point3D& a, ZT_Point3D& b, bool&, bool&) {
            a = points[i];
            b = points[i + 1];
            return true;
        },
        // A point made by clipping lies on the box (its coordinates clamped into it) and gets
        // an interpolated depth only when depth is in use.
        [&](ZT_Point3D p, const ZT_Float_Rectangle& box) {
            p.x = std::clamp(p.x, box.left, box.right);
            p.y = std::clamp(p.y, box.bottom, box.top);
            if (!depth) p.z = 0.0f;
            return p;
        });
}

void ZD_Standard_Draw_3D_Polyline(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                  const ZT_Polyline* polyline) {
    const int count = polyline->count;
    if (count < 2) return;
    ZT_Scratch_Array<ZT_Point3D, kLocalPoints> transformed(count);
    ZT_Scratch_Array<ZT_Clip_Info, kLocalPoints> info(count);
    ZT_Scratch_Array<ZT_Point3D, kLocalPoints> run(count);
    if (transformed.data() == nullptr || info.data() == nullptr || run.data() == nullptr) return;
    const int inside = ZD_Transform_And_Clip(rendition, renderer->current.clipping_fudge(), count,
                                             polyline->points, transformed.data(), info.data());
    // Points behind the eye take no part in the result, yet a segment from a point beyond one
    // side toward one behind the eye can still cross the box: 0 means nothing only without them.
    const bool any_behind =
        std::any_of(info.data(), info.data() + count,
                    [](const ZT_Clip_Info& i) { return i.code == ZT_OUTCODE_BEHIND; });
    if (inside == 0 && !any_behind) return;
    if (inside == count) {
        ZD_Draw<ZT_ACTION_DC_POLYLINE>(renderer->actions[ZT_ACTION_DC_POLYLINE], *rendition, count,
                                       static_cast<const ZT_Point3D*>(transformed.data()));
        return;
    }
    // The point where the segment from the front point f meets w = kNear, interpolated in
    // homogeneous coordinates: the transform left f divided by its w, and the behind point
    // divided too when its w was positive, so both are multiplied back first.
    const auto near_point = [&](int front, int behind) {
        const float wf = info[front].w, wb = info[behind].w;
        const float t = (kNear - wf) / (wb - wf);
        const float scale_behind = wb > 0.0f ? wb : 1.0f;
        const ZT_Point3D& f = transformed[front];
        const ZT_Point3D& b = transformed[behind];
        const auto at = [&](float cf, float cb) {
            return (wf * cf + t * (cb * scale_behind - wf * cf)) * kNearScale;
        };
        return ZT_Point3D(at(f.x, b.x), at(f.y, b.y), at(f.z, b.z));
    };
    draw_runs(
        renderer, *rendition, count, run.data(),
        [&](int i, ZT_Point3D& a, ZT_Point3D& b, bool& a_cut, bool& b_cut) {
            const bool a_behind = info[i].code == ZT_OUTCODE_BEHIND;
            const bool b_behind = info[i + 1].code == ZT_OUTCODE_BEHIND;
            if (a_behind && b_behind) return false;
            a = a_behind ? near_point(i + 1, i) : transformed[i];
            b = b_behind ? near_point(i, i + 1) : transformed[i + 1];
            a_cut = a_behind;
            b_cut = b_behind;
            return true;
        },
        [](ZT_Point3D p, const ZT_Float_Rectangle&) { return p; });
}
