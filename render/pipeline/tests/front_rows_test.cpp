// The front end's rows on a recording display: each rendered pixel repeated by the sub-sampling
// factor across and down, red and blue in the device's order, the progress lines and the
// quiet-display word; the vertex order a polygon reaches the core in; and the material preview
// painted into a dialog's image tile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "render/data/pref_items.h"
#include "render/data/render_config.h"
#include "render/output/tests/picture_device.h"
#include "render/pipeline/render_front.h"
#include "render/pipeline/stats.h"

namespace {

class FrontRowsTest : public OutputHostTest {
  protected:
    // Renders the rows of an image `width` x `height` whose pixel (x, y) is `pixel(x, y)`
    // (red, green, blue bytes from the low end) onto a 24-bit display of 8 x 6.
    template <typename Pixel>
    void put_image(int width, int height, int factor, Pixel pixel) {
        if (!shown_) {
            picture_device() = PictureDevice{};
            picture_device().width = 8;
            picture_device().height = 6;
            picture_device().open();
        }
        FrontState& front = front_state();
        front.subsample = factor;
        row_.assign(static_cast<std::size_t>(width), 0);
        front.row = row_.data();
        image_ = ScanImage{};
        image_.width = static_cast<std::uint16_t>(width);
        image_.height = static_cast<std::uint16_t>(height);
        ASSERT_EQ(front_open_rows(&image_), 0);
        for (int r = 1; r <= height; ++r) {
            // As the core leaves it: rendered pixels over what the row was prepared with.
            for (int x = 0; x < width; ++x) {
                const std::uint32_t value = pixel(x, r - 1);
                if (value != kNothingRendered) row_[static_cast<std::size_t>(x)] = value;
            }
            ASSERT_EQ(front_put_row(&image_, r, height), 0);
        }
        front_close_rows(&image_);
        front.row = nullptr;
        front.subsample = 1;
    }
    // Shows a picture on an 8 x 6 display of `bytes` a pixel behind the host display path, for
    // put_image to render over: pixel (x, y) of device row y (0 the bottom) is shown(x, y).
    template <typename Shown>
    void show_picture(int bytes, Shown shown) {
        picture_device() = PictureDevice{};
        picture_device().width = 8;
        picture_device().height = 6;
        picture_device().bytes = bytes;
        lend_display_buffer(4000);
        picture_device().open_viewport();
        PictureDevice& d = picture_device();
        for (int i = 0; i < 256; ++i) d.palette[i] = {i, 255 - i, (i * 3) % 256};
        for (int y = 0; y < d.height; ++y) {
            for (int x = 0; x < d.width; ++x) {
                const std::uint32_t rgb = shown(x, y);
                unsigned char* p = &d.pixels[(static_cast<std::size_t>(y) * d.width + x) * bytes];
                if (bytes == 1) {
                    p[0] = static_cast<unsigned char>(rgb);  // an index
                } else {
                    p[0] = static_cast<unsigned char>(rgb >> 16);  // blue first
                    p[1] = static_cast<unsigned char>(rgb >> 8);
                    p[2] = static_cast<unsigned char>(rgb);
                }
            }
        }
        shown_ = true;
    }
    static constexpr std::uint32_t kNothingRendered = 0xFFFFFFFF;
    std::vector<std::uint32_t> row_;
    ScanImage image_{};
    bool shown_ = false;
};

std::uint32_t pixel_of(int x, int y) {
    return static_cast<std::uint32_t>(10 + 20 * x) | static_cast<std::uint32_t>(100 + 30 * y) << 8 |
           static_cast<std::uint32_t>(5 * x + y) << 16;
}

TEST_F(FrontRowsTest, ASubsamplingFactorOfTwoCoversTwoByTwoDevicePixels) {
    put_image(4, 3, 2, pixel_of);
    const std::vector<unsigned char> shown = picture_device().rgb(0, 0, 8, 6);  // top row first
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            const std::uint32_t expected = pixel_of(x / 2, y / 2);
            const unsigned char* p = &shown[static_cast<std::size_t>(y * 8 + x) * 3];
            EXPECT_EQ(p[0], expected & 0xFF) << x << "," << y;
            EXPECT_EQ(p[1], (expected >> 8) & 0xFF) << x << "," << y;
            EXPECT_EQ(p[2], (expected >> 16) & 0xFF) << x << "," << y;
        }
    }
    EXPECT_EQ(picture_device().outside, 0);
}

TEST_F(FrontRowsTest, UnderMergeTheImageShownIsTheBackground) {
    // Rendered pixels on the diagonal only; the rest of each row keeps what the display showed,
    // without MERGE the background (black).
    auto diagonal = [](int x, int y) { return x == y ? pixel_of(x, y) : kNothingRendered; };
    auto shown = [](int x, int y) {
        return static_cast<std::uint32_t>(0x102030 + 0x010101 * (x + 8 * y));
    };
    for (const int merge : {1, 0}) {
        pref_set_short(8, merge);
        show_picture(3, shown);
        put_image(8, 6, 1, diagonal);
        const std::vector<unsigned char> after = picture_device().rgb(0, 0, 8, 6);  // top first
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 8; ++x) {
                const std::uint32_t expected = x == y  ? pixel_of(x, y)
                                               : merge ? shown(x, 5 - y)
                                                       : 0;
                const unsigned char* p = &after[static_cast<std::size_t>(y * 8 + x) * 3];
                const std::uint32_t got = p[0] | p[1] << 8 | p[2] << 16;
                EXPECT_EQ(got, expected) << "merge " << merge << " at " << x << "," << y;
            }
        }
    }
    pref_set_short(8, 0);
}

TEST_F(FrontRowsTest, ProgressIsPrintedUnlessTheDisplayIsQuiet) {
    // A configuration record as the load makes it, with the quiet-display word set or not.
    for (const int quiet : {0, 1}) {
        RenderConfigRecord record{nullptr, 0, quiet};
        ASSERT_EQ(rcfg_record(), nullptr) << "no configuration is loaded in these tests";
        rcfg_record() = &record;
        host().printed.clear();
        put_image(4, 32, 1, pixel_of);
        rcfg_record() = nullptr;
        const std::string printed = host().printed_text();
        if (quiet != 0) {
            EXPECT_EQ(printed, "");
        } else {
            EXPECT_NE(printed.find(" 50%"), std::string::npos) << printed;
            EXPECT_NE(printed.find("100%"), std::string::npos) << printed;
        }
    }
}

TEST_F(FrontRowsTest, TheOutputFileAskedForIsRecordedAmongTheStatistics) {
    rdev_select_file();
    rdev_set_slot_entry(DeviceSide::file, recording_device);
    host().variables["DWGNAME"] = {RV_STRING, 0, "office.json"};
    StatsState& stats = stats_state();
    stats_free_list(&stats.items);
    stats.overall = stats_add_timer(&stats.items, "Total Time:", 2);
    stats.overall->started -= 100;  // running for 100 seconds
    EXPECT_EQ(front_ask_output_file(), 0);
    EXPECT_GE(stats.overall->seconds, 100.0) << "stopped while the name was asked for";
    std::string found;
    for (const StatsItem* item = stats.items; item != nullptr; item = item->next) {
        if (std::string(item->label) == rnd_message(64, 25)) found = item->text;
    }
    EXPECT_EQ(found, "office");
    // A device that asks again, and the user declines the file dialog: the render stops.
    output_host().device_reply = [](unsigned char* request) {
        if (drq_word(request, 2) == 1) drq_set_word(request, 2, 8);
    };
    EXPECT_EQ(front_ask_output_file(), -5001);
    stats_free_list(&stats.items);
    stats.overall = nullptr;
    host().variables.erase("DWGNAME");
}

TEST(FrontFeed, PolygonsReachTheCoreInStripOrder) {
    struct Case {
        int count;
        bool reversed;
        std::vector<int> order;
    };
    const Case cases[] = {
        {5, false, {4, 0, 3, 1, 2}}, {5, true, {0, 4, 1, 3, 2}}, {6, false, {5, 0, 4, 1, 3, 2}},
        {4, false, {0, 1, 2, 3}},    {4, true, {3, 2, 1, 0}},    {3, true, {2, 1, 0}},
    };
    for (const Case& c : cases) {
        std::vector<int> order;
        for (int k = 0; k < c.count; ++k)
            order.push_back(feed_source_vertex(k, c.count, c.reversed));
        EXPECT_EQ(order, c.order) << c.count << (c.reversed ? " reversed" : "");
    }
}

// The image tile "sample" of dialog 7, 48 x 40, as colour numbers; -1 where nothing was drawn.
struct SampleTile {
    std::vector<int> raster = std::vector<int>(48 * 40, -1);
    std::vector<std::string> error_texts;  // what tile "error" was set to
    bool drawing = false;
};
SampleTile& sample_tile() {
    static SampleTile tile;
    return tile;
}

class SampleTileTest : public FrontRowsTest {
  protected:
    void SetUp() override {
        FrontRowsTest::SetUp();
        sample_tile() = SampleTile{};
        table_ = *rnd_host_table();
        table_.qel_dlg_tile_size = [](QelDialog dialog, const char* key, int* width, int* height) {
            if (dialog != 7 || std::string(key) != "sample") return RTFAULT;
            *width = 48;
            *height = 40;
            return RTNORM;
        };
        table_.qel_dlg_image_start = [](QelDialog dialog, const char* key) {
            sample_tile().drawing = dialog == 7 && std::string(key) == "sample";
            return RTNORM;
        };
        table_.qel_dlg_image_fill = [](int x, int y, int width, int height, int colour) {
            SampleTile& tile = sample_tile();
            EXPECT_TRUE(tile.drawing);
            EXPECT_TRUE(x >= 0 && y >= 0 && x + width <= 48 && y + height <= 40);
            for (int row = y; row < y + height; ++row) {
                for (int col = x; col < x + width; ++col) {
                    tile.raster[static_cast<std::size_t>(row * 48 + col)] = colour;
                }
            }
            return RTNORM;
        };
        table_.qel_dlg_image_end = [] {
            sample_tile().drawing = false;
            return RTNORM;
        };
        table_.qel_dlg_set_tile = [](QelDialog dialog, const char* key, const char* text) {
            if (dialog != 7 || std::string(key) != "error") return RTFAULT;
            sample_tile().error_texts.emplace_back(text);
            return RTNORM;
        };
        rnd_bind_host_table(&table_);
    }
    HostFunctionTable table_{};
};

TEST_F(SampleTileTest, TheSampleSpherePaintsItsDiscIntoTheTile) {
    picture_device() = PictureDevice{};
    picture_device().open();
    Material* material = mat_init(mat_new_zeroed());
    const float red[3] = {0.9F, 0.2F, 0.1F};
    mat_set_diffuse(material, red, 0.8F);
    feed_render_sample(material, 7, "sample");
    mat_free(&material);
    const SampleTile& tile = sample_tile();
    const auto at = [&tile](int x, int y) {
        return tile.raster[static_cast<std::size_t>(y * 48 + x)];
    };
    ASSERT_NE(std::count(tile.raster.begin(), tile.raster.end(), -1), 48 * 40) << "nothing drawn";
    EXPECT_EQ(std::count(tile.raster.begin(), tile.raster.end(), -1), 0) << "every row drawn whole";
    const int background = at(0, 0);
    for (const auto& [x, y] : {std::pair{47, 0}, std::pair{0, 39}, std::pair{47, 39}}) {
        EXPECT_EQ(at(x, y), background) << "corner " << x << "," << y;
    }
    // The disc: its centre and points halfway to its edge are shaded, not the background.
    for (const auto& [x, y] : {std::pair{24, 20}, std::pair{18, 20}, std::pair{30, 20},
                               std::pair{24, 14}, std::pair{24, 26}}) {
        EXPECT_NE(at(x, y), background) << x << "," << y;
    }
    std::map<int, int> shades;
    for (int x = 12; x < 36; ++x) ++shades[at(x, 20)];
    EXPECT_GE(shades.size(), 3u) << "a lit sphere is shaded across";
    ASSERT_GE(tile.error_texts.size(), 3u);
    EXPECT_NE(tile.error_texts[0].find("25%"), std::string::npos) << tile.error_texts[0];
    EXPECT_EQ(tile.error_texts[tile.error_texts.size() - 2], "Sample of 40 rows done.");
    EXPECT_EQ(tile.error_texts.back(), "") << "the progress is cleared at the end";
}

}  // namespace
