// ZD_Triangulate_Face: reading the face list, projecting the face, cutting its loops into
// events, and the upward sweep over them.
//
// The sweep works on events: maximal runs of consecutive loop vertices at one height v. Each is
// a local minimum (type 3: a region starts, or splits one), a local maximum (type 0: a region
// ends, or two merge) or a regular vertex (types 1, 2: a boundary moves on). A region is a
// monotone piece between a left and a right boundary, open upward; its two stacks hold the
// vertices of each side still waiting for triangles. One stack always holds a single vertex,
// the bottom of the other side's chain (duplicated there), as in the classic triangulation of
// a monotone polygon.
//
// Every triangle is checked as it is made: one of zero area is dropped; one of the other
// winding means that the loops are not a simple face, and the sweep gives up.
#include "graphics/face_triangulation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <list>
#include <new>
#include <utility>
#include <vector>

namespace {

// A loop entry projected onto the sweep plane; v is the sweep direction.
struct SweepVertex {
    double u, v;  // projected coordinates, exactly the floats of the point
    int index;    // index into the caller's points
};

using VertexList = std::vector<const SweepVertex*>;  // bottom first, top last

bool coincident(const SweepVertex* a, const SweepVertex* b) {
    return a->u == b->u && a->v == b->v;
}

// Twice the signed area of triangle (a, b, c): positive when it turns counter-clockwise.
double signed_area(const SweepVertex& a, const SweepVertex& b, const SweepVertex& c) {
    return (b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u);
}

struct Event {
    const SweepVertex* start;     // S: first vertex of the run
    const SweepVertex* end;       // E: last vertex of the run
    const SweepVertex* previous;  // P: the loop vertex before S
    const SweepVertex* next;      // N: the loop vertex after E
    VertexList run;               // S at the bottom, E on top
    int type;                     // 2 when P is above S, plus 1 when N is above E
    bool reversed;                // the event was turned round to run from left to right

    bool is_run() const { return start->u != end->u; }
};

struct Region {
    VertexList left, right;           // waiting vertices of each side, newest on top
    const SweepVertex* left_target;   // next vertex of the left boundary, null: ended
    const SweepVertex* right_target;  // next vertex of the right boundary, null: ended
};

// ---- Face list and projection ----------------------------------------------------------------

struct Loop {
    const int* indices;
    int count;
};

// Splits the face list into loops; false when a count runs past the end or an index is
// negative.
bool read_loops(const int* list, const int* end, std::vector<Loop>& loops) {
    while (list < end) {
        const std::int64_t count = std::llabs(static_cast<std::int64_t>(*list++));
        if (count > end - list) return false;
        const Loop loop{list, static_cast<int>(count)};
        if (std::any_of(loop.indices, loop.indices + loop.count, [](int i) { return i < 0; }))
            return false;
        loops.push_back(loop);
        list += count;
    }
    return true;
}

enum class Axis { x, y, z };

Axis dropped_axis(const ZT_Point3D* points, const ZT_Vector3D* normal, const Loop& first) {
    if (normal != nullptr && (normal->x != 0 || normal->y != 0 || normal->z != 0)) {
        const float nx = std::abs(normal->x), ny = std::abs(normal->y), nz = std::abs(normal->z);
        if (ny >= nx) return nz > ny ? Axis::z : Axis::y;
        return nz > nx ? Axis::z : Axis::x;
    }
    ZT_Point3D low = points[first.indices[0]], high = low;
    for (int i = 1; i < first.count; ++i) {
        const ZT_Point3D& p = points[first.indices[i]];
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    const float dx = high.x - low.x, dy = high.y - low.y, dz = high.z - low.z;
    if (dy > dx) return dx <= dz ? Axis::x : Axis::z;
    return dy <= dz ? Axis::y : Axis::z;
}

SweepVertex project(const ZT_Point3D& p, Axis dropped, int index) {
    switch (dropped) {
        case Axis::x:
            return {p.y, p.z, index};
        case Axis::y:
            return {p.z, p.x, index};
        case Axis::z:
            break;
    }
    return {p.x, p.y, index};
}

// True when every vertex of the loop lies on one line: the loop encloses nothing.
bool collinear(const SweepVertex* vertices, int count) {
    const SweepVertex* first = vertices;
    const SweepVertex* other = nullptr;
    for (int i = 1; i < count; ++i) {
        if (other == nullptr) {
            if (!coincident(first, &vertices[i])) other = &vertices[i];
        } else if (signed_area(*first, *other, vertices[i]) != 0) {
            return false;
        }
    }
    return true;
}

// ---- Events ----------------------------------------------------------------------------------

// Turns a run round when needed so that it goes from left to right, a regular vertex has P
// below and N above, and at a local minimum or maximum P is the left neighbour.
void normalize(Event& event) {
    const SweepVertex &s = *event.start, &e = *event.end, &p = *event.previous, &n = *event.next;
    bool turn_round;
    if (s.u == e.u) {
        const double x = (p.v - s.v) * (n.u - e.u) - (n.v - e.v) * (p.u - s.u);
        switch (event.type) {
            case 0:
                turn_round = x > 0;
                break;
            case 3:
                turn_round = x < 0;
                break;
            default:
                turn_round = p.v > n.v;
                break;
        }
    } else {
        turn_round = s.u > e.u;
    }
    if (!turn_round) return;
    std::swap(event.start, event.end);
    std::swap(event.previous, event.next);
    std::reverse(event.run.begin(), event.run.end());
    event.reversed = true;
}

// Appends the events of one loop of `count` vertices.
void add_loop_events(const SweepVertex* vertices, int count, std::vector<Event>& events) {
    std::vector<Event> loop;
    for (int i = 0; i < count;) {
        Event event{};
        const double v = vertices[i].v;
        for (; i < count && vertices[i].v == v; ++i) event.run.push_back(&vertices[i]);
        loop.push_back(std::move(event));
    }
    // A run that wraps round the loop's start.
    if (loop.size() > 1 && loop.front().run[0]->v == loop.back().run[0]->v) {
        loop.back().run.insert(loop.back().run.end(), loop.front().run.begin(),
                               loop.front().run.end());
        loop.front().run = std::move(loop.back().run);
        loop.pop_back();
    }
    const std::size_t size = loop.size();
    for (std::size_t i = 0; i < size; ++i) {
        Event& event = loop[i];
        event.start = event.run.front();
        event.end = event.run.back();
        event.previous = loop[(i + size - 1) % size].run.back();
        event.next = loop[(i + 1) % size].run.front();
        event.type =
            (event.previous->v > event.start->v ? 2 : 0) + (event.next->v > event.end->v ? 1 : 0);
    }
    for (Event& event : loop) normalize(event);  // only once all are linked: it reverses runs
    std::move(loop.begin(), loop.end(), std::back_inserter(events));
}

// ---- Sweep -----------------------------------------------------------------------------------

using Triangle = std::array<int, 3>;

class FaceSweep {
  public:
    // Runs over `events`, sorted; false when the loops do not make a simple face.
    bool run(std::vector<Event>& events);

    std::vector<Triangle> take_triangles() { return std::move(triangles_); }

  private:
    using RegionIt = std::list<Region>::iterator;

    // Where an add on one side leaves the sweep: the region to go on with (end() when none)
    // and whether the region added to was closed and taken out.
    struct AddResult {
        RegionIt go_on;
        bool closed;
    };

    void emit(const SweepVertex* a, const SweepVertex* b, const SweepVertex* c);
    // (x, a, b) with the winding flag, (x, b, a) without.
    void emit_wound(const SweepVertex* x, const SweepVertex* a, const SweepVertex* b) {
        if (counter_clockwise_)
            emit(x, a, b);
        else
            emit(x, b, a);
    }

    AddResult add_to_left_side(RegionIt region, const SweepVertex* x);
    AddResult add_to_right_side(RegionIt region, const SweepVertex* x);
    void fan_from_vertex(VertexList& list, const SweepVertex* x);

    void start_or_split(Event& event);
    void split(RegionIt region, Region& fresh, const Event& event);
    void regular(Event& event);
    void end_or_merge(Event& event);
    void end(RegionIt region, Event& event);
    void merge(RegionIt region, const Event& event);

    // The region to go on with after an add, or failure when there is none.
    RegionIt survivor(const AddResult& result) {
        if (result.go_on == active_.end()) failed_ = true;
        return result.go_on;
    }

    std::list<Region> active_;  // ordered from left to right
    std::vector<Triangle> triangles_;
    bool counter_clockwise_ = false;  // the winding of every triangle
    bool failed_ = false;
};

void FaceSweep::emit(const SweepVertex* a, const SweepVertex* b, const SweepVertex* c) {
    const double area = signed_area(*a, *b, *c);
    if (area == 0) return;
    if ((area > 0) != counter_clockwise_) failed_ = true;
    triangles_.push_back({a->index, b->index, c->index});
}

FaceSweep::AddResult FaceSweep::add_to_left_side(RegionIt region, const SweepVertex* x) {
    VertexList& left = region->left;
    VertexList& right = region->right;
    while (left.size() >= 2) {
        const SweepVertex* s = left.back();
        const SweepVertex* r = left[left.size() - 2];
        if (r->v == s->v) {
            if (r->u < s->u) break;
            if (r->u == s->u) {
                left.pop_back();
                continue;
            }
        } else if (!((x->u - s->u) * (s->v - r->v) > (x->v - s->v) * (s->u - r->u))) {
            break;
        }
        emit_wound(x, s, r);
        left.pop_back();
    }
    if (right.size() >= 2) {
        for (std::size_t i = right.size() - 1; i > 0; --i) {
            if (!coincident(right[i], right[i - 1])) emit_wound(x, right[i - 1], right[i]);
        }
        right.erase(right.begin(), right.end() - 1);
        left.back() = right.back();
    }
    if (region->right_target != nullptr) return {region, false};
    return {active_.erase(region), true};
}

FaceSweep::AddResult FaceSweep::add_to_right_side(RegionIt region, const SweepVertex* x) {
    VertexList& left = region->left;
    VertexList& right = region->right;
    while (right.size() >= 2) {
        const SweepVertex* s = right.back();
        const SweepVertex* r = right[right.size() - 2];
        if (r->v == s->v) {
            if (r->u > s->u) break;
            if (r->u == s->u) {
                right.pop_back();
                continue;
            }
        } else if ((s->v - r->v) * (x->u - s->u) >= (x->v - s->v) * (s->u - r->u)) {
            break;
        }
        emit_wound(x, r, s);
        right.pop_back();
    }
    if (left.size() >= 2) {
        for (std::size_t i = left.size() - 1; i > 0; --i) {
            if (!coincident(left[i], left[i - 1])) emit_wound(x, left[i], left[i - 1]);
        }
        left.erase(left.begin(), left.end() - 1);
        right.back() = left.back();
    }
    if (region->left_target != nullptr) return {region, false};
    if (region == active_.begin()) return {active_.erase(region), true};
    const RegionIt previous = std::prev(region);
    active_.erase(region);
    return {previous, true};
}

void FaceSweep::fan_from_vertex(VertexList& list, const SweepVertex* x) {
    for (std::size_t i = list.size() - 1; i > 0; --i) {
        if (!coincident(list[i], list[i - 1])) emit_wound(x, list[i], list[i - 1]);
    }
    list.erase(list.begin() + 1, list.end());
}

bool FaceSweep::run(std::vector<Event>& sorted) {
    counter_clockwise_ = sorted.front().reversed;
    for (Event& event : sorted) {
        switch (event.type) {
            case 3:
                start_or_split(event);
                break;
            case 0:
                end_or_merge(event);
                break;
            default:
                regular(event);
                break;
        }
        if (failed_) return false;
    }
    return active_.empty();
}

// A local minimum: a new region left of a region's left boundary, or inside a region, which it
// splits, or right of every region.
void FaceSweep::start_or_split(Event& event) {
    const SweepVertex &s = *event.start, &e = *event.end, &n = *event.next;
    Region fresh{{event.start}, std::move(event.run), event.previous, event.next};
    for (RegionIt region = active_.begin(); region != active_.end(); ++region) {
        if (const SweepVertex* d = region->left_target) {
            const SweepVertex& f = *region->left.back();
            const bool left_of_boundary =
                e.v != f.v   ? (d->u - f.u) * (e.v - f.v) > (d->v - f.v) * (e.u - f.u)
                : f.u != e.u ? f.u > e.u
                             : (d->u - f.u) * (n.v - e.v) > (d->v - f.v) * (n.u - e.u);
            if (left_of_boundary) {
                active_.insert(region, std::move(fresh));
                return;
            }
        }
        if (const SweepVertex* q = region->right_target) {
            const SweepVertex& c = *region->right.back();
            const bool inside =
                (s.v != c.v && (q->u - c.u) * (s.v - c.v) > (q->v - c.v) * (s.u - c.u)) ||
                (c.u == s.u && !((q->v - c.v) * (n.u - e.u) >= (n.v - e.v) * (q->u - c.u))) ||
                (s.v == c.v && c.u > s.u);
            if (inside) {
                split(region, fresh, event);
                return;
            }
        }
    }
    active_.push_back(std::move(fresh));
}

void FaceSweep::split(RegionIt region, Region& fresh, const Event& event) {
    const SweepVertex *s = event.start, *e = event.end;
    if (region->left_target == nullptr) {
        // The region waits to merge with its left neighbour: the split closes the merge.
        if (region == active_.begin()) {
            failed_ = true;
            return;
        }
        const RegionIt neighbour = std::prev(region);
        fan_from_vertex(fresh.right, region->left.back());
        const RegionIt kept = survivor(add_to_left_side(region, e));
        if (failed_) return;
        kept->left.push_back(e);
        kept->left_target = event.next;
        const RegionIt other = survivor(add_to_right_side(neighbour, s));
        if (failed_) return;
        other->right.push_back(s);
        other->right_target = event.previous;
        return;
    }
    const SweepVertex* old_right_top = region->right.back();
    const SweepVertex* old_left_top = region->left.back();
    if (region->right.size() >= 2) {
        add_to_right_side(region, e);
        if (event.is_run()) {
            fan_from_vertex(fresh.right, region->right.back());
            add_to_right_side(region, s);
        }
        fresh.right.back() = old_right_top;
        fresh.left.back() = old_right_top;
    } else if (region->left.size() >= 2) {
        add_to_left_side(region, s);
        if (event.is_run()) {
            fan_from_vertex(fresh.right, region->left.back());
            add_to_left_side(region, e);
        }
        std::swap(fresh.right, region->right);
        std::swap(fresh.left, region->left);
        region->left.back() = old_left_top;
        region->right.back() = old_left_top;
    } else {
        if (event.is_run()) fan_from_vertex(fresh.right, region->left.back());
        fresh.left.back() = region->right.back();
        fresh.right.back() = region->right.back();
        region->right.back() = region->left.back();
    }
    fresh.left.push_back(e);
    region->right.push_back(s);
    fresh.left_target = event.next;
    fresh.right_target = region->right_target;
    region->right_target = event.previous;
    active_.insert(std::next(region), std::move(fresh));
}

// A regular vertex or run: the boundary that reaches it moves on past it.
void FaceSweep::regular(Event& event) {
    const SweepVertex *s = event.start, *e = event.end;
    VertexList& run = event.run;
    for (RegionIt region = active_.begin(); region != active_.end(); ++region) {
        if (region->left_target == s) {
            RegionIt on = survivor(add_to_left_side(region, s));
            if (failed_) return;
            if (event.is_run()) {
                fan_from_vertex(run, on->left.back());
                on = survivor(add_to_left_side(on, e));
                if (failed_) return;
            }
            on->left.push_back(e);
            on->left_target = event.next;
            return;
        }
        if (region->left_target == e) {
            const RegionIt on = survivor(add_to_left_side(region, e));
            if (failed_) return;
            on->left.insert(on->left.end(), run.rbegin(), run.rend());
            on->left_target = event.previous;
            return;
        }
        if (region->right_target == s) {
            const RegionIt on = survivor(add_to_right_side(region, s));
            if (failed_) return;
            on->right.insert(on->right.end(), run.begin(), run.end());
            on->right_target = event.next;
            return;
        }
        if (region->right_target == e) {
            RegionIt on = survivor(add_to_right_side(region, e));
            if (failed_) return;
            if (event.is_run()) {
                fan_from_vertex(run, on->right.back());
                on = survivor(add_to_right_side(on, s));
                if (failed_) return;
            }
            on->right.push_back(s);
            on->right_target = event.previous;
            return;
        }
    }
    failed_ = true;
}

// A local maximum: the end of the region whose left boundary reaches it, or the merge of the
// region whose right boundary reaches it with its right neighbour.
void FaceSweep::end_or_merge(Event& event) {
    for (RegionIt region = active_.begin(); region != active_.end(); ++region) {
        if (region->left_target == event.start) return end(region, event);
        if (region->right_target == event.start) return merge(region, event);
    }
    failed_ = true;
}

void FaceSweep::end(RegionIt region, Event& event) {
    // Close regions waiting to merge on the way to the one whose right boundary reaches E.
    while (region->right_target != event.end) {
        const AddResult added = add_to_left_side(region, event.start);
        if (!added.closed) break;
        region = survivor(added);
        if (failed_) return;
    }
    const SweepVertex* x = event.end;
    if (event.is_run()) {
        if (region->right.size() >= 2) {
            fan_from_vertex(event.run, region->right.back());
            x = event.start;
        } else {
            fan_from_vertex(event.run, region->left.back());
        }
    }
    if (add_to_right_side(region, x).closed) return;
    if (!add_to_left_side(region, event.start).closed) active_.erase(region);
}

void FaceSweep::merge(RegionIt region, const Event& event) {
    const RegionIt left = survivor(add_to_right_side(region, event.start));
    if (failed_) return;
    left->right.push_back(event.start);
    left->right_target = nullptr;
    const RegionIt neighbour = std::next(left);
    if (neighbour == active_.end()) return;
    const RegionIt right = survivor(add_to_left_side(neighbour, event.end));
    if (failed_) return;
    right->left.insert(right->left.end(), event.run.rbegin(), event.run.rend());
    right->left_target = nullptr;
}

// Builds the sweep vertices and events of every loop that encloses something; false when the
// first loop encloses nothing. A point repeated next to itself is kept once: as part of a run
// that the sweep takes for a single vertex it would put the run's stack out of order.
bool make_events(const ZT_Point3D* points, const ZT_Vector3D* normal,
                 const std::vector<Loop>& loops, std::vector<SweepVertex>& vertices,
                 std::vector<Event>& events) {
    const Axis dropped = dropped_axis(points, normal, loops.front());
    std::size_t total = 0;
    for (const Loop& loop : loops) total += static_cast<std::size_t>(loop.count);
    vertices.reserve(total);  // events point into it
    for (const Loop& loop : loops) {
        const std::size_t first = vertices.size();
        for (int i = 0; i < loop.count; ++i) {
            const SweepVertex vertex = project(points[loop.indices[i]], dropped, loop.indices[i]);
            if (vertices.size() == first || !coincident(&vertices.back(), &vertex))
                vertices.push_back(vertex);
        }
        while (vertices.size() - first > 1 && coincident(&vertices.back(), &vertices[first]))
            vertices.pop_back();
        const int count = static_cast<int>(vertices.size() - first);
        const SweepVertex* loop_vertices = vertices.data() + first;
        if (collinear(loop_vertices, count)) {
            if (&loop == &loops.front()) return false;
            continue;
        }
        add_loop_events(loop_vertices, count, events);
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        if (a.start->v != b.start->v) return a.start->v < b.start->v;
        return a.type < b.type;
    });
    return true;
}

// Cuts a face that is more than one triangle into `triangles`; false when it cannot.
bool cut_face(const ZT_Point3D* points, const ZT_Vector3D* normal, const int* list, const int* end,
              std::vector<Triangle>& triangles) {
    std::vector<Loop> loops;
    if (!read_loops(list, end, loops)) return false;
    std::vector<SweepVertex> vertices;
    std::vector<Event> events;
    if (!make_events(points, normal, loops, vertices, events)) return true;  // no area
    FaceSweep sweep;
    if (!sweep.run(events)) return false;
    triangles = sweep.take_triangles();
    return true;
}

}  // namespace

int ZD_Triangulate_Face(const ZT_Point3D* points, const ZT_Vector3D* normal, const int* face_list,
                        const int* face_list_end, ZT_Triangle_Function emit, void* user_data) {
    constexpr int kDone = -1, kFailed = 0;
    if (face_list_end - face_list < 1 || std::llabs(face_list[0]) <= 2) return kDone;
    if (face_list_end - face_list == 4 && std::llabs(face_list[0]) == 3) {
        if (std::any_of(face_list + 1, face_list_end, [](int i) { return i < 0; })) return kFailed;
        emit(user_data, 0, face_list[1], face_list[2], face_list[3]);
        return kDone;
    }
    std::vector<Triangle> triangles;
    try {
        if (!cut_face(points, normal, face_list, face_list_end, triangles)) return kFailed;
    } catch (const std::bad_alloc&) {
        return kFailed;
    }
    for (const Triangle& t : triangles) emit(user_data, 0, t[0], t[1], t[2]);
    return kDone;
}
