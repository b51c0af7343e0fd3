// The driver's own heap: every allocation of the database driver comes from here.
//
// Blocks live in chunks of 61,440 bytes taken from the system and are found by a next-fit search
// from the last block handed out (after a free, from the newest chunk); a request too large for a
// chunk gets pages of its own. Each chunk keeps an index of where its free blocks begin and of a
// bound on their sizes, so the search visits only free blocks that may fit. Every block has a
// header in front of it and comes back zero-filled and 8-byte aligned. Chunks go back to the
// system as soon as they are wholly free.
//
// Each operation but KuvMemTag, KuvMemCheck and KuvMemBlockCount holds the program lock around
// its work and raises only after leaving it:
//   40968 "insufficient memory"      no block can be had (the raise returns when no handler
//                                    frame is open; the operation then returns null)
//   45089 "memory access violation"  a block header whose links do not agree with its
//                                    neighbours', or (Debug builds) a block freed twice
#pragma once

#include <cstddef>
#include <cstdint>

// Chunk size in bytes and the size of a block header (three pointers, size, mark, state).
inline constexpr std::uint32_t kKuvMemChunkSize = 61440;
inline constexpr std::uint32_t kKuvHeapHeaderSize = 32;
// Largest request served from a chunk: a chunk holds one block of this size when empty.
inline constexpr std::uint32_t kKuvHeapLargestChunkBlock = kKuvMemChunkSize - kKuvHeapHeaderSize;

// Zero-filled storage of at least `size` bytes; a size of 0 gives a distinct block of size 0.
void* KuvMemAlloc(std::uint32_t size);

// Storage for count x size bytes (40968 when the product does not fit in 32 bits).
void* KuvMemCalloc(std::uint32_t count, std::uint32_t size);

// Returns a block of this heap; null is ignored, so is anything whose header is neither an
// allocated chunk block nor an own-pages block (a block already free raises 45089 in Debug).
void KuvMemFree(void* block);

// A new block of `size` bytes holding the first min(old, new) bytes and the tag of `block`,
// which is freed. On failure returns null (or raises) and `block` stays valid.
void* KuvMemRealloc(void* block, std::uint32_t size);

// Gives every chunk and own-pages block back to the system, live or not.
void KuvMemReleaseAll();

// Labels an allocated block in the memory log; the heap does not own `tag`.
void KuvMemTag(void* block, const char* tag);

// 1 when every header in both block lists has a valid state and agrees with its neighbours, and
// each chunk's index marks exactly its free blocks with bounds no smaller than their sizes.
int KuvMemCheck();

// Blocks handed out and not yet freed.
std::int32_t KuvMemBlockCount();

// 61,440.
std::uint32_t KuvMemChunkSize();

// The memory-log file that KuvMemReport appends to; null or "" turns the log off. The start-up
// sets it from key "Memlog" of section "KUV".
void KuvMemSetLogFile(const char* path);

// Appends a dump of both block lists under `heading` to the memory-log file, when one is set
// and can be opened. Layout (addresses in hexadecimal, at least 8 digits):
//   <heading>
//   -------------------------------------------------------  (55 dashes)
//   <address> <tag>                          one line per own-pages block, newest first
//   (blank line)
//   Extra blocks: size <bytes> total blocks <allocated count>
//   <address> | <size> | <8 bytes hex> | <8 bytes as text> | <tag>   per allocated chunk block
//   (blank line)
//   Local block: pages <chunks> freeblk <free> allocatedblk <allocated>
//                freed <free bytes> allocated <allocated bytes>
void KuvMemReport(const char* heading);

// Where the heap takes its pages from and gives them back to (zero-filled storage; the
// default is the C library's calloc and free).
struct KuvHeapPages {
    void* (*allocate)(std::size_t bytes);  // null when no pages can be had
    void (*release)(void* pages);
};

// Test hook: installs `pages` (null restores the default), so that a test can refuse pages and
// reach the heap's exhaustion paths.
void KuvSetHeapPages(const KuvHeapPages* pages);
