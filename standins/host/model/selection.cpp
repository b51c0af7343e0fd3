// Wildcards, filters, selection by mode and the open selection sets.
#include "standins/host/model/selection.h"

#include <algorithm>

#include "platform/case_blind.h"
#include "standins/host/model/geometry.h"

namespace quillhost::model {
namespace {

// Plain ASCII ranges keep the result independent of the locale.
bool is_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Matches one alternative against the whole text. The pattern is a slice of a longer list and
// needs its end pointer, while the text runs to its terminating zero. Characters other than * ? #
// @ and . stand for themselves, case-blind.
bool match_one(const char* text, const char* pattern, const char* end) {
    for (; pattern != end; ++pattern, ++text) {
        const char p = *pattern;
        if (p == '*') {
            // Tries the rest of the pattern on each tail of the text, the empty one included, so
            // "*" can stand for nothing. For "A*C" on "ABCC" the tails "BCC" and "CC" fail and "C"
            // matches.
            for (const char* rest = text;; ++rest) {
                if (match_one(rest, pattern + 1, end)) return true;
                if (*rest == '\0') return false;
            }
        }
        const char c = *text;
        // A pattern character other than "*" needs a character to match, so text that ends early
        // fails here.
        if (c == '\0') return false;
        const bool ok = p == '?'   ? true
                        : p == '#' ? is_digit(c)
                        : p == '@' ? is_letter(c)
                        : p == '.' ? !is_digit(c) && !is_letter(c)
                                   : platform::ascii_lower(c) == platform::ascii_lower(p);
        if (!ok) return false;
    }
    return *text == '\0';
}

// The type of the wanted value decides the comparison: a string is a wildcard pattern, a point is
// compared by coordinate and the rest as numbers. An actual value of another type is a mismatch,
// not an error.
bool matches_value(const Group& wanted, const Group& actual) {
    if (const auto* pattern = std::get_if<std::string>(&wanted.value)) {
        const auto* text = std::get_if<std::string>(&actual.value);
        return text && matches_wildcard(*text, *pattern);
    }
    if (const auto* point = std::get_if<Point>(&wanted.value)) {
        const auto* other = std::get_if<Point>(&actual.value);
        if (!other) return false;
        for (int i = 0; i < 3; ++i) {
            if (std::abs((*point)[i] - (*other)[i]) > 1e-10) return false;
        }
        return true;
    }
    const auto expected = as_real(wanted.value);
    const auto got = as_real(actual.value);
    return expected && got && std::abs(*expected - *got) <= 1e-10;
}

bool has_application(const Entity& entity, const std::string& pattern) {
    return std::any_of(entity.xdata.begin(), entity.xdata.end(), [&](const AppData& app) {
        return matches_wildcard(app.application, pattern);
    });
}

// The corners may come in either order, the border counts as inside, and z plays no part.
bool point_in_window(const Point& p, const Point& a, const Point& b) {
    return p[0] >= std::min(a[0], b[0]) && p[0] <= std::max(a[0], b[0]) &&
           p[1] >= std::min(a[1], b[1]) && p[1] <= std::max(a[1], b[1]);
}

std::vector<Point> window_polygon(const Point& a, const Point& b) {
    // The corners go round the window so that neighbours share an edge: (0,0) and (4,3) give
    // (0,0), (4,0), (4,3), (0,3).
    return {a, {b[0], a[1], 0}, b, {a[0], b[1], 0}};
}

bool crosses(const std::vector<Segment>& outline, const std::vector<Point>& path, bool closed) {
    // An open path has one edge fewer than points, and the modulo below is what closes a polygon
    // back to its first point. An empty open path would wrap the subtraction, so callers must have
    // checked the number of points.
    const std::size_t edges = closed ? path.size() : path.size() - 1;
    for (const Segment& segment : outline) {
        for (std::size_t i = 0; i < edges; ++i) {
            if (intersect_lines(segment.from, segment.to, path[i], path[(i + 1) % path.size()],
                                true)) {
                return true;
            }
        }
    }
    return false;
}

bool all_inside(const std::vector<Segment>& outline, const std::vector<Point>& polygon) {
    // all_of is true for an empty range, so the empty outline has to be excluded first.
    return !outline.empty() && std::all_of(outline.begin(), outline.end(), [&](const Segment& s) {
        return inside_polygon(s.from, polygon) && inside_polygon(s.to, polygon);
    });
}

bool any_inside(const std::vector<Segment>& outline, const std::vector<Point>& polygon) {
    return std::any_of(outline.begin(), outline.end(), [&](const Segment& s) {
        return inside_polygon(s.from, polygon) || inside_polygon(s.to, polygon);
    });
}

// Whether the entity with `outline` is taken by an area or fence mode.
bool taken(const std::string& mode, const std::vector<Segment>& outline,
           const std::vector<Point>& points) {
    if (outline.empty()) return false;
    // Reads two points without a check; select_entities has compared the count with points_needed
    // before it calls here.
    const auto in_window = [&](const Point& p) { return point_in_window(p, points[0], points[1]); };
    if (mode == "W") {
        // Testing the ends is enough, because a rectangle that holds both ends of a segment holds
        // all of it.
        return std::all_of(outline.begin(), outline.end(),
                           [&](const Segment& s) { return in_window(s.from) && in_window(s.to); });
    }
    if (mode == "C") {
        // Both tests are needed. An entity wholly inside the window cuts no edge and is found by
        // its ends; a segment from (-1,1) to (5,1) has both ends outside a window from (0,0) to
        // (4,3) and is found by the crossing.
        return std::any_of(
                   outline.begin(), outline.end(),
                   [&](const Segment& s) { return in_window(s.from) || in_window(s.to); }) ||
               crosses(outline, window_polygon(points[0], points[1]), true);
    }
    if (mode == "WP") return all_inside(outline, points);
    if (mode == "CP") return any_inside(outline, points) || crosses(outline, points, true);
    return crosses(outline, points, false);  // "F"
}

// The least number of points that lets the geometry code index them without a further check; modes
// that use no points need 0.
std::size_t points_needed(const std::string& mode) {
    if (mode == "W" || mode == "C") return 2;
    if (mode == "F") return 2;
    if (mode == "WP" || mode == "CP") return 3;
    if (mode == ".") return 1;
    return 0;
}

}  // namespace

// Matches if one of the comma-separated alternatives does. A leading "~" turns round the result of
// the entire list, not of its first alternative: "~A*,B*" refuses "BOX" because "B*" matches it.
bool matches_wildcard(const std::string& text, const std::string& pattern) {
    std::string_view rest = pattern;
    bool negate = false;
    if (!rest.empty() && rest.front() == '~') {
        negate = true;
        rest.remove_prefix(1);
    }
    bool matched = false;
    while (!matched) {
        const std::size_t comma = rest.find(',');
        const std::string_view alternative = rest.substr(0, comma);
        matched =
            match_one(text.c_str(), alternative.data(), alternative.data() + alternative.size());
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return matched != negate;
}

// One plain test of a filter: the entity's group of the code holds the value.
bool passes_group(const Entity& entity, const Group& wanted) {
    if (wanted.code == 0 && entity.type().empty()) return false;
    // A missing group fails the test, except for the layer.
    const Group* actual = find_group(entity.data, wanted.code);
    // An entity without a layer group is on layer "0".
    if (!actual) return wanted.code == 8 && matches_value(wanted, Group{8, std::string("0")});
    return matches_value(wanted, *actual);
}

bool is_grouping(const Group& group, const char* word) {
    return group.code == -4 && platform::equal_case_blind(group.text(), word);
}

// Entries of the list are joined by "and", so the first failure decides and an empty filter passes
// every entity.
bool passes_filter(const Entity& entity, const GroupList& filter) {
    bool extended = false;
    for (std::size_t n = 0; n < filter.size(); ++n) {
        const Group& wanted = filter[n];
        if (wanted.code == -3) {
            extended = true;
            continue;
        }
        // After a -3 group the list describes extended data: application names (1001) are tested
        // as wildcards, and other groups there are ignored.
        if (extended) {
            if (wanted.code == 1001 && !has_application(entity, wanted.text())) return false;
            continue;
        }
        // An "<AND" ... "AND>" grouping asks what the plain list asks; an "<OR" ... "OR>"
        // grouping of plain tests asks that one of them holds.
        if (is_grouping(wanted, "<AND") || is_grouping(wanted, "AND>")) continue;
        if (is_grouping(wanted, "<OR")) {
            bool any = false;
            // This loop shares n with the outer one and stops on "OR>", which the outer increment
            // then steps over. It runs on after a hit to reach that end; a grouping with no tests
            // leaves any false and refuses the entity.
            for (++n; n < filter.size() && !is_grouping(filter[n], "OR>"); ++n) {
                any = any || passes_group(entity, filter[n]);
            }
            if (!any) return false;
            continue;
        }
        if (!passes_group(entity, wanted)) return false;
    }
    return true;
}

// Gives nothing for an unknown mode or too few points, but an empty list when the request is valid
// and no entity fits. Candidates are gathered by mode first, then filtered, and only then tested
// against the geometry.
std::optional<std::vector<EntityRef>> select_entities(const Drawing& drawing,
                                                      const Selection& selection, double tolerance,
                                                      const std::vector<EntityRef>& previous,
                                                      const std::vector<EntityRef>& implied) {
    const std::string& mode = selection.mode;
    static const std::vector<std::string> kModes = {"X", "W", "C", "WP", "CP",
                                                    "F", ".", "L", "P",  "I"};
    if (std::find(kModes.begin(), kModes.end(), mode) == kModes.end()) return std::nullopt;
    if (selection.points.size() < points_needed(mode)) return std::nullopt;
    std::vector<EntityRef> candidates;
    if (mode == "P" || mode == "I") {
        candidates = mode == "P" ? previous : implied;
    } else if (mode == "L") {
        if (drawing.last().id != 0) candidates.push_back(drawing.last());
    } else {
        // Sub-entities are skipped in this scan, so they are not selected in their own right.
        for (EntityRef at = drawing.next({}); at.id != 0; at = drawing.next(at)) {
            if (!is_sub_entity(drawing.entity(at)->type())) candidates.push_back(at);
        }
    }
    std::vector<EntityRef> out;
    // Starts at the tolerance and shrinks with each hit, so one variable serves as both the limit
    // and the best distance so far.
    double nearest = tolerance;
    for (EntityRef name : candidates) {
        const Entity* entity = drawing.entity(name);
        // The previous and implied lists come from the caller and may name entities that are
        // erased by now. Since the filter runs here, "." finds the nearest entity that passes it,
        // not the nearest of all.
        if (!entity || entity->erased || !passes_filter(*entity, selection.filter)) continue;
        if (mode == "X" || mode == "L" || mode == "P" || mode == "I") {
            out.push_back(name);
            continue;
        }
        const std::vector<Segment> outline = entity_outline(drawing, *entity);
        if (mode == ".") {
            for (const Segment& segment : outline) {
                const double distance = distance_to_segment(selection.points[0], segment);
                // assign replaces the earlier hit, so at most one entity remains. With <= a tie
                // goes to the later one: at tolerance 0.5, distances 0.3, 0.4 and 0.3 select the
                // third.
                if (distance <= nearest) {
                    nearest = distance;
                    out.assign(1, name);
                }
            }
        } else if (taken(mode, outline, selection.points)) {
            out.push_back(name);
        }
    }
    return out;
}

// Refuses a new set at the limit before anything changes, so a failed call uses up no name and
// leaves the previous selection alone.
std::optional<std::int32_t> SelectionSets::open(std::vector<EntityRef> entities) {
    if (sets_.size() >= max_open_) return std::nullopt;
    const std::int32_t name = next_name_++;
    // Copied before the move below empties the argument. As a separate copy it is not changed by a
    // later add, remove or release on the set.
    previous_ = entities;
    sets_[name] = std::move(entities);
    return name;
}

// Frees a place under the open limit; false means the set was not open, as on a second release.
bool SelectionSets::release(std::int32_t set) {
    return sets_.erase(set) != 0;
}

const std::vector<EntityRef>* SelectionSets::find(std::int32_t set) const {
    const auto found = sets_.find(set);
    return found == sets_.end() ? nullptr : &found->second;
}

// False means only that the set is not open. An entity that is already a member is not added
// twice, yet the call still succeeds.
bool SelectionSets::add(std::int32_t set, EntityRef entity) {
    const auto found = sets_.find(set);
    if (found == sets_.end()) return false;
    if (std::find(found->second.begin(), found->second.end(), entity) == found->second.end()) {
        found->second.push_back(entity);
    }
    return true;
}

// False covers both a set that is not open and an entity that is not in it; the remaining members
// keep their order.
bool SelectionSets::remove(std::int32_t set, EntityRef entity) {
    const auto found = sets_.find(set);
    if (found == sets_.end()) return false;
    const auto member = std::find(found->second.begin(), found->second.end(), entity);
    if (member == found->second.end()) return false;
    found->second.erase(member);
    return true;
}

}  // namespace quillhost::model
