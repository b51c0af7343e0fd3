// The median-cut quantiser: reserved colours, splitting and its limits on made-up histograms, and
// on rendered pictures a palette about as good as netpbm's own median cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "render/output/tests/output_host.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace {

using QuantiserTest = OutputHostTest;

struct Colour {
    int r, g, b;
    bool operator==(const Colour&) const = default;
};

struct Built {
    std::vector<Colour> entries;
};

// Counts `pixels` (red-green-blue) and builds a palette of `wanted` entries with `flags`.
Built build(const std::vector<Colour>& pixels, int wanted, int flags) {
    std::vector<unsigned char> row;
    for (const Colour& c : pixels) {
        row.insert(row.end(), {static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g),
                               static_cast<unsigned char>(c.b)});
    }
    EXPECT_NE(quant_init(wanted, nullptr, nullptr, nullptr, 0, 0), 0);
    quant_add_row(row.data(), static_cast<int>(pixels.size()));
    unsigned char red[256], green[256], blue[256];
    const int n = quant_build(red, green, blue, flags);
    Built built;
    for (int i = 0; i < n; ++i) built.entries.push_back({red[i], green[i], blue[i]});
    return built;
}

// A box's entry is (lower + upper bound) x 8 on each axis: 16 x the cell for a single cell.
TEST_F(QuantiserTest, OneColourGivesOneEntry) {
    const Built built = build(std::vector<Colour>(50, {100, 20, 250}), 256, 0);
    EXPECT_EQ(built.entries, (std::vector<Colour>{{6 * 16, 16, 15 * 16}}));
}

TEST_F(QuantiserTest, ReservedColoursComeFirstInOrder) {
    const Built built = build({{200, 10, 10}, {10, 200, 10}}, 256, 7);
    ASSERT_GE(built.entries.size(), 32u);
    EXPECT_EQ(built.entries[0], (Colour{0, 0, 0}));
    for (int d = 1; d <= 7; ++d) EXPECT_EQ(built.entries[d], (Colour{32 * d, 32 * d, 32 * d}));
    std::vector<Colour> cube;
    for (int r : {64, 128, 192})
        for (int g : {64, 128, 192})
            for (int b : {64, 128, 192})
                if (r != g || g != b) cube.push_back({r, g, b});
    EXPECT_EQ(std::vector<Colour>(built.entries.begin() + 8, built.entries.begin() + 32), cube);
    // The picture's two colours follow: the lower part of a split keeps its place.
    EXPECT_EQ(std::vector<Colour>(built.entries.begin() + 32, built.entries.end()),
              (std::vector<Colour>{{192, 0, 0}, {0, 192, 0}}));
}

TEST_F(QuantiserTest, ReservationsNeedRoomLeft) {
    // (wanted, flags, entries reserved before the picture's colour)
    for (auto [wanted, flags, reserved] :
         {std::tuple{30, 3, 7}, std::tuple{9, 1, 7}, std::tuple{8, 1, 0}, std::tuple{28, 2, 24},
          std::tuple{27, 2, 0}, std::tuple{29, 6, 25}, std::tuple{1, 4, 1}}) {
        const Built built = build({{255, 255, 255}}, wanted, flags);
        const std::size_t expected = reserved < wanted ? reserved + 1 : reserved;
        EXPECT_EQ(built.entries.size(), expected) << wanted << " " << flags;
    }
}

TEST_F(QuantiserTest, SplitsAtTheMedianOfTheLongestAxis) {
    // Reds 0..15 cells, one pixel each in cells 0, 1, 2 and 13 pixels in cell 15: the median
    // cut keeps cells 0..2 below and 15 above.
    std::vector<Colour> pixels = {{0, 0, 0}, {16, 0, 0}, {32, 0, 0}};
    pixels.insert(pixels.end(), 13, {250, 0, 0});
    const Built two = build(pixels, 2, 0);
    EXPECT_EQ(two.entries, (std::vector<Colour>{{16, 0, 0}, {240, 0, 0}}));
    // Every box a single cell before the count is reached: fewer entries than wanted.
    EXPECT_EQ(build(pixels, 256, 0).entries.size(), 4u);
}

TEST_F(QuantiserTest, MapsOrderAndPixelSize) {
    unsigned char to_white[256];
    for (int i = 0; i < 256; ++i) to_white[i] = 255;
    const unsigned char bgr_pad[] = {10, 20, 200, 99};  // blue, green, red, pad
    const unsigned char pad_rgb[] = {99, 200, 20, 10};  // pad, red, green, blue
    unsigned char red[256], green[256], blue[256];
    for (auto [pixel, order] : {std::tuple{bgr_pad, 1}, std::tuple{pad_rgb, 0}}) {
        ASSERT_EQ(quant_init(300, nullptr, nullptr, nullptr, order, 1), 256);
        quant_add_row(pixel, 1);
        ASSERT_EQ(quant_build(red, green, blue, 0), 1);
        EXPECT_EQ((Colour{red[0], green[0], blue[0]}), (Colour{192, 16, 0}));
    }
    ASSERT_EQ(quant_init(0, to_white, nullptr, nullptr, 0, 1), 256);
    quant_add_row(pad_rgb, 1);
    ASSERT_EQ(quant_build(red, green, blue, 0), 1);
    EXPECT_EQ((Colour{red[0], green[0], blue[0]}), (Colour{240, 16, 0}));
}

TEST_F(QuantiserTest, NothingWithoutAHistogram) {
    unsigned char red[256], green[256], blue[256];
    EXPECT_EQ(quant_build(red, green, blue, 0), 0);
    ASSERT_EQ(quant_init(16, nullptr, nullptr, nullptr, 0, 0), 16);
    quant_free();
    quant_add_row(red, 1);
    EXPECT_EQ(quant_build(red, green, blue, 0), 0);
}

// ---- Against netpbm's median cut on rendered pictures ---------------------------------------

// A lit sphere of one colour over a background ramp, shaded in floating point: many colours.
std::vector<Colour> shaded_sphere(int size, Colour base, double shininess) {
    std::vector<Colour> pixels;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double u = (2.0 * x + 1 - size) / size, v = (size - 2.0 * y - 1) / size;
            const double rr = u * u + v * v;
            if (rr >= 1) {
                const int ramp = 40 + 120 * y / size;
                pixels.push_back({ramp / 3, ramp / 2, ramp});
                continue;
            }
            const double z = std::sqrt(1 - rr);
            const double diffuse = std::max(0.0, (-0.4 * u + 0.5 * v + 0.77 * z));
            const double highlight = std::pow(std::max(0.0, z * 0.9 + v * 0.3), shininess);
            auto channel = [&](int c) {
                return std::clamp(static_cast<int>(c * (0.15 + 0.8 * diffuse) + 255 * highlight), 0,
                                  255);
            };
            pixels.push_back({channel(base.r), channel(base.g), channel(base.b)});
        }
    }
    return pixels;
}

std::string ppm_of(const std::vector<Colour>& pixels, int size) {
    std::string text = "P6\n" + std::to_string(size) + " " + std::to_string(size) + "\n255\n";
    for (const Colour& c : pixels) {
        text += static_cast<char>(c.r);
        text += static_cast<char>(c.g);
        text += static_cast<char>(c.b);
    }
    return text;
}

// A binary PPM of maximum value 255 as red-green-blue colours.
std::vector<Colour> read_ppm(const std::string& text) {
    int width = 0, height = 0, max = 0, consumed = 0;
    if (std::sscanf(text.c_str(), "P6 %d %d %d%n", &width, &height, &max, &consumed) != 3 ||
        max != 255) {
        ADD_FAILURE() << "not a PPM";
        return {};
    }
    const std::size_t count = static_cast<std::size_t>(width) * height;
    std::vector<Colour> pixels;
    for (std::size_t i = static_cast<std::size_t>(consumed) + 1;
         i + 2 < text.size() && pixels.size() < count; i += 3) {
        pixels.push_back({static_cast<unsigned char>(text[i]),
                          static_cast<unsigned char>(text[i + 1]),
                          static_cast<unsigned char>(text[i + 2])});
    }
    EXPECT_EQ(pixels.size(), count);
    return pixels;
}

double mean_squared_error(const std::vector<Colour>& pixels, const std::vector<Colour>& palette) {
    double sum = 0;
    for (const Colour& p : pixels) {
        int best = std::numeric_limits<int>::max();
        for (const Colour& e : palette) {
            const int dr = p.r - e.r, dg = p.g - e.g, db = p.b - e.b;
            best = std::min(best, dr * dr + dg * dg + db * db);
        }
        sum += best;
    }
    return sum / static_cast<double>(pixels.size());
}

TEST_F(QuantiserTest, AboutAsGoodAsAnIndependentMedianCut) {
    constexpr int kSize = 96;
    quill::testing::TempDir dir;
    for (auto [base, shininess] :
         {std::tuple{Colour{220, 60, 40}, 20.0}, std::tuple{Colour{60, 200, 90}, 60.0},
          std::tuple{Colour{200, 180, 230}, 8.0}}) {
        // The histogram keeps 16 levels a component, and a single cell's entry is its lower
        // corner: both quantisers see the picture at that resolution, so the test compares the
        // choice of boxes.
        std::vector<Colour> pixels = shaded_sphere(kSize, base, shininess);
        for (Colour& c : pixels) c = {c.r & 0xF0, c.g & 0xF0, c.b & 0xF0};
        const std::string file = dir.write("picture.ppm", ppm_of(pixels, kSize));
        const auto theirs =
            quill::testing::run_command("pnmcolormap 256 '" + file + "' 2>/dev/null");
        ASSERT_EQ(theirs.status, 0);
        const std::vector<Colour> their_palette = read_ppm(theirs.output);
        ASSERT_FALSE(their_palette.empty());
        ASSERT_LE(their_palette.size(), 256u);
        const double our_error = mean_squared_error(pixels, build(pixels, 256, 0).entries);
        const double their_error = mean_squared_error(pixels, their_palette);
        EXPECT_LE(our_error, 1.5 * their_error)
            << shininess << ": " << our_error << " against " << their_error;
    }
}

}  // namespace
