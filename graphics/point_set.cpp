// Point, vertex and segment sets.
#include "graphics/point_set.h"

#include <algorithm>
#include <new>

namespace {

// Points `array` at a new or borrowed array of `count` elements after freeing an owned one:
// borrowed when `copy` is 0 and a source is given; otherwise owned, copied from the source or
// zero when there is none.
template <class T>
void replace_array(T*& array, std::int32_t& owned, int count, const T* source, int copy) {
    if (owned != 0) delete[] array;
    array = nullptr;
    owned = 0;
    if (copy == 0 && source != nullptr) {
        array = const_cast<T*>(source);
        return;
    }
    const int elements = std::max(count, 0);
    if (elements == 0) return;
    array = new (std::nothrow) T[elements]();
    if (array == nullptr) return;
    owned = elements;
    if (source != nullptr) std::copy(source, source + elements, array);
}

// Grows an owned array to `count` elements, keeping the old ones and zeroing the new.
template <class T>
void grow_array(T*& array, std::int32_t& owned, int count) {
    T* grown = new (std::nothrow) T[count]();
    if (grown == nullptr) return;
    std::copy(array, array + std::min<int>(owned, count), grown);
    delete[] array;
    array = grown;
    owned = count;
}

}  // namespace

ZT_Point_Set::ZT_Point_Set(int count_, const ZT_Point3D* points_, int copy)
    : points(nullptr), count(std::max(count_, 0)), owned(0) {
    if (points_ != nullptr && copy == 0) {
        points = const_cast<ZT_Point3D*>(points_);
        return;
    }
    if (count == 0) return;
    points = new (std::nothrow) ZT_Point3D[count];
    if (points == nullptr) return;
    owned = count;
    if (points_ != nullptr) std::copy(points_, points_ + count, points);
}

ZT_Point_Set::~ZT_Point_Set() {
    if (owned != 0) delete[] points;
}

ZT_Vertex_Set::~ZT_Vertex_Set() {
    if (vertex_values_owned != 0) delete[] vertex_values;
    if (normals_owned != 0) delete[] normals;
    if (parameters_owned != 0) delete[] parameters;
}

void ZT_Vertex_Set::vertex_normals(const ZT_Vector3D* source, int copy) {
    replace_array(normals, normals_owned, count, source, copy);
}

void ZT_Vertex_Set::vertex_parameters(const ZT_Parameter* source, int copy) {
    replace_array(parameters, parameters_owned, count, source, copy);
}

void ZT_Vertex_Set::set_vertex_values(const ZT_Vertex_Value* source, int copy) {
    replace_array(vertex_values, vertex_values_owned, count, source, copy);
}

ZT_Segment_Set::~ZT_Segment_Set() {
    if (segment_values_owned != 0) delete[] segment_values;
    if (segment_normals_owned != 0) delete[] segment_normals;
    if (connectivity_owned != 0) delete[] connectivity_list;
}

void ZT_Segment_Set::connectivity(int count_, const int* list, int copy) {
    // No list means owned zeros even without `copy`.
    replace_array(connectivity_list, connectivity_owned, count_, list, list == nullptr ? 1 : copy);
    connectivity_count = connectivity_list != nullptr ? std::max(count_, 0) : 0;
}

void ZT_Segment_Set::set_segment_values(int count_, const ZT_Vertex_Value* source, int copy) {
    if (count_ > segment_capacity) {
        if (segment_normals_owned != 0) grow_array(segment_normals, segment_normals_owned, count_);
        segment_capacity = count_;
    }
    replace_array(segment_values, segment_values_owned, count_, source, copy);
}

void ZT_Segment_Set::set_segment_normals(int count_, const ZT_Vector3D* source, int copy) {
    if (count_ > segment_capacity) {
        if (segment_values_owned != 0) grow_array(segment_values, segment_values_owned, count_);
        segment_capacity = count_;
    }
    replace_array(segment_normals, segment_normals_owned, count_, source, copy);
}
