// The drawable block pool.
#include "dldriver/dl_block_pool.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Hands out small blocks cut from larger pages and finds a block's page again by arithmetic alone.
// An allocation takes the first free block of the first page listed for its step; a free subtracts
// the block's distance to reach the page header. Pages move between the free and full lists as
// their last free block is taken or returned, and both paths rely on a listed free page having at
// least one free block.
DL_Block_Pool the_pool{};
DL_Pool_Page_Source page_source = nullptr;

constexpr std::size_t kBlockLinkBytes = sizeof(void*);  // the free block's next-free pointer

void* next_free_of(const void* block) {
    void* next;
    std::memcpy(&next, block, sizeof next);
    return next;
}

// The distance is written again on each free, because the object that held the block may have
// overwritten it.
void write_free_block(void* block, void* next, std::int16_t distance) {
    std::memcpy(block, &next, sizeof next);
    std::memcpy(static_cast<char*>(block) + kBlockLinkBytes, &distance, sizeof distance);
}

std::int16_t distance_of(const void* block) {
    std::int16_t distance;
    std::memcpy(&distance, static_cast<const char*>(block) + kBlockLinkBytes, sizeof distance);
    return distance;
}

}  // namespace

void DL_Pool_Page::to_list(DL_Pool_Page** head) {
    unlink();
    next = *head;
    // The old head is now reached through this page's next field, so its back link must point
    // there.
    if (next != nullptr) next->back_link = &next;
    back_link = head;
    *head = this;
}

void DL_Pool_Page::to_full_list() {
    to_list(&the_pool.full_pages[step]);
}

void DL_Pool_Page::to_free_list() {
    to_list(&the_pool.free_pages[step]);
}

// Works for the head and for a middle page alike, since back_link addresses whichever pointer
// leads here. That link is stale afterwards: the page must be linked again or destroyed, not
// unlinked twice.
void DL_Pool_Page::unlink() {
    *back_link = next;
    if (next != nullptr) next->back_link = back_link;
    next = nullptr;
}

void DL_Pool_Set_Page_Source(DL_Pool_Page_Source source) {
    page_source = source;
}

const DL_Block_Pool& DL_Pool() {
    return the_pool;
}

// A request of 10 bytes gives (10 + 3) / 4 = 3, rounded up to step 4, a block of 16 bytes. The
// largest request served is 296 bytes, step 74; 297 gives 75, then 76, and so 0. A request of 0
// bytes also gives 0.
int DL_Pool_Step(std::size_t bytes) {
    const std::size_t step = (bytes + 3) / kDL_Pool_Step_Bytes;
    const std::size_t even = step + (step & 1);
    return even < kDL_Pool_Steps ? static_cast<int>(even) : 0;
}

int DL_Pool_Blocks_Per_Page(int step) {
    // Fewer blocks for larger steps keep distances well within 16 bits: the last block at step 18
    // starts 31 x 72 = 2232 bytes after the header.
    return step <= 18 ? 32 : step <= 37 ? 16 : 8;
}

std::size_t DL_Pool_Page_Bytes(int step) {
    return sizeof(DL_Pool_Page) +
           static_cast<std::size_t>(DL_Pool_Blocks_Per_Page(step) * step * kDL_Pool_Step_Bytes);
}

DL_Pool_Page* DL_Pool_New_Page(int step) {
    const std::size_t bytes = DL_Pool_Page_Bytes(step);
    void* memory = page_source != nullptr ? page_source(bytes) : std::malloc(bytes);
    if (memory == nullptr) return nullptr;
    auto* page = new (memory) DL_Pool_Page{nullptr, &the_pool.free_pages[step], nullptr, 0,
                                           static_cast<std::uint16_t>(step)};
    the_pool.free_pages[step] = page;
    const std::size_t block_bytes = static_cast<std::size_t>(step) * kDL_Pool_Step_Bytes;
    // Each block is pushed in front of the one before, so the block at the highest address is
    // handed out first.
    for (int i = 0; i < DL_Pool_Blocks_Per_Page(step); ++i) {
        const std::size_t distance = sizeof(DL_Pool_Page) + i * block_bytes;
        void* block = static_cast<char*>(memory) + distance;
        write_free_block(block, page->free_list, static_cast<std::int16_t>(distance));
        page->free_list = block;
    }
    return page;
}

DL_Pool_Block DL_Pool_Allocate(std::size_t bytes) {
    const int step = DL_Pool_Step(bytes);
    if (step == 0) return {nullptr, 0};
    DL_Pool_Page* page = the_pool.free_pages[step];
    if (page == nullptr) page = DL_Pool_New_Page(step);
    if (page == nullptr) return {nullptr, 0};
    void* block = page->free_list;
    ++page->blocks_in_use;
    page->free_list = next_free_of(block);
    if (page->free_list == nullptr) page->to_full_list();
    // The distance is still readable because only the caller writes over the block.
    return {block, distance_of(block)};
}

void DL_Pool_Free(void* block, std::int16_t distance) {
    auto* page = reinterpret_cast<DL_Pool_Page*>(static_cast<char*>(block) - distance);
    // Must be read before the block is pushed, after which the list is no longer empty.
    const bool was_full = page->free_list == nullptr;
    write_free_block(block, page->free_list, distance);
    if (was_full) page->to_free_list();
    page->free_list = block;
    if (--page->blocks_in_use == 0) {
        page->unlink();
        // The page was built by placement new in raw memory, so its destructor is called by hand
        // before the memory is freed.
        page->~DL_Pool_Page();
        std::free(page);
    }
}
