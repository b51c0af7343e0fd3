// The rendering frame's memory routines that the scan-line core uses. They belong to the frame
// (the host's heap, reached through its function table); the core only declares them here.
#pragma once

#include <cstddef>

// A block of `size` bytes of the host heap, only when the host reports at least that much free
// memory; else null, silently.
void* rnd_alloc_if_room(std::size_t size);
// A block of `size` bytes of the host heap, or null.
void* qel_malloc(std::size_t size);
// Returns a block of either routine to the host heap.
void qel_free(void* block);
