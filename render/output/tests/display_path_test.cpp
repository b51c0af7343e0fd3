// The output-device layer end to end: the test build of the rendering library loaded into the
// host stand-in, whose display driver serves the shared display request buffer over viewport 1.
// A gradient written into the viewport is read back through the layer and, from the drawing
// window's PNG, by netpbm. The viewport saved by c:saveimg as Targa, TIFF and GIF is read by
// netpbm, libtiff's tools and gifsicle, and equals the window. A true-colour Targa replayed
// into the viewport of an 8-bit display goes through the prepared palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/draw/palettes.h"
#include "render/output/tests/probe_on_display.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace {

namespace model = quillhost::model;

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

// The largest difference of two pictures' components.
int largest_difference(const Picture& a, const Picture& b) {
    int largest = 0;
    for (std::size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); ++i) {
        largest = std::max(largest, std::abs(a.rgb[i] - b.rgb[i]));
    }
    return largest;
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
    // The bottom left `width` x `height` pixels of the window's PNG, as netpbm reads them.
    Picture window_corner(int width, int height) {
        const std::string png = dir_.path() + "/corner.png";
        EXPECT_EQ(session_->window().write_png(png), platform::Win32Error::kSuccess);
        const std::string cut = dir_.path() + "/corner.ppm";
        const auto result = quill::testing::run_command(
            "pngtopnm '" + png + "' | pamcut -left 0 -top " +
            std::to_string(kWindowHeight - height) + " -width " + std::to_string(width) +
            " -height " + std::to_string(height) + " > '" + cut + "'");
        EXPECT_EQ(result.status, 0) << result.output;
        Picture picture = read_ppm(cut);
        std::remove(png.c_str());
        std::remove(cut.c_str());
        return picture;
    }
    // A tool's decode of a file, as a binary PPM.
    Picture decoded(const std::string& command) {
        const std::string ppm = dir_.path() + "/decoded.ppm";
        const auto result =
            quill::testing::run_command(command + " 2>/dev/null | ppmtoppm > '" + ppm + "'");
        EXPECT_EQ(result.status, 0) << command;
        Picture picture = read_ppm(ppm);
        std::remove(ppm.c_str());
        return picture;
    }
    static model::LispValue text(const std::string& value) {
        return model::LispValue::of_string(value);
    }
    // The window's PNG as netpbm reads it, cut to the rows the gradient went to (image row 0
    // is the window's bottom row).
    Picture window_picture() { return window_corner(kWidth, kHeight); }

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
    // Eight-bit rows come back through the palette read on the display's scale (0..63) and
    // widened to 0..255, the window shows the same entries widened by the driver's shift.
    EXPECT_LE(largest_difference(window, rows), eight_bit ? 3 : 0)
        << "the rows read back differ from the window";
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

double psnr(const Picture& a, const Picture& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); ++i) {
        sum += (a.rgb[i] - b.rgb[i]) * (a.rgb[i] - b.rgb[i]);
    }
    return sum == 0 ? 99.0
                    : 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.rgb.size()) / sum);
}

TEST_P(DisplayPathTest, SavedViewportIsReadByTheTools) {
    const bool eight_bit = std::getenv("QUILL_SCREEN_DEPTH") != nullptr &&
                           std::string(std::getenv("QUILL_SCREEN_DEPTH")) == "8";
    const std::string read_back = dir_.path() + "/read-back.ppm";
    ASSERT_EQ(probe_(kWidth, kHeight, read_back.c_str()), 0);
    std::remove(read_back.c_str());
    struct Saved {
        const char* file;
        std::vector<std::string> tail;  // after the name and the format
        const char* decoder;
    };
    const Saved files[] = {
        {"plain.tga", {}, "tgatoppm"},
        {"packed.tga", {"A", "", "", "", "", "rle"}, "tgatoppm"},
        {"lzw.tif", {"A", "", "", "", "", "lzw"}, "tifftopnm"},
        {"pac.tif", {"A", "", "", "", "", "pac"}, "tifftopnm"},
        {"plain.gif", {}, "giftopnm"},
    };
    for (const Saved& f : files) {
        SCOPED_TRACE(f.file);
        const std::string file = f.file;
        const std::string base = dir_.path() + "/" + file.substr(0, file.size() - 4);
        std::vector<model::LispValue> args = {text(base), text(file.substr(file.size() - 3))};
        for (const std::string& item : f.tail) {
            args.push_back(item.empty() ? model::LispValue::nil() : text(item));
        }
        const auto answer = host_->call("c:saveimg", args);
        ASSERT_TRUE(answer && answer->kind == model::LispValue::Kind::kTrue);
        dir_.leave(f.file);
        const std::string path = "'" + dir_.path() + "/" + file + "'";
        const Picture theirs = decoded(std::string(f.decoder) + " " + path);
        ASSERT_GE(theirs.width, kWidth);
        ASSERT_GE(theirs.height, kHeight);
        const Picture window = window_corner(theirs.width, theirs.height);
        if (file.ends_with(".gif")) {
            EXPECT_GE(psnr(theirs, window), 20.0);
        } else {
            // An 8-bit file holds the palette read on the display's scale, widened to 0..255.
            EXPECT_LE(largest_difference(theirs, window), eight_bit ? 3 : 0)
                << "the saved pixels differ from the window";
        }
        if (file.ends_with(".gif")) {
            EXPECT_EQ(quill::testing::run_command("gifsicle --info " + path + " >/dev/null").status,
                      0);
        }
        if (file.ends_with(".tga")) {
            const auto tail = quill::testing::run_command("tail -c 26 " + path + " | tail -c 18");
            EXPECT_EQ(tail.output, std::string("TRUEVISION-XFILE.\0", 18));
        } else if (file.ends_with(".tif")) {
            EXPECT_EQ(
                quill::testing::run_command("tiffinfo -D " + path + " >/dev/null 2>&1").status, 0);
        }
    }
}

// A true-colour Targa replayed into the viewport of an 8-bit display goes through the prepared
// palette: with preference 12 at 30 a median cut of the picture behind the host's 16 entries,
// which stay as they were; at 10 the display's own palette, which stays whole and holds every
// colour shown. Either way the picture keeps a PSNR of at least 20 dB against the source.
TEST_P(DisplayPathTest, TrueColourReplayIntoAnEightBitViewportUsesThePreparedPalette) {
    if (std::getenv("QUILL_SCREEN_DEPTH") == nullptr ||
        std::string(std::getenv("QUILL_SCREEN_DEPTH")) != "8") {
        GTEST_SKIP() << "a 24-bit display takes the pixels themselves";
    }
    const std::string source = dir_.path() + "/source";
    ASSERT_EQ(quill::testing::run_command(
                  "pamgradient rgb:e0/30/30 rgb:30/30/e0 rgb:30/e0/30 rgb:f0/f0/40 120 80 | "
                  "pamtopnm > '" + source + ".ppm' && pamtotga -rgb '" + source + ".ppm' > '" +
                  source + ".tga'")
                  .status,
              0);
    dir_.leave("source.ppm");
    dir_.leave("source.tga");
    const Picture expected = read_ppm(source + ".ppm");
    const auto set_pref = probe_entry<void(int, int)>("rnd_probe_set_pref");
    ASSERT_NE(set_pref, nullptr);
    const auto palette = [&] {
        const auto entries =
            platform::palette_entries(session_->window().state().host_palette, 0, 256);
        EXPECT_TRUE(entries.ok());
        return entries.ok() ? entries.value() : std::vector<platform::PaletteEntry>{};
    };
    const auto same = [](const platform::PaletteEntry& a, const platform::PaletteEntry& b) {
        return a.red == b.red && a.green == b.green && a.blue == b.blue;
    };
    for (const int mode : {30, 10}) {
        SCOPED_TRACE(mode);
        set_pref(12, mode);
        const auto before = palette();
        const auto answer = host_->call("c:replay", {text(source), text("tga")});
        ASSERT_TRUE(answer && answer->kind == model::LispValue::Kind::kTrue);
        const auto after = palette();
        ASSERT_EQ(after.size(), 256u);
        const int kept = mode == 10 ? 256 : 16;
        for (int i = 0; i < kept; ++i) EXPECT_TRUE(same(before[i], after[i])) << i;
        const Picture shown = window_corner(expected.width, expected.height);
        if (mode == 10) {
            std::set<std::tuple<int, int, int>> colours;
            for (const auto& e : after) colours.insert({e.red, e.green, e.blue});
            for (int y = 0; y < shown.height; ++y) {
                for (int x = 0; x < shown.width; ++x) {
                    ASSERT_TRUE(colours.contains(shown.at(x, y))) << x << "," << y;
                }
            }
        } else {
            EXPECT_FALSE(std::equal(before.begin() + 16, before.end(), after.begin() + 16, same))
                << "the picture's palette was not loaded";
        }
        EXPECT_GE(psnr(shown, expected), 20.0);
    }
    set_pref(12, 30);
}

INSTANTIATE_TEST_SUITE_P(Drivers, DisplayPathTest,
                         ::testing::Values(PLAINDA_LIBRARY, BRISCA_LIBRARY),
                         [](const auto& info) { return info.index == 0 ? "plainda" : "brisca"; });

}  // namespace
