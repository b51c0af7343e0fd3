// The front end's rows on a recording display: each rendered pixel repeated by the sub-sampling
// factor across and down, red and blue in the device's order, the progress lines and the
// quiet-display word; and the vertex order a polygon reaches the core in.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/data/render_config.h"
#include "render/output/tests/picture_device.h"
#include "render/pipeline/render_front.h"

namespace {

class FrontRowsTest : public OutputHostTest {
  protected:
    // Renders the rows of an image `width` x `height` whose pixel (x, y) is `pixel(x, y)`
    // (red, green, blue bytes from the low end) onto a 24-bit display of 8 x 6.
    template <typename Pixel>
    void put_image(int width, int height, int factor, Pixel pixel) {
        picture_device() = PictureDevice{};
        picture_device().width = 8;
        picture_device().height = 6;
        picture_device().open();
        FrontState& front = front_state();
        front.subsample = factor;
        row_.assign(static_cast<std::size_t>(width), 0);
        front.row = row_.data();
        image_ = ScanImage{};
        image_.width = static_cast<std::uint16_t>(width);
        image_.height = static_cast<std::uint16_t>(height);
        ASSERT_EQ(front_open_rows(&image_), 0);
        for (int r = 1; r <= height; ++r) {
            for (int x = 0; x < width; ++x) row_[static_cast<std::size_t>(x)] = pixel(x, r - 1);
            ASSERT_EQ(front_put_row(&image_, r, height), 0);
        }
        front_close_rows(&image_);
        front.row = nullptr;
        front.subsample = 1;
    }
    std::vector<std::uint32_t> row_;
    ScanImage image_{};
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

TEST(FrontFeed, PolygonsReachTheCoreInStripOrder) {
    struct Case {
        int count;
        bool reversed;
        std::vector<int> order;
    };
    const Case cases[] = {
        {5, false, {4, 0, 3, 1, 2}}, {5, true, {0, 4, 1, 3, 2}},
        {6, false, {5, 0, 4, 1, 3, 2}}, {4, false, {0, 1, 2, 3}},
        {4, true, {3, 2, 1, 0}},     {3, true, {2, 1, 0}},
    };
    for (const Case& c : cases) {
        std::vector<int> order;
        for (int k = 0; k < c.count; ++k) order.push_back(feed_source_vertex(k, c.count, c.reversed));
        EXPECT_EQ(order, c.order) << c.count << (c.reversed ? " reversed" : "");
    }
}

}  // namespace
