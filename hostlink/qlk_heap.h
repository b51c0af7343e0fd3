// Where the link's memory comes from: items, strings, binary chunks and handler nodes are
// allocated through allocate() and released with std::free.
#pragma once

#include <cstddef>

namespace qlk {

void* allocate(std::size_t size);

// Test hook: the function allocate() calls (null restores std::malloc), so tests can make an
// allocation fail and see the link's messages and clean results.
using AllocateFunction = void* (*)(std::size_t size);
void set_allocate(AllocateFunction function);

}  // namespace qlk
