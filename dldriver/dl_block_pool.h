// The drawable block pool: every drawable and region node of every display list lives in a
// block of one process-wide pool, which keeps, per block size, pages of equal-sized blocks and
// gives a page back to the heap as soon as its last block is freed.
//
// Sizes are counted in steps of 4 bytes; a request of b bytes takes step (b + 3) / 4, rounded
// up to an even step so that every block stays aligned for the pointers objects hold. A page is
// its header followed by its blocks back to back: 32 blocks up to step 18, 16 up to step 37,
// 8 beyond. A free block holds its page's next free block first and, right after it, its 16-bit
// distance from the start of its page; the object that takes the block keeps that distance in a
// field of its own and hands it back when it frees the block.
//
// Single-threaded: every request of the host arrives on one thread; the pool has no lock.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kDL_Pool_Steps = 75;  // steps 0 to 74
inline constexpr int kDL_Pool_Step_Bytes = 4;

struct DL_Pool_Page {
    DL_Pool_Page* next;        // the next page in this page's list
    DL_Pool_Page** back_link;  // the pointer that points at this page
    void* free_list;           // the first free block, null when every block is in use
    std::uint16_t blocks_in_use;
    std::uint16_t step;

    // Moves the page to the head of the list at `head`.
    void to_list(DL_Pool_Page** head);
    void to_full_list();
    void to_free_list();
    void unlink();
};

struct DL_Block_Pool {
    DL_Pool_Page* free_pages[kDL_Pool_Steps];  // per step, pages with a free block
    DL_Pool_Page* full_pages[kDL_Pool_Steps];  // per step, pages with every block in use
};

// A block taken from the pool and its distance from the start of its page.
struct DL_Pool_Block {
    void* memory;
    std::int16_t distance;
};

// Where pages come from: std::malloc, unless a test hooks it (a null result means no memory;
// pages are given back with std::free).
using DL_Pool_Page_Source = void* (*)(std::size_t bytes);
void DL_Pool_Set_Page_Source(DL_Pool_Page_Source source);  // null: the heap again

// The process-wide pool, for looking at its pages.
const DL_Block_Pool& DL_Pool();

// The step a request of `bytes` takes; 0 when it is larger than the pool serves.
int DL_Pool_Step(std::size_t bytes);
// Blocks per page and page size in bytes for a step.
int DL_Pool_Blocks_Per_Page(int step);
std::size_t DL_Pool_Page_Bytes(int step);

// A block of at least `bytes`, or {null, 0} when the heap has no page for it or the size is
// beyond the pool.
DL_Pool_Block DL_Pool_Allocate(std::size_t bytes);
// Makes a new page for `step` the head of its free-page list; null when the heap has none.
DL_Pool_Page* DL_Pool_New_Page(int step);
// Gives the block back; `distance` is the one it was taken with.
void DL_Pool_Free(void* block, std::int16_t distance);
