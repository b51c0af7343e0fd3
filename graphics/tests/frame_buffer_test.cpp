// Frame buffers: their layout, the standard create and destroy entries, and showing a part of a
// buffer at its device position, clamped to the window and without depth.
#include "graphics/frame_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/tests/image_capture.h"
#include "graphics/zt.h"

namespace zt_test {
namespace {

// Creates frame buffers through the standard entry and checks their memory layout, then shows
// parts of one on a capturing device and reads back the image it was handed. The base fixture
// gives the device a 64 by 48 window and wraps a created buffer in a counted pointer. The derived
// fixture fills a 32 by 32 index buffer with x + y, so a captured pixel tells where it came from.
// What is shown arrives in device.images, which the display tests inspect.
class FrameBufferTest : public ::testing::Test {
  protected:
    void SetUp() override { establish_window(device, 0, 0, 64, 48); }
    // A countdown left over from a test of failing allocations must not reach the next test.
    void TearDown() override { ZD_Allocation_Countdown = 0; }

    ZT_Counted_Pointer<ZT_Frame_Buffer> create(int width, int height, ZT_Image::Format format) {
        // Starts as a non-null address that is no buffer, so a null result has to be written by
        // the entry itself.
        ZT_Frame_Buffer* made = reinterpret_cast<ZT_Frame_Buffer*>(1);
        ZD_Standard_Create_Frame_Buffer(&device, width, height, format, &made);
        return ZT_Counted_Pointer<ZT_Frame_Buffer>(made);
    }

    // Declared before the device that is built from it, so it is constructed first and destroyed
    // last.
    Recording recording;
    CaptureDevice device{recording};
};

TEST_F(FrameBufferTest, BufferCoversAWindowFromTheBottomLeftWithTheTopRowFirst) {
    const auto buffer = create(10, 100, ZT_Image::FORMAT_INDEX8);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->refcount, 1);
    EXPECT_EQ(buffer->origin.x, 0.0f);
    EXPECT_EQ(buffer->origin.y, 99.0f);
    EXPECT_EQ(buffer->origin.z, 0.0f);
    EXPECT_EQ(buffer->width, 10);
    // Ten one-byte pixels take 16 bytes a row; three RGB32 pixels below, 12 bytes, are padded to
    // 16 as well.
    EXPECT_EQ(buffer->row_bytes, 16);
    EXPECT_EQ(buffer->format, ZT_Image::FORMAT_INDEX8);
    EXPECT_EQ(buffer->renderer_resources, nullptr);
    EXPECT_EQ(buffer->y_rows[0], buffer->pixels + 99 * 16);  // device row 0 is the last in memory
    EXPECT_EQ(buffer->y_rows[99], buffer->pixels);
    const std::vector<std::uint8_t> all(buffer->pixels, buffer->pixels + 16 * 100);
    EXPECT_EQ(all, std::vector<std::uint8_t>(16 * 100, 0));

    const auto rgb = create(3, 2, ZT_Image::FORMAT_RGB32);
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->row_bytes, 16);
    ZD_Standard_Destroy_Frame_Buffer(&device, rgb.get());  // leaves the buffer to its holders
    EXPECT_EQ(rgb->refcount, 1);
}

TEST_F(FrameBufferTest, BufferThatCannotBeMadeIsNull) {
    EXPECT_FALSE(create(0, 10, ZT_Image::FORMAT_INDEX8));
    EXPECT_FALSE(create(10, 10, static_cast<ZT_Image::Format>(9)));
    // The size and format are valid this time, so the null can come only from the allocation.
    ZD_Allocation_Countdown = 1;
    EXPECT_FALSE(create(10, 10, ZT_Image::FORMAT_INDEX8));
}

class DisplayFrameBufferTest : public FrameBufferTest {
  protected:
    void SetUp() override {
        FrameBufferTest::SetUp();
        buffer = create(32, 32, ZT_Image::FORMAT_INDEX8);
        ASSERT_TRUE(buffer);
        for (int y = 0; y < 32; ++y) {
            // y_rows is indexed by device row, so y counts from the bottom whatever the order in
            // memory.
            for (int x = 0; x < 32; ++x) buffer->y_rows[y][x] = static_cast<std::uint8_t>(x + y);
        }
    }
    void display(ZT_Point3D top_left, ZT_Point3D bottom_right) {
        ZD_Standard_Display_Frame_Buffer(&device, &top_left, &bottom_right, buffer.get(), 7, 9);
    }

    ZT_Counted_Pointer<ZT_Frame_Buffer> buffer;
};

TEST_F(DisplayFrameBufferTest, ShowsTheAreaAtItsOwnPositionWithoutDepth) {
    display({4.7f, 20.2f, 0}, {10.9f, 5.5f, 0});  // truncated: (4, 20) to (10, 5)
    ASSERT_EQ(device.images.size(), 1u);
    const CapturedImage& shown = device.images[0];
    EXPECT_EQ(shown.entry, ZT_ACTION_DC_INDEX8_IMAGE);
    EXPECT_EQ(corners(shown), "4 20 10 5");
    EXPECT_EQ(shown.row_bytes, 32);
    EXPECT_EQ(shown.pixels.front(), 24u);  // pixel (4, 20)
    EXPECT_EQ(shown.pixels.back(), 15u);   // pixel (10, 5)
    EXPECT_EQ(shown.depth_enabled, 0);     // the device has 16 bits of depth
}

TEST_F(DisplayFrameBufferTest, AreaBeyondTheWindowShowsTheBufferPartInside) {
    display({-10, 100, 0}, {200, -5, 0});
    ASSERT_EQ(device.images.size(), 1u);
    // The window is 64 by 48, so the limit here is the buffer: 200 and 100 become 31, -10 and -5
    // become 0.
    EXPECT_EQ(corners(device.images[0]), "0 31 31 0");
    EXPECT_EQ(device.images[0].pixels.size(), 32u * 32u);
}

}  // namespace
}  // namespace zt_test
