// The sweep behind ZD_Triangulate_Face (graphics/face_triangulation.h), over the events that
// graphics/face_triangulation.cpp makes of the face's loops.
//
// An event is a maximal run of consecutive loop vertices at one height v: a local minimum
// (type 3: a region starts, or splits one), a local maximum (type 0: a region ends, or two
// merge) or a regular vertex (types 1, 2: a boundary moves on).
#pragma once

#include <array>
#include <vector>

namespace triangulation_detail {

// A loop entry projected onto the sweep plane; v is the sweep direction.
struct SweepVertex {
    double u, v;  // projected coordinates, exactly the floats of the point
    int index;    // index into the caller's points
};

using VertexList = std::vector<const SweepVertex*>;  // bottom first, top last

inline bool coincident(const SweepVertex* a, const SweepVertex* b) {
    return a->u == b->u && a->v == b->v;
}

// Twice the signed area of triangle (a, b, c): positive when it turns counter-clockwise.
inline double signed_area(const SweepVertex& a, const SweepVertex& b, const SweepVertex& c) {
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

using Triangle = std::array<int, 3>;  // point indices

// Runs the sweep over `events`, sorted by v of their start and then by type, and puts the
// triangles into `triangles` in sweep order, all wound alike: counter-clockwise when the first
// event was turned round. A triangle of zero area is dropped. False when the loops do not make a
// simple face: an event that no region takes, a region left open, or a triangle of the other
// winding. Throws std::bad_alloc when memory runs out.
bool sweep_events(std::vector<Event>& events, std::vector<Triangle>& triangles);

}  // namespace triangulation_detail
