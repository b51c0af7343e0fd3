// Resource tables: bitmaps loaded onto display bitmaps with their pixels, refused when missing
// or short, and dialog units turned into pixels.
#include <gtest/gtest.h>

#include <vector>

#include "platform/bitmap_resources.h"
#include "platform/dialog_resources.h"
#include "platform/draw/bitmaps.h"
#include "platform/draw/device_context.h"
#include "platform/draw/text.h"

namespace platform {
namespace {

// 2 x 2, 24 bits, bottom-up: the bottom row blue, green; the top row red, white.
constexpr std::uint8_t kSquareBits[] = {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0};
constexpr std::uint8_t kShortBits[] = {1, 2, 3};
constexpr BitmapResource kBitmaps[] = {
    {101, 2, 2, 24, {}, kSquareBits},
    {102, 2, 2, 24, {}, kShortBits},
};

TEST(BitmapResources, LoadBitmapGivesTheDibsPixelsAndRefusesMissingOrShortOnes) {
    const BitmapTableRegistration registration(kBitmaps);
    const ModuleHandle module = *module_of(&kBitmaps);
    auto bitmap = load_bitmap(module, 101);
    ASSERT_TRUE(bitmap.ok());
    auto screen = get_dc(0);
    BitmapInfo info;
    info.width = 2;
    info.height = -2;  // read top-down
    info.bit_count = 32;
    std::vector<std::uint8_t> pixels(16);
    ASSERT_TRUE(get_dib_bits(*screen, *bitmap, 0, 2, info, pixels, ColorUse::kRgbColors).ok());
    release_dc(0, *screen);
    // Blue, green, red, unused per pixel: red, white on top; blue, green below.
    EXPECT_EQ(pixels, (std::vector<std::uint8_t>{0, 0, 255, 0, 255, 255, 255, 0, 255, 0, 0, 0, 0,
                                                 255, 0, 0}));
    delete_object(*bitmap);
    EXPECT_EQ(load_bitmap(module, 999).error(), Win32Error::kResourceNameNotFound);
    EXPECT_EQ(load_bitmap(module, 102).error(), Win32Error::kInvalidParameter);
    EXPECT_EQ(load_bitmap(ModuleHandle{}, 101).error(), Win32Error::kResourceNameNotFound);
}

TEST(DialogResources, DialogUnitsBecomePixelsOfTheSystemFontsCell) {
    auto screen = get_dc(0);
    const TextMetrics metrics = *text_metrics(*screen);
    release_dc(0, *screen);
    const Rect pixels = map_dialog_rect({8, 16, 40, 24});
    EXPECT_EQ(pixels, (Rect{2 * metrics.average_char_width, 2 * metrics.height,
                            12 * metrics.average_char_width, 5 * metrics.height}));
}

}  // namespace
}  // namespace platform
