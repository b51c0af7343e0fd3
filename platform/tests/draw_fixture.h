// Test fixture of the drawing services: a memory context with a bitmap of the display's depth
// (chosen per test), the display settings put back at teardown, readers of what the surface
// shows, and a temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/draw/bitmaps.h"
#include "platform/draw/device_context.h"
#include "platform/draw/display_settings.h"
#include "platform/draw/palettes.h"
#include "testing/temp_dir.h"

namespace platform::testing {

// White and black as the readers return them.
inline constexpr std::uint32_t kWhite = 0xFFFFFF;
inline constexpr std::uint32_t kBlack = 0x000000;

// A colour reference as the 0xRRGGBB value the readers return.
constexpr std::uint32_t packed(ColorRef color) {
    return (red_of(color) << 16) | (green_of(color) << 8) | blue_of(color);
}

class DrawTest : public quill::testing::TempDirTest {
  protected:
    // Sets the display to `depth` bits and makes the memory context with a bitmap of `size`.
    void make_surface(int depth, Size size = {32, 24}) {
        DisplaySettings settings;
        settings.bits_per_pixel = depth;
        set_display_settings(settings);
        screen_ = get_dc(0).value();
        dc_ = create_compatible_dc(screen_).value();
        bitmap_ = create_compatible_bitmap(dc_, size.width, size.height).value();
        ASSERT_TRUE(select_object(dc_, bitmap_).ok());
        size_ = size;
    }

    void TearDown() override {
        if (dc_ != DeviceContext{}) {
            EXPECT_TRUE(select_object(dc_, stock_object(StockObject::kDefaultBitmap)).ok());
            EXPECT_EQ(delete_object(bitmap_), Win32Error::kSuccess);
            EXPECT_EQ(delete_dc(dc_), Win32Error::kSuccess);
        }
        if (screen_ != DeviceContext{}) {
            EXPECT_TRUE(set_system_palette_use(screen_, SystemPaletteUse::kStatic).ok());
            release_dc(0, screen_);
        }
        set_display_settings(DisplaySettings{});
    }

    // The colour of every dot, 0xRRGGBB, rows top to bottom.
    std::vector<std::uint32_t> pixels() const {
        BitmapInfo info;
        info.width = size_.width;
        info.height = -size_.height;
        info.bit_count = 32;
        std::vector<std::uint8_t> bits(dib_row_size(info.width, 32) * size_.height);
        EXPECT_EQ(
            get_dib_bits(dc_, bitmap_, 0, size_.height, info, bits, ColorUse::kRgbColors).value(),
            size_.height);
        std::vector<std::uint32_t> colors;
        for (std::size_t i = 0; i < bits.size(); i += 4) {
            colors.push_back((bits[i + 2] << 16) | (bits[i + 1] << 8) | bits[i]);
        }
        return colors;
    }

    std::uint32_t pixel(int x, int y) const { return pixels()[y * size_.width + x]; }

    // The stored index of dot (x, y) of an 8-bit surface (its colour's index on true colour).
    std::uint8_t index_at(int x, int y) const {
        BitmapInfo info;
        info.width = size_.width;
        info.height = -size_.height;
        info.bit_count = 8;
        const std::size_t row = dib_row_size(info.width, 8);
        std::vector<std::uint8_t> bits(row * size_.height);
        EXPECT_TRUE(
            get_dib_bits(dc_, bitmap_, 0, size_.height, info, bits, ColorUse::kRgbColors).ok());
        return bits[y * row + x];
    }

    // The dots whose colour is not `background`, in row order.
    std::vector<Point> dots_other_than(std::uint32_t background) const {
        const std::vector<std::uint32_t> colors = pixels();
        std::vector<Point> dots;
        for (int y = 0; y < size_.height; ++y) {
            for (int x = 0; x < size_.width; ++x) {
                if (colors[y * size_.width + x] != background) dots.push_back({x, y});
            }
        }
        return dots;
    }

    // Paints the whole surface white.
    void clear_white() {
        ASSERT_EQ(pat_blt(dc_, {0, 0, size_.width, size_.height}, raster_op::kWhiteness),
                  Win32Error::kSuccess);
    }

    DeviceContext screen_{};
    DeviceContext dc_{};
    GdiObject bitmap_{};
    Size size_;
};

}  // namespace platform::testing
