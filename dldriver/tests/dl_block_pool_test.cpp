// The block pool: pages filling and moving between the free and full lists, pages given back,
// page sizes at the step boundaries, and a heap that has no page.
#include "dldriver/dl_block_pool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

int pages_made = 0;
void* counting_source(std::size_t bytes) {
    ++pages_made;
    return std::malloc(bytes);
}
void* empty_source(std::size_t) {
    return nullptr;
}

int list_length(const DL_Pool_Page* page) {
    int n = 0;
    for (; page != nullptr; page = page->next) ++n;
    return n;
}

class DlBlockPool : public ::testing::Test {
  protected:
    void SetUp() override {
        pages_made = 0;
        DL_Pool_Set_Page_Source(&counting_source);
    }
    void TearDown() override {
        for (const DL_Pool_Block& block : taken) DL_Pool_Free(block.memory, block.distance);
        DL_Pool_Set_Page_Source(nullptr);
        EXPECT_EQ(DL_Pool().free_pages[step], nullptr);
        EXPECT_EQ(DL_Pool().full_pages[step], nullptr);
    }
    DL_Pool_Block take() {
        taken.push_back(DL_Pool_Allocate(kBytes));
        EXPECT_NE(taken.back().memory, nullptr);
        return taken.back();
    }
    void give_back(std::size_t i) {
        DL_Pool_Free(taken[i].memory, taken[i].distance);
        taken.erase(taken.begin() + static_cast<long>(i));
    }

    // A size no other test of the program allocates, so its lists start empty.
    static constexpr std::size_t kBytes = 29;
    const int step = DL_Pool_Step(kBytes);
    std::vector<DL_Pool_Block> taken;
};

TEST_F(DlBlockPool, The33rdBlockOfAStepTakesASecondPage) {
    ASSERT_EQ(step, 8);
    for (int i = 0; i < 31; ++i) take();
    EXPECT_EQ(list_length(DL_Pool().free_pages[step]), 1);
    take();  // the 32nd fills the page
    EXPECT_EQ(DL_Pool().free_pages[step], nullptr);
    ASSERT_EQ(list_length(DL_Pool().full_pages[step]), 1);
    EXPECT_EQ(DL_Pool().full_pages[step]->blocks_in_use, 32);
    EXPECT_EQ(pages_made, 1);
    take();
    EXPECT_EQ(pages_made, 2);
    EXPECT_EQ(list_length(DL_Pool().free_pages[step]), 1);
    // A new page hands out its last block first; every block lies inside its page.
    const auto* first_page = DL_Pool().full_pages[step];
    EXPECT_EQ(taken[0].distance,
              static_cast<int>(sizeof(DL_Pool_Page)) + 31 * step * kDL_Pool_Step_Bytes);
    EXPECT_EQ(taken[31].distance, static_cast<int>(sizeof(DL_Pool_Page)));
    EXPECT_EQ(static_cast<char*>(taken[31].memory) - taken[31].distance,
              reinterpret_cast<const char*>(first_page));
}

TEST_F(DlBlockPool, FreeingABlockOfAFullPageMakesItTheHeadOfTheFreeList) {
    for (int i = 0; i < 33; ++i) take();
    const DL_Pool_Page* full = DL_Pool().full_pages[step];
    void* freed = taken[5].memory;
    give_back(5);
    EXPECT_EQ(DL_Pool().full_pages[step], nullptr);
    ASSERT_EQ(list_length(DL_Pool().free_pages[step]), 2);
    EXPECT_EQ(DL_Pool().free_pages[step], full);
    EXPECT_EQ(take().memory, freed);  // the next block comes from that page
    EXPECT_EQ(pages_made, 2);
}

TEST_F(DlBlockPool, TheLastFreeGivesThePageBack) {
    take();
    take();
    give_back(0);
    EXPECT_NE(DL_Pool().free_pages[step], nullptr);
    give_back(0);
    EXPECT_EQ(DL_Pool().free_pages[step], nullptr);
    take();
    EXPECT_EQ(pages_made, 2);  // a fresh page: the pool keeps no empty one
}

TEST_F(DlBlockPool, NoPageFromTheHeapGivesNoBlock) {
    DL_Pool_Set_Page_Source(&empty_source);
    const DL_Pool_Block none = DL_Pool_Allocate(kBytes);
    EXPECT_EQ(none.memory, nullptr);
    EXPECT_EQ(DL_Pool().free_pages[step], nullptr);
    // Beyond the largest step there is no block either.
    DL_Pool_Set_Page_Source(&counting_source);
    EXPECT_EQ(DL_Pool_Allocate(kDL_Pool_Steps * kDL_Pool_Step_Bytes).memory, nullptr);
    EXPECT_EQ(pages_made, 0);
}

TEST(DlBlockPoolSizes, BlocksPerPageFollowTheStep) {
    struct Case {
        int step, blocks;
    };
    for (const Case c :
         {Case{1, 32}, Case{18, 32}, Case{19, 16}, Case{37, 16}, Case{38, 8}, Case{74, 8}}) {
        EXPECT_EQ(DL_Pool_Blocks_Per_Page(c.step), c.blocks) << c.step;
        EXPECT_EQ(DL_Pool_Page_Bytes(c.step),
                  sizeof(DL_Pool_Page) + static_cast<std::size_t>(c.blocks * c.step * 4));
        // Every distance fits the 16-bit field.
        EXPECT_LT(DL_Pool_Page_Bytes(c.step), 32768u);
    }
    // Steps round up to even, so blocks keep the alignment of the pointers objects hold.
    EXPECT_EQ(DL_Pool_Step(20), 6);
    EXPECT_EQ(DL_Pool_Step(24), 6);
    EXPECT_EQ(DL_Pool_Step(25), 8);
}

}  // namespace
