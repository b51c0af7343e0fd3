// Arrays of objects in counted blocks (number.h): constructed in place, destroyed through the
// count the block records, so their owners keep only the element pointer.
#pragma once

#include <cstdint>
#include <new>

#include "sqldriver/runtime/raise.h"
#include "sqldriver/types/number.h"

// `count` default-constructed elements; null (after raising 40968) when the block cannot be had.
template <class T>
T* KuvNewCountedArray(std::int32_t count) {
    void* block = KuvAllocCountedBlock(count, static_cast<std::int32_t>(sizeof(T)));
    if (!block) {
        KuvRaise(kKuvErrInsufficientMemory);
        return nullptr;
    }
    T* elements = static_cast<T*>(block);
    for (std::int32_t i = 0; i < count; ++i) ::new (elements + i) T();
    return elements;
}

// Destroys every element and frees the block; null does nothing.
template <class T>
void KuvDeleteCountedArray(T* elements) {
    if (!elements) return;
    std::int32_t count = 0;
    std::int32_t size = 0;
    KuvGetCountedBlockInfo(elements, &count, &size);
    for (std::int32_t i = count; i-- > 0;) elements[i].~T();
    KuvFreeCountedBlock(elements);
}
