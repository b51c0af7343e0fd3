// Wide DC polylines: each segment or dash a filled quadrilateral, with caps and joins, through
// the polygon entries (31, 32) and, for Gouraud lines, the Gouraud polytriangle entry (28).
#include <algorithm>
#include <initializer_list>

#include "graphics/action_call.h"
#include "graphics/polyline_walk.h"
#include "graphics/renderer.h"
#include "graphics/scratch_array.h"
#include "graphics/trig.h"

namespace polyline_detail {
namespace {

constexpr int kLocalPoints = 64;

// The two corners beside point p of a segment of direction (dx, dy) at half width h: `right`
// at p + h (dy, -dx), `left` at p - h (dy, -dx).
struct Corners {
    ZT_Point3D right, left;
};

Corners corners_at(const ZT_Point3D& p, const Segment& s, float h) {
    const float ox = h * s.dy, oy = h * s.dx;
    return {{p.x + ox, p.y - oy, p.z}, {p.x - ox, p.y + oy, p.z}};
}

void move_along(Corners& c, const Segment& s, float distance) {
    for (ZT_Point3D* p : {&c.right, &c.left}) {
        p->x += s.dx * distance;
        p->y += s.dy * distance;
    }
}

class Wide_Line {
  public:
    Wide_Line(const Polyline_Call& call, int weight, bool dashed)
        : call_(call),
          actions_(call.renderer->actions),
          h_(static_cast<float>(weight) * 0.5f),
          cap_(call.thin.line().cap),
          join_(call.thin.line().join),
          dashed_(dashed),
          gouraud_(call.colouring == Colouring::gouraud),
          closed_(call.closed()) {}

    void draw() {
        int first = -1, last = -1;
        for (int i = 0; i + 1 < call_.count; ++i) {
            if (Segment(call_.points[i], call_.points[i + 1]).length > 0.0f) {
                if (first < 0) first = i;
                last = i;
            }
        }
        if (first < 0) return;
        for (int i = first; i <= last; ++i) {
            const Segment segment(call_.points[i], call_.points[i + 1]);
            if (segment.length <= 0.0f) continue;
            draw_segment(i, segment, !closed_ && i == first, !closed_ && i == last);
            if (!gouraud_) join(i, segment);
        }
        if (!closed_) {
            end_cap(Segment(call_.points[last], call_.points[last + 1]));
        }
    }

  private:
    // The polygon in the line face (plain) or in the colour of segment i (colorized; the
    // Gouraud end cap in the last point's colour).
    void polygon(int count, const ZT_Point3D* points, int i) const {
        if (call_.colouring == Colouring::line) {
            ZD_Draw<ZT_ACTION_DC_POLYGON>(actions_[ZT_ACTION_DC_POLYGON], call_.thin, count,
                                          points);
            return;
        }
        const ZT_RGB32* colour =
            gouraud_ ? call_.colours + call_.count - 1 : call_.segment_colour(i);
        ZD_Draw<ZT_ACTION_DC_COLORIZED_POLYGON>(actions_[ZT_ACTION_DC_COLORIZED_POLYGON],
                                                call_.thin, count, points, colour);
    }

    // One segment or dash from corners `from` to corners `to`, in colours `start` and `end`
    // (Gouraud) or the segment's colour.
    void quadrilateral(int i, const Corners& from, const Corners& to, const ZT_RGB32& start,
                       const ZT_RGB32& end) const {
        if (!gouraud_) {
            const ZT_Point3D points[4] = {from.right, from.left, to.left, to.right};
            polygon(4, points, i);
            return;
        }
        const ZT_Action_Entry& entry = actions_[ZT_ACTION_DC_GOURAUD_POLYTRIANGLE];
        const ZT_Point3D first[3] = {from.right, from.left, to.left};
        const ZT_RGB32 first_colours[3] = {start, start, end};
        ZD_Draw<ZT_ACTION_DC_GOURAUD_POLYTRIANGLE>(entry, call_.thin, 3, first,
                                                   static_cast<const ZT_RGB32*>(first_colours));
        const ZT_Point3D second[3] = {from.right, to.right, to.left};
        const ZT_RGB32 second_colours[3] = {start, end, end};
        ZD_Draw<ZT_ACTION_DC_GOURAUD_POLYTRIANGLE>(entry, call_.thin, 3, second,
                                                   static_cast<const ZT_RGB32*>(second_colours));
    }

    void draw_segment(int i, const Segment& s, bool first, bool last) {
        Corners a = corners_at(s.a, s, h_), b = corners_at(s.b, s, h_);
        if (!gouraud_) {
            if (first && cap_ == 1) move_along(a, s, -h_);
            if (first && cap_ == 2) round_cap(i, s.a, s, a, -1.0f);
            if (last && cap_ == 1) move_along(b, s, h_);
        }
        const ZT_RGB32 none(0, 0, 0);
        const ZT_RGB32& start = gouraud_ ? call_.colours[i] : none;
        const ZT_RGB32& end = gouraud_ ? call_.colours[i + 1] : none;
        if (!dashed_) {
            quadrilateral(i, a, b, start, end);
            return;
        }
        dashes_.walk(s.length, [&](const Dash& dash) {
            const Corners from = dash.from == 0.0f ? a : corners_at(s.at(dash.from), s, h_);
            const Corners to = dash.to_end ? b : corners_at(s.at(dash.to), s, h_);
            if (!gouraud_) {
                quadrilateral(i, from, to, none, none);
                return;
            }
            quadrilateral(i, from, to, colour_along(start, end, dash.from, s.length),
                          dash.to_end ? end : colour_along(start, end, dash.to, s.length));
        });
    }

    // A half disc round p: the two corners, then n - 1 points round the side `side` (-1 behind
    // the start, +1 beyond the end) at angles k x 180 / n, n = max(4, trunc(h / 2)).
    void round_cap(int i, const ZT_Point3D& p, const Segment& s, const Corners& c, float side) {
        const int n = std::max(4, static_cast<int>(std::min(h_ * 0.5f, 1e6f)));
        ZT_Scratch_Array<ZT_Point3D, kLocalPoints> points(n + 1);
        if (points.data() == nullptr) return;
        points[0] = side < 0.0f ? c.right : c.left;
        points[1] = side < 0.0f ? c.left : c.right;
        for (int k = 1; k < n; ++k) {
            float sine, cosine;
            ZD_SinCos(static_cast<float>(k) * 180.0f / static_cast<float>(n), &sine, &cosine);
            const float along = s.dx * sine + s.dy * cosine;
            points[k + 1] =
                side < 0.0f
                    ? ZT_Point3D(p.x - along * h_, p.y + (s.dx * cosine - s.dy * sine) * h_, p.z)
                    : ZT_Point3D(p.x + along * h_, p.y + (s.dy * sine - s.dx * cosine) * h_, p.z);
        }
        polygon(n + 1, points.data(), i);
    }

    // The join at the end of segment i with the segment that follows (the first one at the
    // closing point of a closed line).
    void join(int i, const Segment& d) {
        int j = i + 1;
        if (j + 1 >= call_.count) {
            if (!closed_) return;
            j = 0;
        }
        const Segment e(call_.points[j], call_.points[j + 1]);
        if (e.length <= 0.0f) return;
        float alpha = ZD_ACos(d.dx * e.dx + d.dy * e.dy);
        if (d.dx * e.dy < d.dy * e.dx) alpha = -alpha;
        if (alpha == 0.0f) return;
        const ZT_Point3D& b = d.b;
        const float ox = h_ * d.dy, oy = h_ * d.dx;
        const float magnitude = alpha < 0.0f ? -alpha : alpha;
        const int round_points =
            join_ == 2 ? std::max(static_cast<int>(std::min(magnitude * h_ / 360.0f, 1e6f)),
                                  static_cast<int>(magnitude / 45.0f))
                       : 0;
        ZT_Scratch_Array<ZT_Point3D, kLocalPoints> points(round_points + 3);
        if (points.data() == nullptr) return;
        int n = 0;
        points[n++] = b;
        points[n++] = alpha >= 0.0f ? ZT_Point3D(b.x + ox, b.y - oy, b.z)
                                    : ZT_Point3D(b.x - ox, b.y + oy, b.z);
        if (join_ == 0 && magnitude <= 170.0f) {
            float sine, cosine;
            ZD_SinCos(alpha / 2.0f, &sine, &cosine);
            const float t = h_ * sine / cosine;
            points[n++] = alpha > 0.0f ? ZT_Point3D(b.x + t * d.dx + ox, b.y + t * d.dy - oy, b.z)
                                       : ZT_Point3D(b.x - t * d.dx - ox, b.y - t * d.dy + oy, b.z);
        } else if (join_ == 2) {
            for (int k = 1; k < round_points; ++k) {
                float sine, cosine;
                ZD_SinCos(static_cast<float>(k) * magnitude / static_cast<float>(round_points),
                          &sine, &cosine);
                points[n++] = alpha >= 0.0f
                                  ? ZT_Point3D(b.x + (d.dx * sine + d.dy * cosine) * h_,
                                               b.y + (d.dy * sine - d.dx * cosine) * h_, b.z)
                                  : ZT_Point3D(b.x + (d.dx * sine - d.dy * cosine) * h_,
                                               b.y + (d.dx * cosine + d.dy * sine) * h_, b.z);
            }
        }
        points[n++] = alpha >= 0.0f ? ZT_Point3D(b.x + h_ * e.dy, b.y - h_ * e.dx, b.z)
                                    : ZT_Point3D(b.x - h_ * e.dy, b.y + h_ * e.dx, b.z);
        polygon(n, points.data(), i);
    }

    // The cap after the last segment: a square when the dashes ended in a gap (a solid line
    // was lengthened already), a half disc for round caps.
    void end_cap(const Segment& s) {
        const ZT_Point3D& p = s.b;
        if (cap_ == 1 && dashed_ && !dashes_.on()) {
            const float dx = s.dx * h_, dy = s.dy * h_;
            const ZT_Point3D square[4] = {{p.x + dy, p.y - dx, p.z},
                                          {p.x - dy, p.y + dx, p.z},
                                          {p.x + dx - dy, p.y + dx + dy, p.z},
                                          {p.x + dx + dy, p.y + dy - dx, p.z}};
            polygon(4, square, call_.count - 1);
        } else if (cap_ == 2) {
            round_cap(call_.count - 1, p, s, corners_at(p, s, h_), 1.0f);
        }
    }

    const Polyline_Call& call_;
    const ZT_Action_Entry* actions_;
    float h_;
    int cap_, join_;
    bool dashed_, gouraud_, closed_;
    Dash_Walk dashes_;
};

}  // namespace

void draw_wide(Polyline_Call call, int weight, bool dashed) {
    call.thin.use_line_face();
    Wide_Line(call, weight, dashed).draw();
}

}  // namespace polyline_detail
