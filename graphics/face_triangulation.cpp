// ZD_Triangulate_Face: reading the face list, projecting the face onto a coordinate plane and
// cutting its loops into the events of the sweep (graphics/face_sweep.h).
#include "graphics/face_triangulation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <new>
#include <utility>
#include <vector>

#include "graphics/face_sweep.h"

using namespace triangulation_detail;

namespace {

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

// Builds the sweep vertices and events of every loop that encloses something, sorted; false
// when the first loop encloses nothing. A point repeated next to itself is kept once: as part
// of a run that the sweep takes for a single vertex it would put the run's stack out of order.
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
    return sweep_events(events, triangles);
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
