// The own heap: chunk and own-pages block lists under the program lock, next-fit allocation,
// merging on free, the consistency check and the memory report.
//
// Each chunk's pages begin with a free-block index in front of its first block header: one bit
// per granule, set where a free block begins, and for the chunk and for each 64 granules of it a
// bound that no free block beginning there exceeds. The next-fit search walks these bits from the
// rover instead of every block header and passes over whole stretches whose bound is below the
// request, so it hands out the very block a walk of the chunk list would, without visiting the
// allocated blocks or the free ones too small for it one by one.
#include "sqldriver/runtime/heap.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/file_stream.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/thread_slots.h"

namespace {

constexpr char kAllocated = 'A';
constexpr char kFree = 'F';
constexpr char kOwnPages = 'O';
constexpr std::uint32_t kGranule = 8;
constexpr std::uint32_t kSmallestRemainder = kKuvHeapHeaderSize + kGranule;

// The header in front of every block.
struct KuvHeapBlock {
    KuvHeapBlock* previous;  // block before it in its chunk (null: first of the chunk);
                             // own-pages block: previous entry of the own-pages list
    KuvHeapBlock* next;      // next block of the chunk list / next own-pages entry
    const char* tag;         // label in the memory log, not owned
    std::uint16_t size;      // usable bytes of a chunk block; own-pages block: requested / 8
    std::uint8_t mark;       // 0 whenever the block changes hands
    char state;              // kAllocated, kFree or kOwnPages
    union {
        std::uint32_t own_size;  // own-pages block: the requested size in bytes
        std::uint32_t offset;    // chunk block: bytes from the chunk's first block header
    };
};
static_assert(sizeof(KuvHeapBlock) == kKuvHeapHeaderSize);

// The granules a chunk's blocks can begin at, in 64-bit words.
constexpr std::uint32_t kIndexWords = (kKuvMemChunkSize + kKuvHeapHeaderSize) / kGranule / 64 + 1;

// In front of a chunk's first block: the chunk after it in the chunk list and its free blocks.
// A bound may stay above the sizes it covers (a search that passes the whole stretch lowers it
// to the largest it met); it is never below any of them.
struct alignas(16) ChunkIndex {
    ChunkIndex* older;                       // next chunk of the chunk list; null: the oldest
    std::uint64_t free_starts[kIndexWords];  // bit g: a free block begins g granules in
    std::uint64_t free_words[2];             // bit w: word w of free_starts is not 0
    std::uint16_t word_bound[kIndexWords];   // of the free blocks beginning in word w
    std::uint16_t bound;                     // of every free block of the chunk
};
static_assert(kIndexWords <= 128);

struct HeapState {
    KuvHeapBlock* chunks = nullptr;     // first block of the newest chunk
    KuvHeapBlock* own_pages = nullptr;  // newest own-pages block
    KuvHeapBlock* rover = nullptr;      // where the next search begins
    std::int32_t count = 0;             // blocks handed out
    // A plain array, so the state is constant-initialized: the runtime's start-up, which runs
    // before main, may use the heap before this file's dynamic initializers run.
    char log_path[256] = {};
};

constinit HeapState g_heap;

// What a worker reports; the locked operation raises after leaving the lock.
enum class Outcome { kDone, kNoMemory, kCorrupt };

KuvHeapBlock* header_of(void* data) {
    return reinterpret_cast<KuvHeapBlock*>(static_cast<char*>(data) - kKuvHeapHeaderSize);
}
void* data_of(KuvHeapBlock* block) {
    return reinterpret_cast<char*>(block) + kKuvHeapHeaderSize;
}

// True when `block` exists and is not the first block of its chunk, so it lies in the same chunk
// as the block before it in the chunk list.
bool in_same_chunk(const KuvHeapBlock* block) {
    return block && block->previous;
}

void* system_pages(std::size_t bytes) {
    return std::calloc(1, bytes);
}
void release_system_pages(void* pages) {
    std::free(pages);
}

constexpr KuvHeapPages kSystemPages = {system_pages, release_system_pages};
KuvHeapPages g_pages = kSystemPages;

void* page_alloc(std::size_t bytes) {
    return g_pages.allocate(bytes);
}
void page_free(void* pages) {
    g_pages.release(pages);
}

void raise_for(Outcome outcome) {
    if (outcome == Outcome::kNoMemory) KuvRaise(kKuvErrInsufficientMemory);
    if (outcome == Outcome::kCorrupt) KuvRaise(kKuvErrAccessViolation);
}

// ---- The free-block index of a chunk --------------------------------------------------------

ChunkIndex* index_of_chunk(KuvHeapBlock* first) {
    return reinterpret_cast<ChunkIndex*>(reinterpret_cast<char*>(first) - sizeof(ChunkIndex));
}
KuvHeapBlock* first_block_of(ChunkIndex* index) {
    return reinterpret_cast<KuvHeapBlock*>(index + 1);
}
ChunkIndex* index_of(KuvHeapBlock* block) {
    return index_of_chunk(
        reinterpret_cast<KuvHeapBlock*>(reinterpret_cast<char*>(block) - block->offset));
}

// A word left without free blocks gets the bound 0.
void mark_free(ChunkIndex* index, std::uint32_t offset, bool free) {
    const std::uint32_t word = offset / kGranule / 64;
    const std::uint64_t bit = std::uint64_t{1} << (offset / kGranule % 64);
    const std::uint64_t word_bit = std::uint64_t{1} << (word % 64);
    if (free) {
        index->free_starts[word] |= bit;
        index->free_words[word / 64] |= word_bit;
    } else if ((index->free_starts[word] &= ~bit) == 0) {
        index->free_words[word / 64] &= ~word_bit;
        index->word_bound[word] = 0;
    }
}

// The first word at `word` or behind it that holds a free block; kIndexWords when none does.
std::uint32_t next_free_word(const ChunkIndex* index, std::uint32_t word) {
    for (; word < kIndexWords; word = (word / 64 + 1) * 64) {
        const std::uint64_t bits =
            index->free_words[word / 64] & (~std::uint64_t{0} << (word % 64));
        if (bits != 0) return word / 64 * 64 + static_cast<std::uint32_t>(__builtin_ctzll(bits));
    }
    return kIndexWords;
}

bool marked_free(const ChunkIndex* index, std::uint32_t offset) {
    const std::uint32_t granule = offset / kGranule;
    return (index->free_starts[granule / 64] >> (granule % 64)) & 1;
}

// Raises the bounds over `block`, a free block of the chunk that has just got its size.
void cover_free(ChunkIndex* index, const KuvHeapBlock* block) {
    std::uint16_t& word = index->word_bound[block->offset / kGranule / 64];
    if (word < block->size) word = block->size;
    if (index->bound < block->size) index->bound = block->size;
}

KuvHeapBlock* block_at_granule(ChunkIndex* index, std::uint32_t granule) {
    return reinterpret_cast<KuvHeapBlock*>(reinterpret_cast<char*>(first_block_of(index)) +
                                           granule * kGranule);
}

// ---- Blocks and chunks -----------------------------------------------------------------------

// The links around a chunk block agree with its neighbours', and so does its offset.
bool chunk_links_agree(const KuvHeapBlock* block) {
    if (block->previous) {
        if (block->previous->next != block) return false;
        const KuvHeapBlock* previous = block->previous;
        if (block->offset != previous->offset + kKuvHeapHeaderSize + previous->size) return false;
    } else if (block->offset != 0) {
        return false;
    }
    return !in_same_chunk(block->next) || block->next->previous == block;
}

bool own_links_agree(const KuvHeapBlock* block) {
    if (block->previous ? block->previous->next != block : g_heap.own_pages != block) return false;
    return !block->next || block->next->previous == block;
}

KuvHeapBlock* new_chunk() {
    auto* index = static_cast<ChunkIndex*>(
        page_alloc(sizeof(ChunkIndex) + kKuvMemChunkSize + kKuvHeapHeaderSize));
    if (!index) return nullptr;
    index->older = g_heap.chunks ? index_of_chunk(g_heap.chunks) : nullptr;
    KuvHeapBlock* chunk = first_block_of(index);
    *chunk = KuvHeapBlock{nullptr, g_heap.chunks, nullptr, kKuvHeapLargestChunkBlock, 0, kFree, {}};
    chunk->offset = 0;
    mark_free(index, 0, true);
    cover_free(index, chunk);
    g_heap.chunks = chunk;
    g_heap.rover = chunk;
    return chunk;
}
void* alloc_own_pages(std::uint32_t n) {
    auto* block = static_cast<KuvHeapBlock*>(page_alloc(std::size_t{n} + kKuvHeapHeaderSize));
    if (!block) return nullptr;
    *block =
        KuvHeapBlock{nullptr, g_heap.own_pages, nullptr, static_cast<std::uint16_t>(n / kGranule),
                     0,       kOwnPages,        {n}};
    if (g_heap.own_pages) g_heap.own_pages->previous = block;
    g_heap.own_pages = block;
    ++g_heap.count;
    return data_of(block);
}

// Cuts a free block behind the first `n` bytes of `block` when the excess is large enough.
void split(ChunkIndex* index, KuvHeapBlock* block, std::uint32_t n) {
    if (block->size - n < kSmallestRemainder) return;
    auto* rest = reinterpret_cast<KuvHeapBlock*>(static_cast<char*>(data_of(block)) + n);
    *rest = KuvHeapBlock{block,   block->next,
                         nullptr, static_cast<std::uint16_t>(block->size - n - kKuvHeapHeaderSize),
                         0,       kFree,
                         {}};
    rest->offset = block->offset + kKuvHeapHeaderSize + n;
    mark_free(index, rest->offset, true);
    cover_free(index, rest);
    if (in_same_chunk(rest->next)) rest->next->previous = rest;
    block->next = rest;
    block->size = static_cast<std::uint16_t>(n);
    block->tag = nullptr;
}

// The first free block of at least `n` bytes in the chunk of `index` at `offset` or behind it;
// null when there is none. Each 64 granules passed over whole get the largest size met as their
// bound. A block marked free whose header says otherwise ends the search with failure.
Outcome find_fit_in_chunk(ChunkIndex* index, std::uint32_t offset, std::uint32_t n,
                          KuvHeapBlock** found) {
    const std::uint32_t first_word = offset / kGranule / 64;
    for (std::uint32_t word = next_free_word(index, first_word); word < kIndexWords;
         word = next_free_word(index, word + 1)) {
        if (index->word_bound[word] < n) continue;
        std::uint64_t bits = index->free_starts[word];
        const bool whole = word != first_word || offset % (64 * kGranule) == 0;
        if (!whole) bits &= ~std::uint64_t{0} << (offset / kGranule % 64);
        std::uint16_t largest = 0;
        for (; bits != 0; bits &= bits - 1) {
            KuvHeapBlock* block = block_at_granule(
                index, word * 64 + static_cast<std::uint32_t>(__builtin_ctzll(bits)));
            if (block->state != kFree) return Outcome::kNoMemory;
            if (block->size >= n) {
                *found = block;
                return Outcome::kDone;
            }
            if (largest < block->size) largest = block->size;
        }
        if (whole) index->word_bound[word] = largest;
    }
    return Outcome::kDone;
}

// The first free block of at least `n` bytes from the rover on along the chunk list, through
// the chunks' indexes; null when the list holds none. A chunk searched whole without success
// gets the largest of its stretches' bounds as its own.
Outcome find_fit(std::uint32_t n, KuvHeapBlock** found) {
    *found = nullptr;
    if (!g_heap.rover) return Outcome::kDone;
    ChunkIndex* index = index_of(g_heap.rover);
    std::uint32_t offset = g_heap.rover->offset;
    while (index) {
        if (index->bound >= n) {
            if (const Outcome outcome = find_fit_in_chunk(index, offset, n, found);
                outcome != Outcome::kDone || *found)
                return outcome;
            if (offset == 0) {
                index->bound = 0;
                for (const std::uint16_t word : index->word_bound)
                    if (index->bound < word) index->bound = word;
            }
        }
        index = index->older;
        offset = 0;
    }
    return Outcome::kDone;
}

// Takes a block; its data is cleared by zero_fill, outside the lock.
Outcome alloc_worker(std::uint32_t size, void** result) {
    *result = nullptr;
    if (size > UINT32_MAX - kGranule - kKuvHeapHeaderSize) return Outcome::kNoMemory;
    const std::uint32_t n = (size + kGranule - 1) / kGranule * kGranule;
    if (n + kKuvHeapHeaderSize > kKuvMemChunkSize) {
        *result = alloc_own_pages(n);
        return *result ? Outcome::kDone : Outcome::kNoMemory;
    }
    KuvHeapBlock* block = nullptr;
    if (const Outcome outcome = find_fit(n, &block); outcome != Outcome::kDone) return outcome;
    if (!block && !(block = new_chunk())) return Outcome::kNoMemory;
    ChunkIndex* index = index_of(block);
    mark_free(index, block->offset, false);
    split(index, block, n);
    g_heap.rover = block;
    block->state = kAllocated;
    block->mark = 0;
    ++g_heap.count;
    *result = data_of(block);
    return Outcome::kDone;
}

std::uint32_t content_size(const KuvHeapBlock* block) {
    return block->state == kOwnPages ? block->own_size : block->size;
}

// Clears the whole data area of a chunk block just taken (own pages come zeroed). The block is
// the caller's, and its size does not change while it is allocated, so no lock is needed.
void zero_fill(void* data) {
    const KuvHeapBlock* block = header_of(data);
    if (block->state == kAllocated) std::memset(data, 0, block->size);
}

// Merges `later` (the free block right behind `block` in its chunk) into `block`.
void merge_into(ChunkIndex* index, KuvHeapBlock* block, KuvHeapBlock* later) {
    mark_free(index, later->offset, false);
    block->next = later->next;
    block->size = static_cast<std::uint16_t>(block->size + later->size + kKuvHeapHeaderSize);
    if (in_same_chunk(block->next)) block->next->previous = block;
}

// Unlinks the chunk that `chunk` (its only block) fills from the chunk list and releases it.
void release_chunk(KuvHeapBlock* chunk) {
    ChunkIndex* index = index_of_chunk(chunk);
    if (g_heap.chunks == chunk) {
        g_heap.chunks = chunk->next;
    } else {
        ChunkIndex* newer = index_of_chunk(g_heap.chunks);
        while (newer->older != index) newer = newer->older;
        newer->older = index->older;
        KuvHeapBlock* before = first_block_of(newer);
        while (before->next != chunk) before = before->next;
        before->next = chunk->next;
    }
    page_free(index);
}

Outcome free_chunk_block(KuvHeapBlock* block) {
    if (!chunk_links_agree(block)) return Outcome::kCorrupt;
    ChunkIndex* index = index_of(block);
    block->state = kFree;
    block->mark = 0;
    mark_free(index, block->offset, true);
    --g_heap.count;
    if (block->previous && block->previous->state == kFree) {
        KuvHeapBlock* previous = block->previous;
        merge_into(index, previous, block);
        block = previous;
    }
    if (in_same_chunk(block->next) && block->next->state == kFree) {
        merge_into(index, block, block->next);
    }
    cover_free(index, block);
    if (!block->previous && !in_same_chunk(block->next)) release_chunk(block);
    g_heap.rover = g_heap.chunks;
    return Outcome::kDone;
}

Outcome free_own_pages(KuvHeapBlock* block) {
    if (!own_links_agree(block)) return Outcome::kCorrupt;
    --g_heap.count;
    if (block->previous)
        block->previous->next = block->next;
    else
        g_heap.own_pages = block->next;
    if (block->next) block->next->previous = block->previous;
    page_free(block);
    return Outcome::kDone;
}

Outcome free_worker(void* data) {
    if (!data) return Outcome::kDone;
    KuvHeapBlock* block = header_of(data);
    switch (block->state) {
        case kAllocated:
            return free_chunk_block(block);
        case kOwnPages:
            return free_own_pages(block);
#ifndef NDEBUG
        case kFree:
            return Outcome::kCorrupt;
#endif
        default:
            return Outcome::kDone;
    }
}

Outcome realloc_worker(void* data, std::uint32_t size, void** result) {
    KuvHeapBlock* old_block = header_of(data);
    if (old_block->state != kAllocated && old_block->state != kOwnPages) return Outcome::kCorrupt;
    const Outcome outcome = alloc_worker(size, result);
    if (outcome != Outcome::kDone) return outcome;
    zero_fill(*result);
    header_of(*result)->tag = old_block->tag;
    const std::uint32_t old_size = content_size(old_block);
    std::memcpy(*result, data, old_size < size ? old_size : size);
    return free_worker(data);
}

// Runs a worker under the program lock; raises what it reported once the lock is left.
template <class Worker>
void locked(Worker&& worker) {
    KuvLock();
    const Outcome outcome = worker();
    KuvUnlock();
    raise_for(outcome);
}

void report_own_pages(std::FILE* log) {
    long total = 0;
    int count = 0;
    for (KuvHeapBlock* block = g_heap.own_pages; block; block = block->next) {
        if (block->state != kOwnPages) {
            std::fprintf(log, "Error in extmemlist: %08lX\n",
                         reinterpret_cast<unsigned long>(block));
            break;
        }
        ++count;
        total += 8L * block->size;
        const auto address = reinterpret_cast<unsigned long>(data_of(block));
        if (block->tag)
            std::fprintf(log, "%08lX %s\n", address, block->tag);
        else
            std::fprintf(log, "%08lX\n", address);
    }
    std::fprintf(log, "\nExtra blocks: size %ld total blocks %d\n", total, count);
}

void report_allocated_block(std::FILE* log, KuvHeapBlock* block) {
    const auto* bytes = static_cast<const unsigned char*>(data_of(block));
    std::fprintf(log, "%08lX | %6d | ", reinterpret_cast<unsigned long>(bytes), block->size);
    for (int i = 0; i < 8; ++i) std::fprintf(log, "%02X", bytes[i]);
    std::fputs(" | ", log);
    for (int i = 0; i < 8; ++i) {
        const int c = bytes[i];
        std::fputc(std::isalnum(c) || std::ispunct(c) || std::isblank(c) ? c : '.', log);
    }
    if (block->tag)
        std::fprintf(log, " | %s\n", block->tag);
    else
        std::fputc('\n', log);
}

void report_chunks(std::FILE* log) {
    int pages = 0, free_blocks = 0, allocated_blocks = 0;
    long freed = 0, allocated = 0;
    for (KuvHeapBlock* block = g_heap.chunks; block; block = block->next) {
        if (block->state == kFree) {
            ++free_blocks;
            freed += block->size;
        } else if (block->state == kAllocated) {
            ++allocated_blocks;
            allocated += block->size;
            report_allocated_block(log, block);
        } else {
            std::fprintf(log, "Error in local memlist: %08lX\n",
                         reinterpret_cast<unsigned long>(block));
            break;
        }
        if (!block->previous) ++pages;
    }
    std::fprintf(log, "\nLocal block: pages %d freeblk %d allocatedblk %d\n", pages, free_blocks,
                 allocated_blocks);
    std::fprintf(log, "             freed %ld allocated %ld\n", freed, allocated);
}

}  // namespace

void* KuvMemAlloc(std::uint32_t size) {
    void* result = nullptr;
    locked([&] { return alloc_worker(size, &result); });
    if (result) zero_fill(result);
    return result;
}

void* KuvMemCalloc(std::uint32_t count, std::uint32_t size) {
    if (size != 0 && count > UINT32_MAX / size) {
        KuvRaise(kKuvErrInsufficientMemory);
        return nullptr;
    }
    return KuvMemAlloc(count * size);
}

void KuvMemFree(void* block) {
    if (block) locked([&] { return free_worker(block); });
}

void* KuvMemRealloc(void* block, std::uint32_t size) {
    if (!block) return KuvMemAlloc(size);
    void* result = nullptr;
    locked([&] {
        const Outcome outcome = realloc_worker(block, size, &result);
        if (outcome == Outcome::kNoMemory) result = nullptr;
        return outcome;
    });
    return result;
}

void KuvMemReleaseAll() {
    locked([] {
        while (KuvHeapBlock* block = g_heap.own_pages) {
            g_heap.own_pages = block->next;
            page_free(block);
        }
        ChunkIndex* index = g_heap.chunks ? index_of_chunk(g_heap.chunks) : nullptr;
        while (index) {
            ChunkIndex* older = index->older;
            page_free(index);
            index = older;
        }
        g_heap.chunks = g_heap.rover = nullptr;
        g_heap.count = 0;
        return Outcome::kDone;
    });
}

void KuvMemTag(void* block, const char* tag) {
    if (!block) return;
    KuvHeapBlock* header = header_of(block);
    if (header->state == kAllocated || header->state == kOwnPages) header->tag = tag;
}

int KuvMemCheck() {
    for (const KuvHeapBlock* block = g_heap.own_pages; block; block = block->next) {
        if (block->state != kOwnPages || !own_links_agree(block)) return 0;
    }
    // Besides the links, each chunk's index must mark exactly its free blocks, and its words
    // that hold them.
    const ChunkIndex* index = nullptr;
    int unmarked = 0;  // bits of the current chunk's index not yet met as a free block
    for (KuvHeapBlock* block = g_heap.chunks; block; block = block->next) {
        if (block->state != kAllocated && block->state != kFree) return 0;
        if (!chunk_links_agree(block)) return 0;
        if (!block->previous) {
            if (unmarked != 0) return 0;
            if (index && index->older != index_of_chunk(block)) return 0;
            index = index_of_chunk(block);
            for (std::uint32_t word = 0; word < kIndexWords; ++word) {
                unmarked += __builtin_popcountll(index->free_starts[word]);
                const bool listed = (index->free_words[word / 64] >> (word % 64)) & 1;
                if (listed != (index->free_starts[word] != 0)) return 0;
            }
        }
        if (marked_free(index, block->offset) != (block->state == kFree)) return 0;
        if (block->state == kFree) {
            --unmarked;
            const std::uint16_t word = index->word_bound[block->offset / kGranule / 64];
            if (word < block->size || index->bound < block->size) return 0;
        }
    }
    return unmarked == 0 && (!index || !index->older);
}

std::int32_t KuvMemBlockCount() {
    return g_heap.count;
}

std::uint32_t KuvMemChunkSize() {
    return kKuvMemChunkSize;
}

void KuvMemSetLogFile(const char* path) {
    KuvLock();
    std::snprintf(g_heap.log_path, sizeof g_heap.log_path, "%s", path ? path : "");
    KuvUnlock();
}

void KuvSetHeapPages(const KuvHeapPages* pages) {
    KuvLock();
    g_pages = pages ? *pages : kSystemPages;
    KuvUnlock();
}

void KuvMemReport(const char* heading) {
    locked([&] {
        if (g_heap.log_path[0] == '\0') return Outcome::kDone;
        std::FILE* log = platform::open_stream(g_heap.log_path, "a");
        if (!log) return Outcome::kDone;
        std::fprintf(log, "%s\n%s\n", heading ? heading : "", std::string(55, '-').c_str());
        report_own_pages(log);
        report_chunks(log);
        std::fclose(log);
        return Outcome::kDone;
    });
}
