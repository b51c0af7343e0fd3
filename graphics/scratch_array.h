// A working array of a drawing routine: on the stack up to a fixed size, on the library's heap
// (ZD_Allocate) beyond it, so common primitives allocate nothing and large ones are still drawn
// whole. The elements are left uninitialised; they must be trivial types.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <type_traits>

#include "graphics/counted.h"

template <class T, int LocalCount>
class ZT_Scratch_Array {
    static_assert(std::is_trivial_v<T>);

  public:
    // Room for `count` elements; data() is null when count is negative or the heap block cannot
    // be had.
    explicit ZT_Scratch_Array(long long count) {
        if (count <= LocalCount) {
            if (count >= 0) data_ = local_;
            return;
        }
        if (static_cast<unsigned long long>(count) > SIZE_MAX / sizeof(T)) return;
        data_ = static_cast<T*>(ZD_Allocate(static_cast<std::size_t>(count) * sizeof(T)));
        heap_ = data_;
    }
    ZT_Scratch_Array(const ZT_Scratch_Array&) = delete;
    ZT_Scratch_Array& operator=(const ZT_Scratch_Array&) = delete;
    ~ZT_Scratch_Array() { std::free(heap_); }

    T* data() const { return data_; }
    T& operator[](long long i) const { return data_[i]; }

  private:
    T local_[LocalCount];
    T* data_ = nullptr;
    T* heap_ = nullptr;
};
