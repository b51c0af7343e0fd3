// Object snaps against the entities near a pick.
#include "standins/host/model/object_snap.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/case_blind.h"
#include "standins/host/model/frame.h"
#include "standins/host/model/geometry.h"

namespace quillhost::model {
namespace {

// Several flags can be set at once; all clear is a valid result too and yields no candidates.
struct Modes {
    bool end = false, mid = false, cen = false, nod = false, qua = false, ins = false;
    bool intersection = false, per = false, tan = false, nea = false;
};

// Reads the list into flags, or gives nothing as soon as one word is unknown, which rejects the
// entire list. For "_endp, mid" the words are trimmed to "endp" and "mid", whose keys END and MID
// set two flags.
std::optional<Modes> parse_modes(const std::string& text) {
    Modes modes;
    std::size_t start = 0;
    // The test is <= because a trailing comma leaves start equal to the size; the empty word found
    // there passes as no mode, as does an empty text.
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        std::string word =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        while (!word.empty() && (word.front() == '_' || word.front() == ' ')) word.erase(0, 1);
        while (!word.empty() && word.back() == ' ') word.pop_back();
        const std::string key = upper_name(word.substr(0, 3));
        bool* flag = key == "END"   ? &modes.end
                     : key == "MID" ? &modes.mid
                     : key == "CEN" ? &modes.cen
                     : key == "NOD" ? &modes.nod
                     : key == "QUA" ? &modes.qua
                     : key == "INS" ? &modes.ins
                     : key == "INT" ? &modes.intersection
                     : key == "PER" ? &modes.per
                     : key == "TAN" ? &modes.tan
                     : key == "NEA" ? &modes.nea
                                    : nullptr;
        if (flag) {
            *flag = true;
        } else if (key != "QUI" && key != "NON" && !key.empty()) {
            return std::nullopt;
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return modes;
}

// The angle is in radians from the x axis, and the point keeps the centre's z.
Point on_circle(const Point& center, double radius, double angle) {
    return {center[0] + radius * std::cos(angle), center[1] + radius * std::sin(angle), center[2]};
}

// Whether `angle` lies on the arc from `start` counterclockwise to `end`.
bool on_arc(double angle, double start, double end) {
    const double turn = 2 * std::numbers::pi;
    // The inner fmod can be negative, so a turn is added before the outer one, which brings the
    // angle into the range from 0 up to a turn. With start at 350 degrees and end at 10 the span
    // is 20: angle 0 lies 10 past the start and is on the arc, angle 30 lies 40 past it and is
    // not.
    const auto norm = [&](double a) { return std::fmod(std::fmod(a, turn) + turn, turn); };
    const double span = norm(end - start);
    return norm(angle - start) <= span + 1e-12;
}

// Keeps just the candidate nearest the pick. The caller feeds it entities through entity() and
// intersections through offer(), then reads best(), which stays empty until a first point is
// offered.
class Snapper {
  public:
    Snapper(const Point& pick, const Point& last) : pick_(pick), last_(last) {}

    void offer(const Point& p) {
        // Distance is measured in x and y alone; at equal distance the earlier candidate stays.
        const double d = std::hypot(p[0] - pick_[0], p[1] - pick_[1]);
        if (!best_ || d < best_distance_) {
            best_ = p;
            best_distance_ = d;
        }
    }

    // Picks the candidates by entity type. Lines, circles and arcs are computed from the entity's
    // own groups, polylines and faces from the outline the caller has already made.
    void entity(const Modes& modes, const Entity& entity, const std::vector<Segment>& outline) {
        const std::string type = entity.type();
        const bool circular = type == "CIRCLE" || type == "ARC";
        if (type == "LINE") line(modes, group_point(entity.data, 10), group_point(entity.data, 11));
        if (circular) circle(modes, entity, type == "ARC");
        if (type == "POLYLINE") {
            for (const Segment& s : outline) line(modes, s.from, s.to);
        }
        if ((type == "3DFACE" || type == "SOLID" || type == "TRACE") && modes.end) {
            for (const Segment& s : outline) offer(s.from);
        }
        if (type == "POINT" && modes.nod) offer(group_point(entity.data, 10));
        if ((type == "TEXT" || type == "INSERT" || type == "ATTDEF") && modes.ins) {
            offer(group_point(entity.data, 10));
        }
        // Circles and arcs are left out because circle() finds their nearest point from the angle
        // of the pick, not from the outline.
        if (modes.nea && !circular) {
            for (const Segment& s : outline) offer(nearest_on(s));
        }
    }

    const std::optional<Point>& best() const { return best_; }

  private:
    Point nearest_on(const Segment& s) const {
        const Point d = subtract(s.to, s.from);
        const double l2 = d[0] * d[0] + d[1] * d[1];
        // t is the pick's projection as a fraction of the segment, then clamped to its ends: from
        // (0,0) to (10,0), a pick at (12,3) gives 1.2, cut to 1, so the point is (10,0). A segment
        // without length in x and y gives its start instead of a division by zero.
        double t =
            l2 > 0 ? ((pick_[0] - s.from[0]) * d[0] + (pick_[1] - s.from[1]) * d[1]) / l2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        return add(s.from, scale(d, t));
    }

    void line(const Modes& modes, const Point& a, const Point& b) {
        if (modes.end) {
            offer(a);
            offer(b);
        }
        if (modes.mid) offer(scale(add(a, b), 0.5));
        if (modes.per) {
            const Point d = subtract(b, a);
            const double l2 = d[0] * d[0] + d[1] * d[1];
            if (l2 > 0) {
                // Not clamped, unlike in nearest_on, so the foot may lie on the line's extension:
                // from (0,0) to (10,0), a last point at (15,5) gives t 1.5 and the foot (15,0).
                const double t = ((last_[0] - a[0]) * d[0] + (last_[1] - a[1]) * d[1]) / l2;
                offer(add(a, scale(d, t)));
            }
        }
    }

    void circle(const Modes& modes, const Entity& entity, bool arc) {
        const Point center = group_point(entity.data, 10);
        const double radius = group_real(entity.data, 40);
        const double start = arc ? group_real(entity.data, 50) : 0.0;
        const double end = arc ? group_real(entity.data, 51) : 2 * std::numbers::pi;
        // Offers a point only if the arc reaches it. A full circle bypasses on_arc, where 0 to a
        // full turn would reduce to a span of 0.
        const auto offer_at = [&](double angle) {
            if (!arc || on_arc(angle, start, end)) offer(on_circle(center, radius, angle));
        };
        if (modes.cen) offer(center);
        if (modes.end && arc) {
            offer(on_circle(center, radius, start));
            offer(on_circle(center, radius, end));
        }
        if (modes.mid && arc) {
            // Two added turns keep the operand positive when the arc passes angle 0: from 350 to
            // 10 degrees, -340 + 720 = 380 leaves a span of 20, so the midpoint is at 360.
            const double span = std::fmod(end - start + 4 * std::numbers::pi, 2 * std::numbers::pi);
            offer(on_circle(center, radius, start + span / 2));
        }
        if (modes.qua) {
            for (int k = 0; k < 4; ++k) offer_at(k * std::numbers::pi / 2);
        }
        const double to_last = std::hypot(last_[0] - center[0], last_[1] - center[1]);
        const double toward = std::atan2(last_[1] - center[1], last_[0] - center[0]);
        // The line from the last point through the centre meets the circle squarely at two
        // opposite points. From the centre itself there is no direction to take.
        if (modes.per && to_last > 0) {
            offer_at(toward);
            offer_at(toward + std::numbers::pi);
        }
        // The radius meets the tangent at a right angle, so the cosine of the spread is radius
        // over distance: radius 5 at distance 10 gives 60 degrees to each side. The condition also
        // keeps the acos argument below 1.
        if (modes.tan && to_last > radius) {
            const double spread = std::acos(radius / to_last);
            offer_at(toward + spread);
            offer_at(toward - spread);
        }
        if (modes.nea) {
            offer_at(std::atan2(pick_[1] - center[1], pick_[0] - center[0]));
        }
    }

    Point pick_;
    Point last_;
    std::optional<Point> best_;
    double best_distance_ = 0.0;
};

}  // namespace

// Gives nothing both for an unknown mode and when no near entity offers a point. The aperture
// limits the entities, not the candidates, so a line's far end can still win when the line itself
// passes close to the pick.
std::optional<Point> snap_point(const Drawing& drawing, const Point& pick, const std::string& text,
                                double aperture, const Point& last_point) {
    const auto modes = parse_modes(text);
    if (!modes) return std::nullopt;
    Snapper snapper(pick, last_point);
    std::vector<Segment> near_segments;  // of the entities near the pick, for INT
    for (EntityRef at = drawing.next({}); at.id != 0; at = drawing.next(at)) {
        const Entity* entity = drawing.entity(at);
        if (is_sub_entity(entity->type())) continue;
        const std::vector<Segment> outline = entity_outline(drawing, *entity);
        // An entity with an empty outline stays not near and is skipped.
        bool near = false;
        for (const Segment& segment : outline)
            near = near || distance_to_segment(pick, segment) <= aperture;
        if (!near) continue;
        snapper.entity(*modes, *entity, outline);
        if (modes->intersection) {
            // The outline is compared with those of earlier near entities before it is appended,
            // so each pair is tested once and an entity is not intersected with itself.
            for (const Segment& a : near_segments) {
                for (const Segment& b : outline) {
                    if (const auto p = intersect_lines(a.from, a.to, b.from, b.to, true))
                        snapper.offer(*p);
                }
            }
            near_segments.insert(near_segments.end(), outline.begin(), outline.end());
        }
    }
    return snapper.best();
}

}  // namespace quillhost::model
