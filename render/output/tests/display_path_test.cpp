// The output-device layer end to end: the test build of the rendering library loaded into the
// host stand-in, whose display driver serves the shared display request buffer over viewport 1.
// A gradient written into the viewport is read back through the layer and, from the drawing
// window's PNG, by netpbm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "render/output/tests/probe_on_display.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace {

constexpr int kWidth = 200, kHeight = 100;
constexpr int kWindowHeight = 480;

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    std::tuple<int, int, int> at(int x, int y) const {
        const unsigned char* p = &rgb[3 * (static_cast<std::size_t>(y) * width + x)];
        return {p[0], p[1], p[2]};
    }
};

// A binary PPM (P6, maxval 255).
Picture read_ppm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    Picture picture;
    in >> magic >> picture.width >> picture.height >> maxval;
    in.get();
    picture.rgb.resize(3 * static_cast<std::size_t>(picture.width) * picture.height);
    in.read(reinterpret_cast<char*>(picture.rgb.data()),
            static_cast<std::streamsize>(picture.rgb.size()));
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(maxval, 255);
    return picture;
}

// The renderer's standard palette for eight-bit devices (entry 39 may take the background).
std::set<std::tuple<int, int, int>> standard_palette() {
    std::set<std::tuple<int, int, int>> colours{{0, 0, 0}};
    for (int v : {26, 77, 128, 179, 230, 243}) {
        colours.insert({v, 0, 0});
        colours.insert({0, v, 0});
        colours.insert({0, 0, v});
        colours.insert({v, v, v});
        if (v != 243) {
            colours.insert({v, v, 0});
            colours.insert({0, v, v});
            colours.insert({v, 0, v});
        }
    }
    for (int r = 0; r < 256; r += 51)
        for (int g = 0; g < 256; g += 51)
            for (int b = 0; b < 256; b += 51) colours.insert({r, g, b});
    return colours;
}

class DisplayPathTest : public ProbeOnDisplayTest,
                        public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        ProbeOnDisplayTest::SetUp();
        quillhost::DrawingWindowOptions window;
        window.backing_store = true;
        ASSERT_NO_FATAL_FAILURE(open(GetParam(), RENDER_PROBE, window));
        probe_ = probe_entry<int(int, int, const char*)>("rnd_probe_gradient");
        ASSERT_NE(probe_, nullptr);
    }
    // The window's PNG as netpbm reads it, cut to the rows the gradient went to (image row 0
    // is the window's bottom row).
    Picture window_picture() {
        const std::string png = dir_.path() + "/window.png";
        EXPECT_EQ(session_->window().write_png(png), platform::Win32Error::kSuccess);
        const std::string cut = dir_.path() + "/cut.ppm";
        const auto result = quill::testing::run_command(
            "pngtopnm '" + png + "' | pamcut -left 0 -top " +
            std::to_string(kWindowHeight - kHeight) + " -width " + std::to_string(kWidth) +
            " -height " + std::to_string(kHeight) + " > '" + cut + "'");
        EXPECT_EQ(result.status, 0) << result.output;
        Picture picture = read_ppm(cut);
        std::remove(png.c_str());
        std::remove(cut.c_str());
        return picture;
    }

    int (*probe_)(int, int, const char*) = nullptr;
};

TEST_P(DisplayPathTest, GradientReachesTheViewportAndReadsBack) {
    const std::string read_back = dir_.path() + "/read-back.ppm";
    const bool eight_bit = std::getenv("QUILL_SCREEN_DEPTH") != nullptr &&
                           std::string(std::getenv("QUILL_SCREEN_DEPTH")) == "8";
    EXPECT_EQ(probe_(kWidth, kHeight, read_back.c_str()), 0);
    const Picture rows = read_ppm(read_back);
    const Picture window = window_picture();
    ASSERT_EQ(window.rgb.size(), rows.rgb.size());
    EXPECT_TRUE(window.rgb == rows.rgb) << "the rows read back differ from the window";
    const auto palette = standard_palette();
    int off_palette = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const auto [r, g, b] = window.at(x, y);
            const int image_y = kHeight - 1 - y;
            const int want_r = x * 255 / (kWidth - 1), want_g = image_y * 255 / (kHeight - 1);
            if (!eight_bit) {
                ASSERT_EQ(window.at(x, y), std::make_tuple(want_r, want_g, 128)) << x << "," << y;
                continue;
            }
            // The display keeps its entries at its own colour resolution.
            off_palette += std::none_of(palette.begin(), palette.end(), [&](const auto& c) {
                return std::abs(std::get<0>(c) - r) < 8 && std::abs(std::get<1>(c) - g) < 8 &&
                       std::abs(std::get<2>(c) - b) < 8;
            });
            // Dithering keeps each pixel near its colour.
            EXPECT_LE(std::abs(r - want_r) + std::abs(g - want_g) + std::abs(b - 128), 160)
                << x << "," << y;
        }
    }
    EXPECT_EQ(off_palette, 0);
    std::remove(read_back.c_str());
}

INSTANTIATE_TEST_SUITE_P(Drivers, DisplayPathTest, ::testing::Values(PLAINDA_LIBRARY, BRISCA_LIBRARY),
                         [](const auto& info) { return info.index == 0 ? "plainda" : "brisca"; });

}  // namespace
