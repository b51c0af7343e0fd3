// The standard DC polymarker routines and the 38 marker symbols.
//
// Every symbol is a shape and a decoration round the centre (cx, cy) = (p.x + 0.5, p.y + 0.5)
// of a marker of size s (a = 0.707 s, h = 0.866 s):
//   symbol  shape                                          decoration
//   0 1 2   none                                           dot, plus, cross
//   3       asterisk: three lines through the centre       none
//   4-7     circle of radius s                             none, dot, plus, cross
//   8       circle and a circle of radius 0.4 s            none
//   9       disc; when s < 5 also its circle               none
//   10-13   square of half side a: outline x3, filled      none, dot, cross; filled: none
//   14-17   diamond of radius s: outline x3, filled        none, dot, plus; filled: none
//   18-20   triangle up: outline x2, filled                none, dot; filled: none
//   21 22   apex at the point, base 1.5 s below: outline, filled
//   23-25   triangle down; 26 27 apex at the point, base above
//   28-30   triangle left; 31 32 apex at the point, base to the right
//   33-35   triangle right; 36 37 apex at the point, base to the left
// A dot decoration is entry 39 at p itself; a plus the lines (cx -+ s, cy) and (cx, cy -+ s); a
// cross the two diagonals of half length 0.707 s.
#include "graphics/action_call.h"
#include "graphics/dc_figures.h"
#include "graphics/renderer.h"

namespace {

constexpr float kA = 0.707f;  // half the side of the square, half a diagonal of the cross
constexpr float kH = 0.866f;  // half the base of the triangles

enum class Shape { no_shape, asterisk, circle, double_circle, disc, outline, filled };
enum class Decoration { no_decoration, dot, plus, cross };

// A polygon of the table, in multiples of s from the centre.
struct Offsets {
    int count;
    float xy[4][2];
};

constexpr Offsets kSquare{4, {{-kA, -kA}, {kA, -kA}, {kA, kA}, {-kA, kA}}};
constexpr Offsets kDiamond{4, {{0, 1}, {1, 0}, {0, -1}, {-1, 0}}};
constexpr Offsets kUp{3, {{0, 1}, {-kH, -0.5f}, {kH, -0.5f}}};
constexpr Offsets kUpApex{3, {{0, 0}, {-kH, -1.5f}, {kH, -1.5f}}};
constexpr Offsets kDown{3, {{0, -1}, {-kH, 0.5f}, {kH, 0.5f}}};
constexpr Offsets kDownApex{3, {{0, 0}, {-kH, 1.5f}, {kH, 1.5f}}};
constexpr Offsets kLeft{3, {{-1, 0}, {0.5f, -kH}, {0.5f, kH}}};
constexpr Offsets kLeftApex{3, {{0, 0}, {1.5f, -kH}, {1.5f, kH}}};
constexpr Offsets kRight{3, {{1, 0}, {-0.5f, -kH}, {-0.5f, kH}}};
constexpr Offsets kRightApex{3, {{0, 0}, {-1.5f, -kH}, {-1.5f, kH}}};

struct Symbol {
    Shape shape;
    const Offsets* polygon;  // outline and filled shapes
    Decoration decoration;
};

using enum Shape;
using enum Decoration;

constexpr Symbol kSymbols[38] = {
    {no_shape, nullptr, dot},                 // 0
    {no_shape, nullptr, plus},                // 1
    {no_shape, nullptr, cross},               // 2
    {asterisk, nullptr, no_decoration},       // 3
    {circle, nullptr, no_decoration},         // 4
    {circle, nullptr, dot},                   // 5
    {circle, nullptr, plus},                  // 6
    {circle, nullptr, cross},                 // 7
    {double_circle, nullptr, no_decoration},  // 8
    {disc, nullptr, no_decoration},           // 9
    {outline, &kSquare, no_decoration},       // 10
    {outline, &kSquare, dot},                 // 11
    {outline, &kSquare, cross},               // 12
    {filled, &kSquare, no_decoration},        // 13
    {outline, &kDiamond, no_decoration},      // 14
    {outline, &kDiamond, dot},                // 15
    {outline, &kDiamond, plus},               // 16
    {filled, &kDiamond, no_decoration},       // 17
    {outline, &kUp, no_decoration},           // 18
    {outline, &kUp, dot},                     // 19
    {filled, &kUp, no_decoration},            // 20
    {outline, &kUpApex, no_decoration},       // 21
    {filled, &kUpApex, no_decoration},        // 22
    {outline, &kDown, no_decoration},         // 23
    {outline, &kDown, dot},                   // 24
    {filled, &kDown, no_decoration},          // 25
    {outline, &kDownApex, no_decoration},     // 26
    {filled, &kDownApex, no_decoration},      // 27
    {outline, &kLeft, no_decoration},         // 28
    {outline, &kLeft, dot},                   // 29
    {filled, &kLeft, no_decoration},          // 30
    {outline, &kLeftApex, no_decoration},     // 31
    {filled, &kLeftApex, no_decoration},      // 32
    {outline, &kRight, no_decoration},        // 33
    {outline, &kRight, dot},                  // 34
    {filled, &kRight, no_decoration},         // 35
    {outline, &kRightApex, no_decoration},    // 36
    {filled, &kRightApex, no_decoration},     // 37
};

class Marker_Painter {
  public:
    Marker_Painter(const ZT_Renderer* renderer, const ZT_Rendition& rendition, float size)
        : actions_(renderer->actions), rendition_(rendition), s_(size) {}

    void draw(const Symbol& symbol, const ZT_Point3D& p) const {
        const ZT_Point3D c(p.x + 0.5f, p.y + 0.5f, p.z);
        switch (symbol.shape) {
            case no_shape:
                break;
            case asterisk:
                line(c, {-1, 0}, {1, 0});
                line(c, {-0.5f, -kH}, {0.5f, kH});
                line(c, {-0.5f, kH}, {0.5f, -kH});
                break;
            case circle:
                arc(c, s_);
                break;
            case double_circle:
                arc(c, s_);
                arc(c, 0.4f * s_);
                break;
            case disc: {
                const ZT_Point3D radii(s_, s_, 0.0f);
                ZD_Draw<ZT_ACTION_DC_ELLIPSE>(actions_[ZT_ACTION_DC_ELLIPSE], rendition_, &c,
                                              &radii, 0.0f, 360.0f);
                if (s_ < 5.0f) arc(c, s_);
                break;
            }
            case outline:
            case filled:
                polygon(c, *symbol.polygon, symbol.shape == outline);
                break;
        }
        switch (symbol.decoration) {
            case no_decoration:
                break;
            case dot:
                ZD_Draw<ZT_ACTION_DC_DOT>(actions_[ZT_ACTION_DC_DOT], rendition_, &p);
                break;
            case plus:
                line(c, {-1, 0}, {1, 0});
                line(c, {0, -1}, {0, 1});
                break;
            case cross:
                line(c, {-kA, -kA}, {kA, kA});
                line(c, {kA, -kA}, {-kA, kA});
                break;
        }
    }

  private:
    struct Offset {
        float x, y;
    };

    ZT_Point3D at(const ZT_Point3D& c, Offset o) const {
        return {c.x + o.x * s_, c.y + o.y * s_, c.z};
    }
    void line(const ZT_Point3D& c, Offset from, Offset to) const {
        const ZT_Point3D ends[2] = {at(c, from), at(c, to)};
        ZD_Draw<ZT_ACTION_DC_POLYLINE>(actions_[ZT_ACTION_DC_POLYLINE], rendition_, 2, ends);
    }
    void arc(const ZT_Point3D& c, float radius) const {
        const ZT_Point3D radii(radius, radius, 0.0f);
        ZD_Draw<ZT_ACTION_DC_ELLIPTICAL_ARC>(actions_[ZT_ACTION_DC_ELLIPTICAL_ARC], rendition_, &c,
                                             &radii, 0.0f, 360.0f);
    }
    // An outline repeats its first point at the end.
    void polygon(const ZT_Point3D& c, const Offsets& offsets, bool as_outline) const {
        ZT_Point3D points[5];
        for (int i = 0; i < offsets.count; ++i) {
            points[i] = at(c, {offsets.xy[i][0], offsets.xy[i][1]});
        }
        if (as_outline) {
            points[offsets.count] = points[0];
            ZD_Draw<ZT_ACTION_DC_POLYLINE>(actions_[ZT_ACTION_DC_POLYLINE], rendition_,
                                           offsets.count + 1,
                                           static_cast<const ZT_Point3D*>(points));
        } else {
            ZD_Draw<ZT_ACTION_DC_POLYGON>(actions_[ZT_ACTION_DC_POLYGON], rendition_, offsets.count,
                                          static_cast<const ZT_Point3D*>(points));
        }
    }

    const ZT_Action_Entry* actions_;
    const ZT_Rendition& rendition_;
    float s_;
};

}  // namespace

void ZD_Standard_Draw_DC_Polymarker(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                    int count, const ZT_Point3D* points) {
    ZT_Rendition marker = *rendition;
    marker.use_marker_stroke();
    marker.use_line_face();
    const int size = marker.marker().size;
    const ZT_Action_Entry& dot_entry = renderer->actions[ZT_ACTION_DC_DOT];
    if (size <= 1) {
        for (int i = 0; i < count; ++i) ZD_Draw<ZT_ACTION_DC_DOT>(dot_entry, marker, points + i);
        return;
    }
    const int symbol = marker.marker().symbol;
    if (symbol < 0 || symbol > 37) return;
    const Marker_Painter painter(renderer, marker, static_cast<float>(size));
    for (int i = 0; i < count; ++i) painter.draw(kSymbols[symbol], points[i]);
}

void ZD_Standard_Draw_DC_Colorized_Polymarker(const ZT_Renderer* renderer,
                                              const ZT_Rendition* rendition, int count,
                                              const ZT_Point3D* points, const ZT_RGB32*, int) {
    ZD_Standard_Draw_DC_Polymarker(renderer, rendition, count, points);
}
