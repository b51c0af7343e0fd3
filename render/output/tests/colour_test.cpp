// Colour models, the colour of each colour index, the standard palettes, and the nearest
// entries; red-green-blue and hue-lightness-saturation checked against Python's colorsys.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "render/dialogs/rdlg.h"
#include "render/output/rout.h"
#include "testing/run_command.h"

namespace {

// Fixed tables pin the index lookups, hand-picked records pin the edges of clr_convert, and a grid
// run through Python pins the hue formulas. The converters overwrite the doubles they are given,
// so each check starts from a fresh array or reads the result of the call before it. The grid test
// needs python3 on the path.
TEST(ColourIndex, ColoursByRule) {
    struct Case {
        int index;
        // The colour is given at full brightness; the palette bytes are component times brightness
        // times 255, cut down. Index 13 has green 0.5 and brightness 0.65, so 82.875 becomes 82.
        double red, green, blue, brightness;
        // Brightness has no part in the cell: 10 and 18 share cell 1, 11 and 13 share cell 25.
        int cell;
        int bytes[3];  // the standard colour-index palette
    } cases[] = {
        {1, 1, 0, 0, 1, 1, {255, 0, 0}},
        {5, 0, 0, 1, 1, 17, {0, 0, 255}},
        {7, 1, 1, 1, 1, 49, {255, 255, 255}},
        {10, 1, 0, 0, 1, 1, {255, 0, 0}},
        {11, 1, 0.5, 0.5, 1, 25, {255, 127, 127}},
        {13, 1, 0.5, 0.5, 0.65, 25, {165, 82, 82}},
        {18, 1, 0, 0, 0.15, 1, {38, 0, 0}},
        {20, 1, 0.25, 0, 1, 2, {255, 63, 0}},
        {250, 1, 1, 1, 0.33, 49, {84, 84, 84}},
        {255, 1, 1, 1, 1.0, 49, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        IndexColour colour;
        clr_aci_to_colour(c.index, &colour);
        EXPECT_NEAR(colour.red, c.red, 1e-12) << c.index;
        EXPECT_NEAR(colour.green, c.green, 1e-12) << c.index;
        EXPECT_NEAR(colour.blue, c.blue, 1e-12) << c.index;
        EXPECT_NEAR(colour.brightness, c.brightness, 1e-12) << c.index;
        EXPECT_EQ(colour.cell, c.cell) << c.index;
        const StandardPalette& palette = clr_standard_palette();
        EXPECT_EQ((std::vector<int>{palette.red[c.index], palette.green[c.index],
                                    palette.blue[c.index]}),
                  (std::vector<int>{c.bytes[0], c.bytes[1], c.bytes[2]}))
            << c.index;
    }
    EXPECT_EQ(clr_standard_palette().red[0] + clr_standard_palette().green[0], 0);
}

TEST(ColourIndex, DialogStandardTable) {
    struct Case {
        int row, red, green, blue;
    } cases[] = {
        {0, 0, 0, 0},        {2, 255, 255, 0},    {9, 255, 255, 255},  {11, 255, 127, 127},
        {12, 165, 0, 0},     {13, 165, 82, 82},   {42, 165, 124, 0},   {43, 165, 145, 82},
        {240, 255, 0, 63},   {241, 255, 127, 159}, {243, 165, 82, 103}, {250, 84, 84, 84},
        {255, 255, 255, 255},
    };
    for (const Case& c : cases) {
        const unsigned char* row = clr_standard_index_table()[c.row];
        EXPECT_EQ((std::vector<int>{row[0], row[1], row[2]}),
                  (std::vector<int>{c.red, c.green, c.blue}))
            << c.row;
        double red, green, blue;
        clr_table_row(c.row, &red, &green, &blue);
        // The fractions come from the stored bytes, so row 13 gives a red of 165 / 255, about
        // 0.647, and not the 0.65 of the rule.
        EXPECT_DOUBLE_EQ(red, c.red / 255.0) << c.row;
    }
}

TEST(ColourModels, IndexConversionsAndTheirEdges) {
    double colour[3] = {10.6, 9, 9};  // read as index 11
    // Model 2 holds its index in the first slot alone, so the two 9s are ignored and overwritten.
    // The result is the byte 127 over 255, not the 0.5 that the rule gives for index 11.
    clr_convert(2, 0, colour);
    EXPECT_DOUBLE_EQ(colour[0], 1.0);
    EXPECT_DOUBLE_EQ(colour[1], 127 / 255.0);
    EXPECT_DOUBLE_EQ(colour[2], 127 / 255.0);
    clr_convert(0, 2, colour);
    EXPECT_EQ(colour[0], 11.0);
    // An index outside 0..255 after rounding, or NaN, leaves the record as it was.
    for (double index : {255.5, 300.0, -0.6, std::nan("")}) {
        // 255.5 rounds to 256 and -0.6 to -1, each just past an end of the range.
        double record[3] = {index, 0.25, 0.75};
        clr_convert(2, 0, record);
        // The same record is used again, so this call meets the bad index only if the first one
        // left it in place.
        clr_convert(2, 1, record);
        // The first slot is not compared, because NaN never equals itself.
        EXPECT_EQ(record[1], 0.25) << index;
        EXPECT_EQ(record[2], 0.75) << index;
    }
    // Equal models and models outside 0..2 change nothing.
    for (auto [from, to] : {std::pair{0, 0}, {1, 1}, {3, 0}, {0, -1}}) {
        double record[3] = {0.1, 0.2, 0.3};
        clr_convert(from, to, record);
        EXPECT_EQ((std::vector<double>(record, record + 3)), (std::vector<double>{0.1, 0.2, 0.3}));
    }
    double grey[3] = {0.4, 0.4, 0.4};
    clr_convert(0, 1, grey);
    // Model 1 is hue, lightness, saturation in that order; a grey has no hue, and both it and the
    // saturation come out as 0.
    EXPECT_EQ((std::vector<double>(grey, grey + 3)), (std::vector<double>{0, 0.4, 0}));
    double pink[3] = {1.0, 0.5, 0.5};
    // The match need not be exact: 0.5 lies between the bytes 127 and 128, and entry 11 holds 127.
    EXPECT_EQ(pal_nearest_entry(pink[0], pink[1], pink[2]), 11);
    EXPECT_EQ(pal_nearest_entry(0, 0, 0), 0);
    EXPECT_EQ(clr_nearest_aci(&pink[0], &pink[1], &pink[2]), 11.0);
}

// Python's colorsys holds the same hue-lightness-saturation model: every colour of a 17-step
// grid converts as it does there, both ways.
TEST(ColourModels, AgreeWithColorsysOnAGrid) {
    // Each output line holds six numbers: the triple converted as red, green, blue, then the same
    // triple converted as hue, lightness, saturation. Sixteenths are exact in binary, so both
    // sides start from equal inputs.
    const auto result = quill::testing::run_command(
        "python3 -c 'import colorsys\n"
        "s=[i/16 for i in range(17)]\n"
        "for a in s:\n"
        " for b in s:\n"
        "  for c in s:\n"
        "   print(*colorsys.rgb_to_hls(a,b,c), *colorsys.hls_to_rgb(a,b,c))'");
    ASSERT_EQ(result.status, 0) << result.output;
    std::istringstream lines(result.output);
    int checked = 0;
    for (int i = 0; i < 17 * 17 * 17; ++i) {
        // Undoes the nesting of the Python loops, c running fastest and 289 being 17 * 17: i = 307
        // gives 1/16 for all three.
        const double a = (i / 289) / 16.0, b = ((i / 17) % 17) / 16.0, c = (i % 17) / 16.0;
        double hls[3], rgb[3];
        for (double& v : hls) lines >> v;
        for (double& v : rgb) lines >> v;
        double ours[3] = {a, b, c};
        clr_rgb_to_hls(&ours[0], &ours[1], &ours[2]);
        // colorsys keeps a hue of 1 where ours wraps to 0; both are the same turn.
        if (std::abs(ours[0] - hls[0]) > 0.5) ours[0] += hls[0] > ours[0] ? 1 : -1;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(ours[k], hls[k], 1e-9) << a << " " << b << " " << c;
        // This starts from the grid triple again, not from the result above, so an error in one
        // direction cannot cancel one in the other.
        double back[3] = {a, b, c};  // read as hue, lightness, saturation
        clr_hls_to_rgb(&back[0], &back[1], &back[2]);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], rgb[k], 1e-9) << a << " " << b << " " << c;
        ++checked;
    }
    EXPECT_EQ(checked, 17 * 17 * 17);
}

}  // namespace
