// Entity outlines and plane geometry.
#include "standins/host/model/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillhost::model {
namespace {

constexpr int kChordsPerTurn = 64;

void arc_outline(const Point& center, double radius, double start, double end,
                 std::vector<Segment>& out) {
    // An arc through angle zero has its end below its start: 3π/2 to π/2 becomes 3π/2 to 5π/2,
    // half a turn. Equal angles make a full circle.
    if (end <= start) end += 2 * std::numbers::pi;
    // The count is rounded up so that no chord spans more than 1/64 turn; 0 to π/2 gives 16
    // chords.
    const int chords = std::max(
        1, static_cast<int>(std::ceil((end - start) / (2 * std::numbers::pi) * kChordsPerTurn)));
    const auto at = [&](double angle) {
        return Point{center[0] + radius * std::cos(angle), center[1] + radius * std::sin(angle),
                     center[2]};
    };
    // Both ends come from the index rather than a running sum, so each chord starts exactly where
    // the one before it ended.
    for (int i = 0; i < chords; ++i) {
        out.push_back(
            {at(start + (end - start) * i / chords), at(start + (end - start) * (i + 1) / chords)});
    }
}

void polyline_outline(const Drawing& drawing, const Entity& polyline, std::vector<Segment>& out) {
    std::vector<Point> vertices;
    // The vertices are the entities that follow the head in the drawing; the first one of another
    // type, normally the SEQEND, ends the chain.
    for (EntityRef at = drawing.next(polyline.name); at.id != 0; at = drawing.next(at)) {
        const Entity* vertex = drawing.entity(at);
        if (vertex->type() != "VERTEX") break;
        vertices.push_back(group_point(vertex->data, 10));
    }
    const Group* flags = find_group(polyline.data, 70);
    // Repeating the first vertex makes the loop below emit the closing edge. With only two
    // vertices that edge would retrace the first.
    if (flags && (flags->integer() & 1) && vertices.size() > 2) vertices.push_back(vertices[0]);
    for (std::size_t i = 1; i < vertices.size(); ++i) out.push_back({vertices[i - 1], vertices[i]});
    if (vertices.size() == 1) out.push_back({vertices[0], vertices[0]});
}

}  // namespace

std::vector<Segment> entity_outline(const Drawing& drawing, const Entity& entity) {
    std::vector<Segment> out;
    const std::string type = entity.type();
    if (entity.owner.id != 0) return out;
    if (type == "LINE") {
        out.push_back({group_point(entity.data, 10), group_point(entity.data, 11)});
    } else if (type == "CIRCLE") {
        arc_outline(group_point(entity.data, 10), group_real(entity.data, 40), 0.0,
                    2 * std::numbers::pi, out);
    } else if (type == "ARC") {
        arc_outline(group_point(entity.data, 10), group_real(entity.data, 40),
                    group_real(entity.data, 50), group_real(entity.data, 51), out);
    } else if (type == "3DFACE" || type == "SOLID" || type == "TRACE") {
        std::vector<Point> corners{group_point(entity.data, 10), group_point(entity.data, 11),
                                   group_point(entity.data, 12)};
        // Without a fourth corner the third is used twice, which makes one edge of zero length and
        // leaves a triangle.
        corners.push_back(find_group(entity.data, 13) ? group_point(entity.data, 13) : corners[2]);
        // Solids and traces are drawn 1-2-4-3.
        if (type != "3DFACE") std::swap(corners[2], corners[3]);
        for (std::size_t i = 0; i < 4; ++i) out.push_back({corners[i], corners[(i + 1) % 4]});
    } else if (type == "POLYLINE") {
        polyline_outline(drawing, entity, out);
    } else if (type == "POINT" || type == "TEXT" || type == "ATTDEF" || type == "INSERT") {
        out.push_back({group_point(entity.data, 10), group_point(entity.data, 10)});
    }
    return out;
}

double distance_to_segment(const Point& p, const Segment& segment) {
    const double dx = segment.to[0] - segment.from[0];
    const double dy = segment.to[1] - segment.from[1];
    const double length2 = dx * dx + dy * dy;
    double t = 0.0;
    // A point-like segment has no direction to project on; t stays 0 and the distance is the one
    // to its single point.
    if (length2 > 0.0) {
        t = ((p[0] - segment.from[0]) * dx + (p[1] - segment.from[1]) * dy) / length2;
        // Clamping moves a foot beyond an end back to that end. For (0,0)-(10,0) and the point
        // (13,4), t goes from 1.3 to 1 and the distance is 5.
        t = std::clamp(t, 0.0, 1.0);
    }
    return std::hypot(p[0] - (segment.from[0] + t * dx), p[1] - (segment.from[1] + t * dy));
}

std::optional<Point> intersect_lines(const Point& a1, const Point& a2, const Point& b1,
                                     const Point& b2, bool on_segments) {
    const double ax = a2[0] - a1[0], ay = a2[1] - a1[1];
    const double bx = b2[0] - b1[0], by = b2[1] - b1[1];
    const double denominator = ax * by - ay * bx;
    if (std::fabs(denominator) < 1e-12) return std::nullopt;
    // t runs along the first line and u along the second, 0 to 1 between their points. (0,0)-(4,0)
    // and (1,-1)-(1,3) give denominator 16 and t = u = 0.25, so the point (1,0).
    const double t = ((b1[0] - a1[0]) * by - (b1[1] - a1[1]) * bx) / denominator;
    const double u = ((b1[0] - a1[0]) * ay - (b1[1] - a1[1]) * ax) / denominator;
    // The margin applies to t and u, not to a distance; it lets segments that just touch at an end
    // still meet after rounding.
    constexpr double kEps = 1e-10;
    if (on_segments && (t < -kEps || t > 1 + kEps || u < -kEps || u > 1 + kEps)) {
        return std::nullopt;
    }
    return Point{a1[0] + t * ax, a1[1] + t * ay, a1[2] + t * (a2[2] - a1[2])};
}

bool inside_polygon(const Point& p, const std::vector<Point>& polygon) {
    if (polygon.size() < 3) return false;
    bool inside = false;
    // j trails i and starts at the last point, so the closing edge is tested without the first
    // point being repeated.
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point& a = polygon[i];
        const Point& b = polygon[j];
        // Counts the edges crossed by a ray from p towards positive X; an odd count means inside.
        // Strictly above on one end only means that a vertex level with p is not counted twice
        // when the outline passes through it, and that level edges are skipped, so the division
        // never has a zero divisor.
        if ((a[1] > p[1]) != (b[1] > p[1]) &&
            p[0] < (b[0] - a[0]) * (p[1] - a[1]) / (b[1] - a[1]) + a[0]) {
            inside = !inside;
        }
    }
    return inside;
}

}  // namespace quillhost::model
