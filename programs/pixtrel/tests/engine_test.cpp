// The conversion engine: palette mapping under the settings, the edge filter, and the cutting
// of the mapped matrix into rectangles.
#include <gtest/gtest.h>

#include <vector>

#include "programs/pixtrel/pxt_engine.h"
#include "programs/pixtrel/tests/image_fixture.h"

namespace pixtrel::testing {
namespace {

using EngineTest = ImageTest;

// Loads a palette of one entry, so the colour is index 0 and its host colour comes back in
// mapping[0]. The settings in force at the call decide the result, so set them first.
int mapped(PxtRgb colour) {
    pxt_map_palette(1, &colour.red, &colour.green, &colour.blue);
    return pxt_image().mapping[0];
}

TEST_F(EngineTest, PaletteMappingUnderTheSettings) {
    struct Case {
        PxtSettings settings;
        PxtRgb colour;
        int host;
    };
    // A gamut of 8 leaves host colours 0 to 7, so the orange that is 30 in the full table falls to
    // red, 1; a gamut of 300 acts like the full table. Background 7 exchanges 0 and 7. Under
    // threshold 128 the blue, with a luminance of 0.11 * 200 = 22, becomes black, while grey 200
    // passes.
    const Case cases[] = {
        {{}, {255, 0, 0}, 1},
        {{}, {255, 255, 255}, 7},  // the lowest of the whites 7, 8, 9, 255
        {{}, {255, 127, 0}, 30},
        {{.gamut = 8}, {255, 127, 0}, 1},
        {{.gamut = 300}, {255, 127, 0}, 30},
        {{.background = 7}, {255, 255, 255}, 0},
        {{.background = 7}, {0, 0, 0}, 7},
        {{.background = 7}, {250, 250, 250}, 0},  // nearest to the background
        {{.threshold = 128}, {0, 0, 200}, 0},
        {{.threshold = 128}, {200, 200, 200}, 253},
        {{.grey = 1}, {255, 0, 0}, 250},  // grey 76, nearest 545454
    };
    for (const Case& c : cases) {
        pxt_settings() = c.settings;
        EXPECT_EQ(mapped(c.colour), c.host)
            << int(c.colour.red) << "," << int(c.colour.green) << "," << int(c.colour.blue);
    }
}

// Fills the matrix from rows of pixel values.
void fill(const std::vector<std::vector<int>>& rows) {
    // The allocation takes columns before rows, but the pixel call takes the row first. The width
    // comes from the first row, so there must be one.
    ASSERT_EQ(pxt_matrix_alloc(rows[0].size(), rows.size()), 1);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) pxt_set_pixel(r, c, rows[r][c]);
    }
}

std::vector<std::vector<int>> matrix() {
    // The matrix has to be finished before its pixels are read.
    EXPECT_EQ(pxt_matrix_finish(), 1);
    PxtImage& image = pxt_image();
    std::vector<std::vector<int>> rows(image.rows);
    for (int r = 0; r < image.rows; ++r) {
        for (int c = 0; c < image.cols; ++c) rows[r].push_back(image.at(r, c));
    }
    return rows;
}

TEST_F(EngineTest, RunsGrowDownOverEqualRows) {
    fill({{1, 1, 2}, {1, 1, 2}, {1, 0, 2}, {3, 3, 3}});
    const std::vector<PxtSolid> solids = pxt_collect_solids();
    ASSERT_EQ(solids.size(), 4u);
    // The columns are inclusive and end_row is one past the last row. The 1s of columns 0 and 1
    // match in rows 0 and 1 only; row 2 has a narrower run, which starts a rectangle of its own,
    // while the 2s run on through row 2.
    const PxtSolid expected[] = {
        {1, 0, 1, 0, 2}, {2, 2, 2, 0, 3}, {1, 0, 0, 2, 3}, {3, 0, 2, 3, 4}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(solids[i].colour, expected[i].colour) << i;
        EXPECT_EQ(solids[i].first_col, expected[i].first_col) << i;
        EXPECT_EQ(solids[i].last_col, expected[i].last_col) << i;
        EXPECT_EQ(solids[i].top_row, expected[i].top_row) << i;
        EXPECT_EQ(solids[i].end_row, expected[i].end_row) << i;
    }

    fill({{5, 5}, {5, 5}});
    const std::vector<PxtSolid> one = pxt_collect_solids();
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].end_row, 2);
    EXPECT_EQ(one[0].last_col, 1);

    fill({{0, 0}, {0, 0}});
    EXPECT_TRUE(pxt_collect_solids().empty()) << "colour 0 is never drawn";
}

TEST_F(EngineTest, EdgeFilterShiftsEdgesUpAndKeepsTheLastTwoRowsGrey) {
    const std::uint8_t black_white[2] = {0, 255};
    pxt_map_palette(2, black_white, black_white, black_white);
    std::vector<std::vector<int>> step(5, {0, 0, 1, 1, 1});
    fill(step);
    pxt_settings().edge = 100;
    pxt_edge_filter();
    // The step from black to white lies between columns 1 and 2, and a filtered row marks both. Of
    // the five rows, 0 to 2 are filtered, and 3 and 4 hold the plain greys 0 and 255.
    const std::vector<int> edge = {0, 255, 255, 0, 0}, grey = {0, 0, 255, 255, 255};
    EXPECT_EQ(matrix(), (std::vector<std::vector<int>>{edge, edge, edge, grey, grey}));
    pxt_apply_mapping();
    EXPECT_EQ(matrix()[0], (std::vector<int>{0, 7, 7, 0, 0}));
    EXPECT_EQ(matrix()[4], (std::vector<int>{0, 0, 7, 7, 7}));
}

TEST_F(EngineTest, MatrixLimits) {
    EXPECT_EQ(pxt_matrix_alloc(0, 5), 0);
    EXPECT_EQ(pxt_matrix_alloc(5, -1), 0);
    EXPECT_EQ(pxt_matrix_alloc(kPxtMaxPixels, 2), 0);
    ASSERT_EQ(pxt_matrix_alloc(3, 2), 1);
    pxt_set_pixel(2, 0, 9);  // outside: ignored
    pxt_set_pixel(-1, 0, 9);
    // A new matrix reads as zeros and its rows are 0 and 1, so a 9 here would mean that one of the
    // writes outside had landed.
    EXPECT_EQ(matrix(), (std::vector<std::vector<int>>{{0, 0, 0}, {0, 0, 0}}));
}

}  // namespace
}  // namespace pixtrel::testing
