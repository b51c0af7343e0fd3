// Test fixture of metafile children: a child window of 200 x 50 on a true-colour display, a
// child named "vista" (instance 2) with a palette of black, red, blue and green, a scene
// recorded as the render window device records it, and readers of the pixels shown; the
// records of a metafile, the polygons wmf2svg reads in a file, and a clock that watches a
// window's captions.
#pragma once

#include <gtest/gtest.h>

#include <time.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/draw/bitmaps.h"
#include "platform/draw/device_context.h"
#include "platform/draw/display_settings.h"
#include "platform/draw/metafile.h"
#include "platform/window.h"
#include "render/output/rwin_metafile.h"
#include "render/output/rwin_settings.h"
#include "testing/run_command.h"

namespace rwin_testing {

inline constexpr int kClientWidth = 200, kClientHeight = 50;
inline constexpr std::uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00;

// Metafile records as (function, parameters).
struct Record {
    std::uint16_t function;
    std::vector<std::uint16_t> params;
};
inline std::vector<Record> records_of(platform::Metafile metafile) {
    const std::vector<std::uint8_t> bytes = platform::metafile_bits(metafile).value();
    std::vector<Record> records;
    for (std::size_t at = platform::kMetafileHeaderSize; at + 6 <= bytes.size();) {
        const std::span<const std::uint8_t> record(bytes.data() + at, bytes.size() - at);
        Record r{platform::meta_record_function(record), {}};
        const std::uint32_t words = platform::meta_record_words(record);
        for (std::uint32_t i = 0; i + 3 < words; ++i) {
            r.params.push_back(platform::meta_record_param(record, i));
        }
        records.push_back(r);
        at += words * 2;
    }
    return records;
}

// The polygons libwmf's wmf2svg finds in the metafile file `path` (its SVG written beside it
// as `svg`).
inline std::size_t wmf2svg_polygons(const std::string& path, const std::string& svg) {
    const auto run = quill::testing::run_command("wmf2svg -o '" + svg + "' '" + path + "' 2>&1");
    EXPECT_EQ(run.status, 0) << run.output;
    std::ifstream in(svg);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t count = 0;
    for (std::size_t at = text.find("<polygon"); at != std::string::npos;
         at = text.find("<polygon", at + 1)) {
        ++count;
    }
    return count;
}

// The distinct captions of a window, read whenever the clock is (a replay reads it once every
// 201 records); with `cancel_after`, the child's replay is cancelled once that many were seen.
// The clock moves 600 ms on each reading, so every reading renews the caption.
struct Watch {
    platform::WindowHandle child_window = 0;
    RenderChild* child = nullptr;
    std::vector<std::string> captions;
    std::size_t cancel_after = 0;
};
inline Watch watch;

inline int watching_clock(clockid_t, struct timespec* time) {
    static long long ms = 0;
    ms += 600;
    time->tv_sec = ms / 1000;
    time->tv_nsec = (ms % 1000) * 1000000;
    const auto title = platform::window_title(watch.child_window);
    if (title.ok() && (watch.captions.empty() || watch.captions.back() != title.value())) {
        watch.captions.push_back(title.value());
        if (watch.captions.size() == watch.cancel_after) watch.child->replaying = false;
    }
    return 0;
}

    // A bitmap's pixels, rows top down, 0xRRGGBB.
inline std::vector<std::uint32_t> bitmap_pixels(platform::DeviceContext dc, platform::GdiObject bitmap,
                                                int width = kClientWidth,
                                                int height = kClientHeight) {
    platform::BitmapInfo info;
    info.width = width;
    info.height = -height;
    info.bit_count = 32;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(width) * height * 4);
    EXPECT_TRUE(platform::get_dib_bits(dc, bitmap, 0, height, info, bits,
                                       platform::ColorUse::kRgbColors)
                    .ok());
    std::vector<std::uint32_t> colours;
    for (std::size_t i = 0; i < bits.size(); i += 4) {
        colours.push_back((bits[i + 2] << 16) | (bits[i + 1] << 8) | bits[i]);
    }
    return colours;
}

class MetafileChildTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::DisplaySettings display;
        display.bits_per_pixel = 32;
        platform::set_display_settings(display);
        rwin_settings() = {};
        (void)platform::register_window_class({"RwinMetafileChild",
                                               &platform::default_window_procedure, 0});
        window_ = platform::create_window("RwinMetafileChild", "", 0).value();
        ASSERT_EQ(platform::set_client_size(window_, {kClientWidth, kClientHeight}),
                  platform::Win32Error::kSuccess);
        child_.kind = kRwinMetafileChild;
        std::snprintf(child_.name, sizeof child_.name, "vista");
        child_.instance = 2;
        child_.palette.count = 4;
        child_.palette.entries[1] = {255, 0, 0, 0};
        child_.palette.entries[2] = {0, 0, 255, 0};
        child_.palette.entries[3] = {0, 255, 0, 0};
    }
    void TearDown() override {
        rwin_release_metafile(child_);
        (void)platform::destroy_window(window_);
        platform::set_display_settings(platform::DisplaySettings{});
    }

    // A 32500 x 8125 image, y up: the left half red in `strips` strips, the right half blue, a
    // green square at the top left.
    void record_scene(int strips) {
        ASSERT_TRUE(rwin_metafile_begin(child_, 32500, 8125));
        rwin_metafile_palette(child_, rwin_settings().use_palette != 0);
        const bool relative = rwin_settings().use_palette != 0;
        for (int i = 0; i < strips; ++i) {
            const int left = 16250 * i / strips, right = 16250 * (i + 1) / strips;
            const platform::Point strip[] = {{left, 0}, {right, 0}, {right, 8125}, {left, 8125}};
            rwin_metafile_polygon(child_, 1, strip, relative);
        }
        const platform::Point blue[] = {{16250, 0}, {32500, 0}, {32500, 8125}, {16250, 8125}};
        rwin_metafile_polygon(child_, 2, blue, relative);
        const platform::Point green[] = {{0, 6500}, {1625, 6500}, {1625, 8125}, {0, 8125}};
        rwin_metafile_polygon(child_, 3, green, relative);
        ASSERT_TRUE(rwin_metafile_end(child_));
    }

    // The scene as it shows in 200 x 50 dots (rows top down, 0xRRGGBB).
    static void expect_scene_pixels(const std::vector<std::uint32_t>& pixels) {
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kClientWidth * kClientHeight));
        const auto at = [&](int x, int y) { return pixels[y * kClientWidth + x]; };
        EXPECT_EQ(at(50, 30), kRed);
        EXPECT_EQ(at(99, 49), kRed);
        EXPECT_EQ(at(150, 25), kBlue);
        EXPECT_EQ(at(150, 2), kBlue);
        EXPECT_EQ(at(3, 3), kGreen);
        EXPECT_EQ(at(3, 20), kRed);
    }

    std::vector<std::uint32_t> backing_pixels() const {
        const auto dc = platform::create_compatible_dc({}).value();
        const auto pixels = bitmap_pixels(dc, child_.backing);
        (void)platform::delete_dc(dc);
        return pixels;
    }

    std::vector<std::uint32_t> window_pixels() const {
        const auto screen = platform::get_dc(0).value();
        const auto memory = platform::create_compatible_dc(screen).value();
        const auto bitmap =
            platform::create_compatible_bitmap(screen, kClientWidth, kClientHeight).value();
        (void)platform::select_object(memory, bitmap);
        const auto own = platform::get_dc(window_).value();
        (void)platform::bit_blt(memory, {0, 0}, {kClientWidth, kClientHeight}, own, {0, 0},
                                platform::raster_op::kSourceCopy);
        (void)platform::release_dc(window_, own);
        (void)platform::select_object(memory,
                                      platform::stock_object(platform::StockObject::kDefaultBitmap));
        const auto pixels = bitmap_pixels(memory, bitmap);
        (void)platform::delete_object(bitmap);
        (void)platform::delete_dc(memory);
        (void)platform::release_dc(0, screen);
        return pixels;
    }

    platform::WindowHandle window_ = 0;
    RenderChild child_;
};

}  // namespace rwin_testing
