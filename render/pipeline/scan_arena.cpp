// The core's bump arena over host heap blocks.
#include "render/pipeline/scan_arena.h"

#include <cstdint>

#include "render/frame/rnd.h"

namespace scan {

// Serves small requests by moving a cursor down through the newest block and gives large ones a
// block each. Every block begins with a link to the one before it, which is how arena_release
// finds them all. Pieces stay valid until that release, after which the arena is empty and can be
// used again.
struct ArenaBlock {
    ArenaBlock* next;
};

namespace {

constexpr std::size_t kArenaAlign = alignof(std::max_align_t);
// The link is padded to a full alignment step so that the usable bytes after it start aligned; an
// 8-byte pointer with alignment 16 takes 16 bytes.
constexpr std::size_t kArenaHeader =
    (sizeof(ArenaBlock) + kArenaAlign - 1) / kArenaAlign * kArenaAlign;

std::size_t arena_round_up(std::size_t size) {
    return (size + kArenaAlign - 1) / kArenaAlign * kArenaAlign;
}

ArenaBlock* arena_new_block(ArenaBlock*& list, std::size_t usable) {
    auto* block = static_cast<ArenaBlock*>(qel_malloc(kArenaHeader + usable));
    if (!block) return nullptr;
    block->next = list;
    list = block;
    return block;
}

char* arena_usable(ArenaBlock* block) {
    return reinterpret_cast<char*>(block) + kArenaHeader;
}

void arena_free_list(ArenaBlock*& list) {
    while (list) {
        ArenaBlock* next = list->next;
        qel_free(list);
        list = next;
    }
}

}  // namespace

void* arena_take(Arena& arena, std::size_t size) {
    if (size > kArenaLargeRequest) {
        // Keeps the rounding and the added header from wrapping around to a small allocation.
        if (size > SIZE_MAX - kArenaHeader - kArenaAlign) return nullptr;
        ArenaBlock* block = arena_new_block(arena.large, arena_round_up(size));
        return block ? arena_usable(block) : nullptr;
    }
    // A request for 0 bytes still takes one aligned step, so it gets a piece of its own.
    const std::size_t rounded = arena_round_up(size == 0 ? 1 : size);
    // The rest of a block too short for this request is given up, but the block stays in the list
    // for the release.
    if (!arena.cursor || static_cast<std::size_t>(arena.cursor - arena.floor) < rounded) {
        ArenaBlock* block = arena_new_block(arena.blocks, kArenaBlockBytes);
        if (!block) return nullptr;
        arena.floor = arena_usable(block);
        // The top end, rounded down so that every piece stays aligned.
        arena.cursor = arena.floor + kArenaBlockBytes / kArenaAlign * kArenaAlign;
    }
    arena.cursor -= rounded;
    return arena.cursor;
}

void arena_release(Arena& arena) {
    arena_free_list(arena.blocks);
    arena_free_list(arena.large);
    arena.cursor = nullptr;
    arena.floor = nullptr;
}

}  // namespace scan
