// The own heap: a model-based random run of allocate, reallocate and free with the heap's own
// check after each batch; splitting, chunk release, own pages, double free, and the memory log.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <unordered_map>
#include <vector>

#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/runtime_start.h"
#include "sqldriver/runtime/tests/on_new_thread.h"
#include "testing/temp_dir.h"

namespace {

struct Block {
    std::uint32_t size;
    unsigned char fill;
};

// Every byte of a live block holds its fill byte (each byte equals the next, the first the fill).
bool holds(void* p, const Block& b) {
    const auto* bytes = static_cast<const unsigned char*>(p);
    return b.size == 0 || (bytes[0] == b.fill && std::memcmp(bytes, bytes + 1, b.size - 1) == 0);
}

TEST(HeapTest, RandomOperationsAgreeWithModel) {
    const std::int32_t base_count = KuvMemBlockCount();
    std::mt19937 random(12345);
    std::unordered_map<void*, Block> live;
    std::vector<void*> order;
    constexpr int kOperations = 1000000;
    constexpr int kBatch = 10000;
    constexpr std::size_t kMostLive = 150;
    for (int op = 0; op < kOperations; ++op) {
        const unsigned choice = random() % 10;
        if (order.empty() || (choice < 5 && live.size() < kMostLive)) {
            // Mostly small, now and then beyond a chunk (own pages).
            const std::uint32_t size =
                random() % 256 == 0 ? 61000 + random() % 2000 : random() % 600;
            void* p = KuvMemAlloc(size);
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u);
            ASSERT_TRUE(holds(p, {size, 0}));  // zero-filled
            const auto fill = static_cast<unsigned char>(1 + random() % 255);
            std::memset(p, fill, size);
            ASSERT_TRUE(live.emplace(p, Block{size, fill}).second);
            order.push_back(p);
        } else {
            const std::size_t at = random() % order.size();
            void* p = order[at];
            const Block block = live.at(p);
            ASSERT_TRUE(holds(p, block));
            live.erase(p);
            if (choice < 7) {
                const std::uint32_t size = random() % 900;
                void* q = KuvMemRealloc(p, size);
                ASSERT_NE(q, nullptr);
                const Block kept{std::min(size, block.size), block.fill};
                ASSERT_TRUE(holds(q, kept));
                std::memset(q, block.fill, size);
                live.emplace(q, Block{size, block.fill});
                order[at] = q;
            } else {
                KuvMemFree(p);
                order[at] = order.back();
                order.pop_back();
            }
        }
        if (op % kBatch == 0) {
            ASSERT_EQ(KuvMemCheck(), 1) << "after operation " << op;
            ASSERT_EQ(KuvMemBlockCount() - base_count, static_cast<std::int32_t>(live.size()));
        }
    }
    for (void* p : order) KuvMemFree(p);
    EXPECT_EQ(KuvMemCheck(), 1);
    EXPECT_EQ(KuvMemBlockCount(), base_count);
}

// Where a block lands depends on what the process took and gave back before: the search runs on
// from the last block handed out, and after a free from the newest chunk. So these tests first
// take blocks (plugs) until they hold blocks side by side, and plug every free block the search
// meets before their holes; the plugs go back at the end.
constexpr std::size_t kMostPlugs = 1 << 16;

char* behind(void* block, std::uint32_t size) {
    return static_cast<char*>(block) + size + kKuvHeapHeaderSize;
}

// Blocks of the given sizes, each right behind the one before; what the search handed out on
// the way is added to `plugs`.
std::vector<void*> adjacent_blocks(const std::vector<std::uint32_t>& sizes,
                                   std::vector<void*>& plugs) {
    std::vector<void*> blocks;
    for (;;) {
        blocks.clear();
        bool adjacent = true;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            blocks.push_back(KuvMemAlloc(sizes[i]));
            if (i > 0 && blocks[i] != behind(blocks[i - 1], sizes[i - 1])) adjacent = false;
        }
        if (adjacent || plugs.size() >= kMostPlugs) return blocks;
        plugs.insert(plugs.end(), blocks.begin(), blocks.end());
    }
}

// Allocates `size` until the heap hands out `wanted`, keeping what came before as plugs.
void plug_until(void* wanted, std::uint32_t size, std::vector<void*>& plugs) {
    void* block = nullptr;
    while ((block = KuvMemAlloc(size)) != wanted && plugs.size() < kMostPlugs) plugs.push_back(block);
}

TEST(HeapTest, SplitsOnlyWhenTheRemainderCanHoldABlock) {
    std::vector<void*> plugs;
    // Carve a free block of 40 + header + 8 bytes between two live ones.
    constexpr std::uint32_t kHoleSize = 40 + kKuvHeapHeaderSize + 8;
    const std::vector<void*> blocks = adjacent_blocks({8, kHoleSize, 8}, plugs);
    ASSERT_LT(plugs.size(), kMostPlugs);
    void* before = blocks[0];
    void* hole = blocks[1];
    void* after = blocks[2];
    KuvMemFree(hole);
    // Taking 8 from the hole leaves a remainder of exactly a header and 40 bytes, which is split
    // off.
    plug_until(hole, 8, plugs);
    ASSERT_LT(plugs.size(), kMostPlugs);
    void* small = hole;
    void* rest = KuvMemAlloc(40);
    EXPECT_EQ(rest, behind(hole, 8));
    KuvMemFree(rest);
    KuvMemFree(small);
    // Taking 48 from it leaves too little to split: the whole block is handed out.
    void* whole = KuvMemAlloc(40 + 8);
    EXPECT_EQ(whole, hole);
    void* next = KuvMemAlloc(8);
    EXPECT_NE(next, behind(whole, 48));
    for (void* p : {before, after, whole, next}) KuvMemFree(p);
    for (void* p : plugs) KuvMemFree(p);
    EXPECT_EQ(KuvMemCheck(), 1);
}

// After a free the search takes the first block that fits from the newest chunk on; after an
// allocation it runs on from the block just handed out and never goes back.
TEST(HeapTest, SearchRunsOnFromTheLastBlockHandedOut) {
    std::vector<void*> plugs;
    std::vector<void*> q = adjacent_blocks({64, 64, 64, 64, 64}, plugs);
    ASSERT_LT(plugs.size(), kMostPlugs);
    KuvMemFree(q[3]);
    KuvMemFree(q[1]);
    plug_until(q[1], 64, plugs);
    ASSERT_LT(plugs.size(), kMostPlugs);
    // On from q[1], past the live q[2], into the hole at q[3].
    EXPECT_EQ(KuvMemAlloc(64), q[3]);
    KuvMemFree(q[3]);
    KuvMemFree(q[1]);
    // Both holes are too small for 72 bytes; the search passes them and the next one runs on
    // from where that block landed, so neither hole is taken although both fit.
    void* larger = KuvMemAlloc(72);
    void* later = KuvMemAlloc(64);
    EXPECT_NE(later, q[1]);
    EXPECT_NE(later, q[3]);
    // A free starts the search at the newest chunk again.
    KuvMemFree(later);
    EXPECT_EQ(KuvMemAlloc(64), q[1]);
    EXPECT_EQ(KuvMemCheck(), 1);
    for (void* p : {q[0], q[1], q[2], q[4], larger}) KuvMemFree(p);
    for (void* p : plugs) KuvMemFree(p);
    EXPECT_EQ(KuvMemCheck(), 1);
}

TEST(HeapTest, SizesAtTheChunkBoundaryAndZero) {
    const std::int32_t base = KuvMemBlockCount();
    void* empty1 = KuvMemAlloc(0);
    void* empty2 = KuvMemAlloc(0);
    EXPECT_NE(empty1, empty2);
    void* largest = KuvMemAlloc(kKuvHeapLargestChunkBlock);
    void* own = KuvMemAlloc(kKuvHeapLargestChunkBlock + 1);
    void* huge = KuvMemAlloc(600000);  // beyond what the 16-bit size field can describe
    ASSERT_TRUE(largest && own && huge);
    std::memset(huge, 0x5A, 600000);
    void* moved = KuvMemRealloc(huge, 700000);
    EXPECT_EQ(static_cast<unsigned char*>(moved)[599999], 0x5A);
    EXPECT_EQ(static_cast<unsigned char*>(moved)[600000], 0);
    EXPECT_EQ(KuvMemBlockCount() - base, 5);
    for (void* p : {empty1, empty2, largest, own, moved}) KuvMemFree(p);
    EXPECT_EQ(KuvMemBlockCount(), base);
    EXPECT_EQ(KuvMemChunkSize(), 61440u);
}

TEST(HeapTest, ReallocKeepsTagAndContent) {
    char* p = static_cast<char*>(KuvMemAlloc(16));
    std::memcpy(p, "0123456789abcdef", 16);
    KuvMemTag(p, "keeper");
    char* q = static_cast<char*>(KuvMemRealloc(p, 8));
    EXPECT_EQ(std::memcmp(q, "01234567", 8), 0);
    char* r = static_cast<char*>(KuvMemRealloc(q, 100));
    EXPECT_EQ(std::memcmp(r, "01234567", 8), 0);
    EXPECT_EQ(r[8], 0);
    KuvMemFree(r);
}

TEST(HeapTest, DoubleFreeRaisesAndLeavesTheHeapUnchanged) {
    void* p = KuvMemAlloc(32);
    void* keep = KuvMemAlloc(32);  // keeps the chunk alive so p's header stays readable
    KuvMemFree(p);
    const std::int32_t count = KuvMemBlockCount();
#ifndef NDEBUG
    EXPECT_FALSE(KuvTry([&] { KuvMemFree(p); }));
    EXPECT_EQ(KuvErrorCode(), kKuvErrAccessViolation);
#endif
    EXPECT_EQ(KuvMemBlockCount(), count);
    EXPECT_EQ(KuvMemCheck(), 1);
    KuvMemFree(keep);
}

TEST(HeapTest, CorruptLinksRaiseAccessViolation) {
    auto* a = static_cast<char*>(KuvMemAlloc(16));
    auto* b = static_cast<char*>(KuvMemAlloc(16));
    auto* c = static_cast<char*>(KuvMemAlloc(16));
    void* saved;
    std::memcpy(&saved, b - kKuvHeapHeaderSize, sizeof saved);  // b's previous link
    void* wrong = c;
    std::memcpy(b - kKuvHeapHeaderSize, &wrong, sizeof wrong);
    EXPECT_EQ(KuvMemCheck(), 0);
    EXPECT_FALSE(KuvTry([&] { KuvMemFree(b); }));
    EXPECT_EQ(KuvErrorCode(), kKuvErrAccessViolation);
    std::memcpy(b - kKuvHeapHeaderSize, &saved, sizeof saved);
    EXPECT_EQ(KuvMemCheck(), 1);
    for (void* p : {a, b, c}) KuvMemFree(p);
}

// Refuses every page request while alive.
class NoPages {
  public:
    NoPages() {
        static const KuvHeapPages refusing = {[](std::size_t) -> void* { return nullptr; },
                                              [](void* pages) { std::free(pages); }};
        KuvSetHeapPages(&refusing);
    }
    ~NoPages() { KuvSetHeapPages(nullptr); }
};

TEST(HeapTest, ExhaustionRaisesOrReturnsNull) {
    char* block = static_cast<char*>(KuvMemAlloc(100));
    std::memcpy(block, "kept", 5);
    const std::int32_t count = KuvMemBlockCount();
    {
        NoPages refuse;
        EXPECT_FALSE(KuvTry([] { KuvMemAlloc(70000); }));
        EXPECT_EQ(KuvErrorCode(), kKuvErrInsufficientMemory);
        void* grown = block;
        EXPECT_FALSE(KuvTry([&] { grown = KuvMemRealloc(block, 70000); }));
        EXPECT_EQ(grown, block);
        EXPECT_STREQ(block, "kept");  // the old block stays valid
        EXPECT_FALSE(KuvTry([] { KuvMemCalloc(0x10000, 0x10000); }));
        // With no handler frame open the raise returns and the allocation gives null.
        void* outside = block;
        on_new_thread([&] { outside = KuvMemAlloc(70000); });
        EXPECT_EQ(outside, nullptr);
    }
    EXPECT_EQ(KuvMemBlockCount(), count);
    KuvMemFree(block);
}

class MemoryLogTest : public quill::testing::TempDirTest {
  protected:
    void SetUp() override {
        dir_.leave("memory.log");
        KuvMemSetLogFile(dir_.path("memory.log").c_str());
    }
    void TearDown() override { KuvMemSetLogFile(nullptr); }
    std::string log() const { return dir_.read("memory.log"); }
    static std::string address(const void* p) {
        char text[32];
        std::snprintf(text, sizeof text, "%08lX", reinterpret_cast<unsigned long>(p));
        return text;
    }
};

// The heap is shared by the whole test program, so the golden texts are written for a heap
// that holds exactly what each test allocated: other tests free all they take.
TEST_F(MemoryLogTest, GoldenText) {
    KuvLibraryTerm();  // the blocks of the runtime started before main would be logged too
    ASSERT_EQ(KuvMemBlockCount(), 0);
    KuvMemReport("Empty");
    char* tagged = static_cast<char*>(KuvMemAlloc(12));
    std::memcpy(tagged, "Ab1 \x01z.", 7);
    KuvMemTag(tagged, "tagged");
    void* plain = KuvMemAlloc(3);
    void* own = KuvMemAlloc(70000);
    KuvMemTag(own, "big");
    KuvMemReport("Finish");
    const std::string dashes(55, '-');
    const std::string expected =
        "Empty\n" + dashes +
        "\n"
        "\nExtra blocks: size 0 total blocks 0\n"
        "\nLocal block: pages 0 freeblk 0 allocatedblk 0\n"
        "             freed 0 allocated 0\n"
        "Finish\n" +
        dashes + "\n" + address(own) +
        " big\n"
        "\nExtra blocks: size 70000 total blocks 1\n" +
        address(tagged) + " |     16 | 41623120017A2E00 | Ab1 .z.. | tagged\n" + address(plain) +
        " |      8 | 0000000000000000 | ........\n"
        "\nLocal block: pages 1 freeblk 1 allocatedblk 2\n"
        "             freed " +
        std::to_string(kKuvHeapLargestChunkBlock - 16 - 8 - 2 * kKuvHeapHeaderSize) +
        " allocated 24\n";
    EXPECT_EQ(log(), expected);
    for (void* p : {static_cast<void*>(tagged), plain, own}) KuvMemFree(p);
    EXPECT_EQ(KuvMemBlockCount(), 0);
}

TEST_F(MemoryLogTest, NoLogFileWritesNothing) {
    KuvMemSetLogFile(nullptr);
    KuvMemReport("Nothing");
    EXPECT_FALSE(std::filesystem::exists(dir_.path("memory.log")));
}

}  // namespace
