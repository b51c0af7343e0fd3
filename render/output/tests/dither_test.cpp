// Dithering rows onto a palette, the renderer's standard palette and the merge of an image
// palette into the display's; rows worked out by hand.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "render/output/tests/output_host.h"

namespace {

using DitherTest = OutputHostTest;

struct Palette {
    std::vector<unsigned char> red, green, blue;
    explicit Palette(std::vector<std::vector<int>> entries) {
        for (const auto& e : entries) {
            red.push_back(static_cast<unsigned char>(e[0]));
            green.push_back(static_cast<unsigned char>(e[1]));
            blue.push_back(static_cast<unsigned char>(e[2]));
        }
    }
    int init(int width, int clamp, int order = 0, bool four = false) const {
        return dith_init(static_cast<int>(red.size()), red.data(), green.data(), blue.data(), width,
                         clamp, order, nullptr, nullptr, nullptr, four);
    }
};

// A row of grey pixels.
std::vector<unsigned char> greys(std::vector<int> values) {
    std::vector<unsigned char> row;
    for (int v : values) row.insert(row.end(), 3, static_cast<unsigned char>(v));
    return row;
}

std::vector<int> red_errors(const std::int16_t* errors, int width) {
    std::vector<int> out;
    for (int i = 0; i < width + 2; ++i) out.push_back(errors[3 * i]);
    return out;
}

TEST_F(DitherTest, TheFirstColourInACellDecidesIt) {
    const Palette palette({{120, 120, 120}, {150, 150, 150}});
    for (auto [first, second, expected] :
         {std::tuple{143, 129, 1}, std::tuple{129, 143, 0}}) {  // one cell: 128..143
        ASSERT_EQ(palette.init(2, 0), 1);
        unsigned char out[2];
        dith_map_row(greys({first, second}).data(), out, 2);
        EXPECT_EQ(out[0], expected);
        EXPECT_EQ(out[1], expected);
        dith_free();
    }
}

TEST_F(DitherTest, ErrorsSpreadByHand) {
    const Palette palette({{0, 0, 0}, {255, 255, 255}});
    ASSERT_EQ(palette.init(3, 255), 1);
    unsigned char out[3];
    dith_map_row(greys({100, 100, 100}).data(), out, 3);
    EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int>{0, 1, 0}));
    // The second row starts from the errors the first left below it (the middle one stored by
    // the pixel above, not added to); the row of errors it used comes back.
    const std::int16_t* used = dith_map_row(greys({100, 100, 100}).data(), out, 3);
    EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(red_errors(used, 3), (std::vector<int>{18, 6, 40, -47, 31}));
    dith_free();

    // The component is clamped to 0..255 before the error is taken; the error is limited to the
    // clamp below 255, and with clamp 0 none is carried.
    struct Case {
        int clamp;
        std::vector<int> errors;
    } cases[] = {{255, {0, 0, 64, 0, -64}}, {10, {0, 0, 7, 0, -4}}, {0, {}}};
    for (const Case& c : cases) {
        ASSERT_EQ(palette.init(3, c.clamp), 1);
        used = dith_map_row(greys({120, 255, 130}).data(), out, 3);
        EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int>{0, 1, 1})) << c.clamp;
        if (c.clamp > 0) {
            EXPECT_EQ(red_errors(used, 3), c.errors) << c.clamp;
        }
        dith_free();
    }
}

TEST_F(DitherTest, PixelLayouts) {
    const Palette palette({{255, 0, 0}, {0, 0, 255}});
    struct Case {
        int order;
        bool four;
        std::vector<unsigned char> pixel;
    } cases[] = {
        {0, true, {9, 0, 0, 250}},  // the pad byte comes first
        {1, true, {250, 0, 0, 9}},  // blue, green, red, pad
        {1, false, {250, 0, 0}},
        {0, false, {0, 0, 250}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(palette.init(1, 0, c.order, c.four), 1);
        unsigned char out = 7;
        dith_map_row(c.pixel.data(), &out, 1);
        EXPECT_EQ(out, 1) << c.order << c.four;
        dith_free();
    }
    EXPECT_EQ(palette.init(0, 0), 0);
}

TEST_F(DitherTest, AnEmptyCandidateListSearchesTheWholePalette) {
    // Both entries lie far from the coarse cell of (0, 0, 0): its candidate list is empty.
    const Palette palette({{250, 250, 250}, {130, 130, 130}});
    ASSERT_EQ(palette.init(1, 0), 1);
    unsigned char out = 0;
    dith_map_row(greys({0}).data(), &out, 1);
    EXPECT_EQ(out, 1);
    dith_free();
}

TEST_F(DitherTest, StandardPaletteTakesTheBackground) {
    lend_display_buffer(4000);
    struct Case {
        int background[3];
        int entry39[3];
    } cases[] = {{{243, 243, 243}, {243, 243, 243}}, {{1, 2, 3}, {1, 2, 3}}};
    for (const Case& c : cases) {
        output_host().display_driver = [&c](unsigned char* request, int) {
            if (drq_word(request, 0) == DRQ_PALETTE_GET && drq_word(request, 2) == -2) {
                drq_set_word(request, 2, 0);
                for (int k = 0; k < 3; ++k) drq_set_word(request, 4 + 2 * k, c.background[k]);
            }
        };
        unsigned char red[256] = {}, green[256] = {}, blue[256] = {};
        pal_fill_standard(red, green, blue);
        EXPECT_EQ((std::vector<int>{red[39], green[39], blue[39]}),
                  (std::vector<int>(c.entry39, c.entry39 + 3)));
        EXPECT_EQ((std::vector<int>{red[1], red[6], green[7], blue[18], red[19], blue[19], red[33],
                                    blue[33], red[40], blue[41], red[255], green[255]}),
                  (std::vector<int>{26, 243, 26, 243, 26, 0, 230, 230, 0, 51, 255, 255}));
    }
}

TEST(PaletteMerge, ImageEntriesFollowTheFixedOnes) {
    unsigned char fixed[16 * 3] = {};
    unsigned char recorded[256 * 3];
    for (int i = 0; i < 256; ++i) {
        recorded[3 * i] = static_cast<unsigned char>(i);
        recorded[3 * i + 1] = recorded[3 * i + 2] = 0;
    }
    unsigned char merged[256 * 3], map[256];
    // 16 + 100 fit: index i goes to 16 + i.
    EXPECT_EQ(pal_merge(fixed, 16, recorded, 100, 256, -1, merged, map), 116);
    EXPECT_EQ(map[0], 16);
    EXPECT_EQ(map[99], 115);
    EXPECT_EQ(merged[3 * 115], 99);
    // 16 + 250 into 256: ten go; with all neighbours equally near, the highest ones go first
    // and take the entry below them.
    EXPECT_EQ(pal_merge(fixed, 16, recorded, 250, 256, 5, merged, map), 256);
    EXPECT_EQ(map[239], 255);
    EXPECT_EQ(map[249], 255);
    EXPECT_EQ(map[240], 255);
    EXPECT_EQ(map[1], 17);
    EXPECT_EQ(map[0], 5);  // the display's background
    EXPECT_EQ(merged[3 * 255], 239);
    // Of close pairs, the nearer one goes.
    recorded[3 * 50] = 49;  // equals entry 49
    EXPECT_EQ(pal_merge(fixed, 16, recorded, 241, 256, -1, merged, map), 256);
    EXPECT_EQ(map[50], map[49]);
    EXPECT_EQ(map[51], 16 + 50);
}

}  // namespace
