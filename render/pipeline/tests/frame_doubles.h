// Test doubles of the frame's memory routines the core uses (rnd_alloc_if_room, qel_malloc,
// qel_free) over the C heap, with hooks that make the host's memory short or its heap refuse
// blocks, and a count of the blocks still out.
#pragma once

#include <cstddef>

namespace frame_doubles {

// The free memory the host reports to rnd_alloc_if_room: a request above it gets null, and each
// block it hands out lowers it by the block's size.
void set_reported_free(std::size_t bytes);
// qel_malloc hands out `blocks` more blocks and then answers null (the arena cannot grow).
void set_heap_blocks(std::size_t blocks);
// Back to plenty of memory and an unlimited heap.
void reset();
// Blocks handed out and not yet freed.
std::size_t blocks_out();

}  // namespace frame_doubles
