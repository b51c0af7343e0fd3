// The core's memory: the image arrays only when the host reports room for them, the arena over
// host heap blocks, and every block returned by scan_end whatever failed before.
#include <gtest/gtest.h>

#include <vector>

#include "render/pipeline/scan_context.h"
#include "render/pipeline/tests/frame_doubles.h"
#include "render/pipeline/tests/scan_harness.h"

namespace scan_test {
namespace {

constexpr int kMemorySide = 16;
constexpr std::size_t kArrayBytes = kMemorySide * kMemorySide * 4;

class ScanMemory : public ::testing::Test {
  protected:
    void SetUp() override {
        frame_doubles::reset();
        scene_ = scene(kMemorySide, kMemorySide, parallel_view(0, 0, -10, 60));
    }
    void TearDown() override {
        frame_doubles::reset();
        EXPECT_EQ(frame_doubles::blocks_out(), 0u);
    }
    int begin() { return scan_begin(&scene_.view, &scene_.image, &scene_.options); }
    Scene scene_;
};

TEST_F(ScanMemory, ShortMemoryRefusesTheArraysAndEndFreesWhatWasTaken) {
    // No room for the depth array, then room for it but not for the colour array.
    for (std::size_t room : {kArrayBytes - 1, kArrayBytes, 2 * kArrayBytes - 1}) {
        SCOPED_TRACE(room);
        frame_doubles::set_reported_free(room);
        EXPECT_EQ(begin(), -2);
        EXPECT_EQ(scan_end(), 0);
        EXPECT_EQ(frame_doubles::blocks_out(), 0u);
    }
    frame_doubles::set_reported_free(2 * kArrayBytes);
    EXPECT_EQ(begin(), 0);
    EXPECT_EQ(scan_end(), 0);
}

TEST_F(ScanMemory, AnArenaThatCannotGrowFailsTheRequestThatNeedsIt) {
    ASSERT_EQ(begin(), 0);
    frame_doubles::set_heap_blocks(0);
    const ScanLight light = distant(0, 0, -1);
    const ScanMaterial m = material(1);
    EXPECT_EQ(scan_add_light(&light), -1);
    EXPECT_EQ(scan_add_material(&m), nullptr);
    scan_end();

    // Lights fit the first block; their table is a request of its own that cannot be had.
    frame_doubles::reset();
    ASSERT_EQ(begin(), 0);
    for (int i = 0; i < 10; ++i) ASSERT_EQ(scan_add_light(&light), 0);
    const ScanMaterialHandle handle = scan_add_material(&m);
    ASSERT_NE(handle, nullptr);
    frame_doubles::set_heap_blocks(0);
    const float v[3][3] = {{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}};
    const ScanPrimitive p = triangle(handle, v);
    EXPECT_EQ(scan_polygon(&p), -1);
    scan_end();
}

TEST_F(ScanMemory, EveryHeapFailureLeavesACleanEnd) {
    // Fail the heap after n blocks for n = 0, 1, ... until a whole rendering succeeds.
    const float v[3][3] = {{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}};
    for (std::size_t blocks = 0;; ++blocks) {
        SCOPED_TRACE(blocks);
        frame_doubles::set_heap_blocks(blocks);
        bool ok = begin() == 0;
        for (int i = 0; ok && i < 12; ++i) {
            const ScanLight light = distant(0, 0, -1, 0.1f);
            ok = scan_add_light(&light) == 0;
        }
        const ScanMaterial m = material(1);
        const ScanMaterialHandle handle = ok ? scan_add_material(&m) : nullptr;
        if (handle) {
            const ScanPrimitive p = triangle(handle, v);
            ok = scan_polygon(&p) == 0;
        }
        EXPECT_EQ(scan_end(), 0);
        EXPECT_EQ(frame_doubles::blocks_out(), 0u);
        if (ok && handle) break;
        ASSERT_LT(blocks, 10u);
    }
}

TEST_F(ScanMemory, ManyMaterialsSpreadOverArenaBlocksStayDistinct) {
    ASSERT_EQ(begin(), 0);
    std::vector<ScanMaterialHandle> handles;
    for (int i = 0; i < 1000; ++i) {
        const ScanMaterial m = material(i / 1000.0f, 0.5f);
        handles.push_back(scan_add_material(&m));
        ASSERT_NE(handles.back(), nullptr);
    }
    for (int i = 0; i < 1000; ++i) {
        const ScanMaterial m = material(i / 1000.0f, 0.5f);
        ASSERT_EQ(scan_add_material(&m), handles[i]);
        EXPECT_EQ(handles[i]->values.diffuse[0], i / 1000.0f);
    }
    EXPECT_EQ(scan::scan_context().material_count, 1000);
    // The two arrays and more than one arena block.
    EXPECT_GT(frame_doubles::blocks_out(), 3u);
    scan_end();
}

}  // namespace
}  // namespace scan_test
