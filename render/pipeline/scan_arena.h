// The core's bump arena: lights, materials and the light table live in it until scan_end.
// Blocks of kArenaBlockBytes usable bytes come from the host heap (qel_malloc) and are handed
// out from their top end downwards; a request of more than a tenth of a block gets a block of
// its own in a second list. Single pieces are never freed; arena_release returns every block.
#pragma once

#include <cstddef>

namespace scan {

constexpr std::size_t kArenaBlockBytes = 20000;
constexpr std::size_t kArenaLargeRequest = kArenaBlockBytes / 10;

struct ArenaBlock;

struct Arena {
    ArenaBlock* blocks = nullptr;  // the small pieces' blocks, newest first
    ArenaBlock* large = nullptr;   // blocks of one large request each
    char* cursor = nullptr;        // the lowest byte handed out of the newest small block
    char* floor = nullptr;         // the first usable byte of the newest small block
};

// `size` bytes aligned for any of the core's records, or null when the host heap has no block.
void* arena_take(Arena& arena, std::size_t size);
void arena_release(Arena& arena);

}  // namespace scan
