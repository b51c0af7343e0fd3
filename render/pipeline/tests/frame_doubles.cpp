// The frame's memory routines over the C heap, for tests that run the core alone.
#include "render/pipeline/tests/frame_doubles.h"

#include <cstdint>
#include <cstdlib>

#include "render/frame/rnd.h"

namespace frame_doubles {

namespace {

// Three process-wide counters steer the allocators: rnd_alloc_if_room checks and lowers the
// reported room around a call to qel_malloc, which spends the block allowance; SIZE_MAX means no
// limit for either.
std::size_t reported_free = SIZE_MAX;
std::size_t heap_blocks = SIZE_MAX;
std::size_t outstanding = 0;

}  // namespace

void set_reported_free(std::size_t bytes) {
    reported_free = bytes;
}
void set_heap_blocks(std::size_t blocks) {
    heap_blocks = blocks;
}
void reset() {
    reported_free = SIZE_MAX;
    heap_blocks = SIZE_MAX;
}
std::size_t blocks_out() {
    return outstanding;
}

}  // namespace frame_doubles

void* qel_malloc(std::size_t size) {
    using namespace frame_doubles;
    if (heap_blocks == 0) return nullptr;
    if (heap_blocks != SIZE_MAX) --heap_blocks;
    // A zero-byte malloc may return null, which would read as a refusal.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block) ++outstanding;
    return block;
}

void* rnd_alloc_if_room(std::size_t size) {
    using namespace frame_doubles;
    if (size > reported_free) return nullptr;
    void* block = qel_malloc(size);
    // After the check above, 100 reported less a block of 60 leaves 40, so another 60 gets null.
    if (block && reported_free != SIZE_MAX) reported_free -= size;
    return block;
}

void qel_free(void* block) {
    if (!block) return;
    --frame_doubles::outstanding;
    std::free(block);
}
