// The standard DC image routines: index images expanded through the palette, RGB32 images
// dithered into the colour cube with a phase that follows the device position, where the
// converted rows live, and the guard against two standard routines calling each other.
#include "graphics/image_conversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/tests/image_capture.h"
#include "graphics/zt.h"

namespace zt_test {
namespace {

using Words = std::vector<std::uint32_t>;

constexpr int kCubeFirst = 40;  // 6 x 6 x 6 levels at 40 to 255

class ImageConversionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZT_Palette palette;
        palette.install(ZT_Color_Cube(kCubeFirst, 6, 6, 6));
        palette.set_color(3, ZT_RGB32(1, 2, 3, 4));
        palette.set_color(4, ZT_RGB32(200, 100, 50, 0));
        device.requested.set_palette(palette);
        establish_window(device, 0, 0, 64, 64);
    }
    void TearDown() override { ZD_Allocation_Countdown = 0; }

    // Converts an index image through the standard routine.
    void expand(ZT_Point3D top_left, ZT_Point3D bottom_right, int row_bytes,
                const std::uint8_t* pixels) {
        ZD_Standard_Draw_DC_Index8_Image(&device, &rendition, &top_left, &bottom_right, row_bytes,
                                         pixels);
    }
    // Dithers `width` x `height` pixels of one colour whose top-left pixel is (x, y).
    void dither(int x, int y, int width, int height, ZT_RGB32 color) {
        const std::vector<ZT_RGB32> pixels(static_cast<std::size_t>(width * height), color);
        const ZT_Point3D top_left(static_cast<float>(x), static_cast<float>(y), 0);
        const ZT_Point3D bottom_right(static_cast<float>(x + width - 1),
                                      static_cast<float>(y - height + 1), 0);
        ZD_Standard_Draw_DC_RGB32_Image(&device, &rendition, &top_left, &bottom_right, width * 4,
                                        pixels.data());
    }
    const CapturedImage& last() const { return device.images.back(); }

    Recording recording;
    CaptureDevice device{recording};
    ZT_Rendition rendition{&device};
};

TEST_F(ImageConversionTest, IndexImageBecomesPaletteWordsInPaddedRows) {
    // 3 x 2 pixels, source rows 5 bytes apart.
    const std::uint8_t pixels[10] = {3, 4, 40, 99, 99, 255, 3, 4};
    expand({10, 20, 0}, {12, 19, 0}, 5, pixels);
    ASSERT_EQ(device.images.size(), 1u);
    EXPECT_EQ(last().entry, ZT_ACTION_DC_RGB32_IMAGE);
    EXPECT_EQ(last().row_bytes, 16);  // 12 bytes rounded up to a multiple of 8
    EXPECT_EQ(corners(last()), "10 20 12 19");
    EXPECT_EQ(last().pixels, (Words{0x04010203, 0x00C86432, 0xFF000000,  //
                                    0xFFFFFFFF, 0x04010203, 0x00C86432}));

    expand({0, 0, 0}, {2, 0, 0}, 0, pixels);  // one row: packed
    EXPECT_EQ(last().row_bytes, 12);
}

TEST_F(ImageConversionTest, RGB32ImageBecomesCubeIndexesInPaddedRows) {
    dither(0, 1, 3, 2, ZT_RGB32(255, 0, 0));
    EXPECT_EQ(last().entry, ZT_ACTION_DC_INDEX8_IMAGE);
    EXPECT_EQ(last().row_bytes, 8);
    EXPECT_EQ(last().pixels, Words(6, 220));
    dither(0, 0, 3, 1, ZT_RGB32(255, 0, 0));
    EXPECT_EQ(last().row_bytes, 3);
}

TEST_F(ImageConversionTest, SixteenPixelsAreConvertedWithoutTheHeap) {
    // The next heap allocation fails: 16 converted pixels do not ask for one, 17 pixels or two
    // padded rows of 9 do and draw nothing.
    const std::uint8_t pixels[32] = {};
    ZD_Allocation_Countdown = 1;
    expand({0, 0, 0}, {15, 0, 0}, 16, pixels);
    dither(0, 0, 16, 1, ZT_RGB32(0, 0, 0));
    dither(0, 1, 8, 2, ZT_RGB32(0, 0, 0));
    EXPECT_EQ(device.images.size(), 3u);
    EXPECT_EQ(ZD_Allocation_Countdown, 1);
    expand({0, 0, 0}, {16, 0, 0}, 17, pixels);
    EXPECT_EQ(device.images.size(), 3u);
    ZD_Allocation_Countdown = 1;
    dither(0, 1, 9, 2, ZT_RGB32(0, 0, 0));
    EXPECT_EQ(device.images.size(), 3u);
}

TEST_F(ImageConversionTest, DitherPhaseFollowsTheDevicePosition) {
    // Grey 128 lies between levels 2 (index 126) and 3 (index 169); the threshold of row 0 of
    // the matrix decides: 254 62 206 14 242 50 194 2 (x 256).
    const Words row0 = {169, 126, 169, 126, 169, 126, 169, 126};
    const Words row1 = {169, 169, 126, 169, 126, 169, 126, 169};  // 126 190 78 142 114 178 66 130
    const ZT_RGB32 grey(128, 128, 128);

    dither(0, 0, 8, 1, grey);
    EXPECT_EQ(last().pixels, row0);
    dither(8, 16, 8, 1, grey);  // a multiple of 8 away: the same
    EXPECT_EQ(last().pixels, row0);
    dither(1, 0, 7, 1, grey);  // one column on: the row starts at its second threshold
    EXPECT_EQ(last().pixels, Words(row0.begin() + 1, row0.end()));
    dither(-8, -7, 8, 1, grey);  // negative positions keep the phase (y AND 7 = 1)
    EXPECT_EQ(last().pixels, row1);

    // Two rows from y = 1: row phase 1, then 0 on the row below.
    dither(0, 1, 8, 2, grey);
    Words both = row1;
    both.insert(both.end(), row0.begin(), row0.end());
    EXPECT_EQ(last().pixels, both);
}

TEST_F(ImageConversionTest, ColourOnACubeLevelKeepsItForEveryThreshold) {
    for (int level = 0; level < 6; ++level) {
        const auto v = static_cast<std::uint8_t>(51 * level);
        const std::uint32_t grey = static_cast<std::uint32_t>(kCubeFirst + 43 * level);
        dither(0, 7, 8, 8, ZT_RGB32(v, v, v));
        EXPECT_EQ(last().pixels, Words(64, grey)) << level;
        dither(0, 7, 8, 8, ZT_RGB32(0, v, 0));
        EXPECT_EQ(last().pixels, Words(64, kCubeFirst + 6 * level)) << level;
    }
}

TEST_F(ImageConversionTest, PaletteWithoutACubeDrawsNoRGB32Image) {
    CaptureDevice plain(recording);
    establish_window(plain, 0, 0, 64, 64);
    const ZT_Rendition plain_rendition(&plain);
    const ZT_RGB32 pixels[4] = {};
    const ZT_Point3D top_left(0, 0, 0), bottom_right(3, 0, 0);
    ZD_Standard_Draw_DC_RGB32_Image(&plain, &plain_rendition, &top_left, &bottom_right, 16, pixels);
    EXPECT_TRUE(plain.images.empty());
}

TEST_F(ImageConversionTest, TwoStandardImageEntriesDrawNothing) {
    device.actions[ZT_ACTION_DC_INDEX8_IMAGE].set<ZT_ACTION_DC_INDEX8_IMAGE>(
        &device, &ZD_Standard_Draw_DC_Index8_Image);
    device.actions[ZT_ACTION_DC_RGB32_IMAGE].set<ZT_ACTION_DC_RGB32_IMAGE>(
        &device, &ZD_Standard_Draw_DC_RGB32_Image);
    const std::uint8_t pixels[4] = {};
    expand({0, 0, 0}, {3, 0, 0}, 4, pixels);
    dither(0, 0, 4, 1, ZT_RGB32(9, 9, 9));
    EXPECT_TRUE(device.images.empty());
}

}  // namespace
}  // namespace zt_test
