// Point sets: the geometry primitives hand to the drawing routines. A set either borrows the
// caller's arrays (own-count 0; the caller's arrays must outlive the set) or owns its copies
// (own-count = the element count), which its destructor frees. Vertex sets add per-vertex
// arrays; segment sets add per-segment arrays and a connectivity list. Replacing an array frees
// the old one when it was owned. An array that cannot be allocated is left null, not owned. A
// copy asked for without a source array gives zeros.
#pragma once

#include <cstdint>

#include "graphics/counted.h"
#include "graphics/geometry.h"

// A per-vertex or per-segment value of 12 bytes; nothing in the library reads these values.
struct ZT_Vertex_Value {
    float values[3];
};

class ZT_Point_Set : public ZT_Object {
  public:
    // With points and `copy` 0 the set borrows them; with `copy` non-zero it copies them; with
    // no points it allocates `count` unset points.
    ZT_Point_Set(int count, const ZT_Point3D* points, int copy);
    ZT_Point_Set(const ZT_Point_Set&) = delete;
    ZT_Point_Set& operator=(const ZT_Point_Set&) = delete;
    ~ZT_Point_Set() override;

    ZT_Point3D* points;
    std::int32_t count;
    std::int32_t owned;  // the number of points allocated here, 0 when borrowed
};

// One open polyline through the points (the argument of the polyline entries).
class ZT_Polyline : public ZT_Point_Set {
  public:
    using ZT_Point_Set::ZT_Point_Set;
};

// A triangle strip: triangle k is points k, k + 1, k + 2 (the argument of the polytriangle
// entries).
class ZT_Polytriangle : public ZT_Point_Set {
  public:
    using ZT_Point_Set::ZT_Point_Set;
};

class ZT_Vertex_Set : public ZT_Point_Set {
  public:
    using ZT_Point_Set::ZT_Point_Set;
    ~ZT_Vertex_Set() override;

    // Borrow (copy 0), or copy `count` elements from the given array, which must hold them.
    void vertex_normals(const ZT_Vector3D* normals, int copy);
    void vertex_parameters(const ZT_Parameter* parameters, int copy);
    void set_vertex_values(const ZT_Vertex_Value* values, int copy);

    ZT_Vertex_Value* vertex_values = nullptr;
    ZT_Vector3D* normals = nullptr;
    ZT_Parameter* parameters = nullptr;
    std::int32_t vertex_values_owned = 0;
    std::int32_t normals_owned = 0;
    std::int32_t parameters_owned = 0;
};

class ZT_Segment_Set : public ZT_Vertex_Set {
  public:
    using ZT_Vertex_Set::ZT_Vertex_Set;
    ~ZT_Segment_Set() override;

    // With `copy` non-zero or no list the set owns `count` ints, copied from the list or zero;
    // otherwise it borrows the list.
    void connectivity(int count, const int* list, int copy);
    // Per-segment arrays of `count` elements: borrowed (copy 0 and an array given), else owned,
    // copied or zero. When count exceeds the capacity and the other per-segment array is owned,
    // that one first grows to count (old elements kept, new ones zero); the capacity is the
    // largest count given.
    void set_segment_values(int count, const ZT_Vertex_Value* values, int copy);
    void set_segment_normals(int count, const ZT_Vector3D* normals, int copy);

    ZT_Vertex_Value* segment_values = nullptr;
    ZT_Vector3D* segment_normals = nullptr;
    std::int32_t* connectivity_list = nullptr;
    std::int32_t connectivity_count = 0;
    std::int32_t connectivity_owned = 0;
    std::int32_t segment_capacity = 0;
    std::int32_t segment_values_owned = 0;
    std::int32_t segment_normals_owned = 0;
};
