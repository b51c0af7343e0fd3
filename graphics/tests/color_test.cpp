// Palettes: matching with ties, agreement, free runs, install and remove with their use counts;
// the colour cube's colours, plain matching and dithered matching.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/color.h"

namespace zt_test {
namespace {

TEST(Palette, NewPaletteIsFreeAndMatchesNothing) {
    const ZT_Palette palette;
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(palette.entry(i).use_count, 0);
        EXPECT_EQ(palette.entry(i).color.word(), 0xCDCDCDCDu);
    }
    EXPECT_EQ(palette.closest_match(ZT_RGB32(1, 2, 3)), -1);
    EXPECT_EQ(palette.first_available_block(256), 0);
    EXPECT_EQ(palette.first_available_block(257), -1);
    EXPECT_EQ(palette.cube(), nullptr);
}

TEST(Palette, ClosestMatchTakesTheNearestUsedEntryAndTiesGoLow) {
    ZT_Palette palette;
    palette.set_color(9, ZT_RGB32(100, 0, 0));
    palette.set_color(3, ZT_RGB32(0, 0, 100));
    palette.set_color(7, ZT_RGB32(0, 100, 0));
    EXPECT_EQ(palette.closest_match(ZT_RGB32(90, 5, 0)), 9);
    EXPECT_EQ(palette.closest_match(ZT_RGB32(50, 50, 0)), 7);      // tie between 7 and 9
    EXPECT_EQ(palette.closest_match(ZT_RGB32(50, 0, 50)), 3);      // tie between 3 and 9
    EXPECT_EQ(palette.closest_match(ZT_RGB32(0, 0, 100, 77)), 3);  // alpha is ignored
}

TEST(Palette, IndexesOutsideThePaletteNameNoEntry) {
    ZT_Palette palette;
    palette.set_color(-1, ZT_RGB32(1, 1, 1));
    palette.set_color(256, ZT_RGB32(1, 1, 1));
    EXPECT_EQ(palette.first_available_block(256), 0);
    EXPECT_EQ(palette.entry(-1).use_count, 0);
}

TEST(Palette, EqualUnlessAnIndexUsedInBothDiffers) {
    ZT_Palette a, b;
    a.set_color(1, ZT_RGB32(1, 2, 3, 0));
    b.set_color(2, ZT_RGB32(9, 9, 9, 0));
    EXPECT_EQ(a.is_equal_to(b), -1);
    b.set_color(1, ZT_RGB32(1, 2, 3, 1));  // differs in alpha only
    EXPECT_EQ(a.is_equal_to(b), 0);
    EXPECT_EQ(a.is_equal_to(a), -1);
}

TEST(Palette, FirstAvailableBlockSkipsShortRuns) {
    ZT_Palette palette;
    for (int i = 0; i < 256; ++i) {
        if (i != 10 && i != 11 && (i < 20 || i > 24)) palette.set_color(i, ZT_RGB32(0, 0, 0));
    }
    EXPECT_EQ(palette.first_available_block(3), 20);
    EXPECT_EQ(palette.first_available_block(2), 10);
    EXPECT_EQ(palette.first_available_block(0), 10);
    EXPECT_EQ(palette.first_available_block(6), -1);
}

TEST(Palette, InstallingACubeTwiceCountsTwoUsesAndRemovingDropsTheCube) {
    const ZT_Color_Cube cube(40, 6, 6, 6);
    ZT_Palette palette;
    EXPECT_EQ(palette.install(cube), -1);
    EXPECT_EQ(palette.install(cube), -1);
    for (int i = 40; i < 256; ++i) EXPECT_EQ(palette.entry(i).use_count, 2) << i;
    EXPECT_EQ(palette.entry(39).use_count, 0);
    ASSERT_NE(palette.cube(), nullptr);
    EXPECT_EQ(palette.cube()->first, 40);

    ZT_Palette holder;
    ASSERT_EQ(holder.install(cube), -1);
    EXPECT_EQ(palette.remove(holder), -1);
    for (int i = 40; i < 256; ++i) EXPECT_EQ(palette.entry(i).use_count, 1) << i;
    EXPECT_EQ(palette.cube(), nullptr);
    EXPECT_EQ(palette.entry(255).color, ZT_RGB32(255, 255, 255, 255));  // colours stay
}

TEST(Palette, ContradictingInstallOrRemoveChangesNothing) {
    ZT_Palette palette;
    palette.set_color(5, ZT_RGB32(1, 1, 1));
    ZT_Palette other;
    other.set_color(5, ZT_RGB32(2, 2, 2));
    other.set_color(6, ZT_RGB32(3, 3, 3));
    const ZT_Palette_Data* body = palette.data();
    const int serial = body->serial;
    EXPECT_EQ(palette.install(other), 0);
    EXPECT_EQ(palette.remove(other), 0);  // 6 is free here, 5 has another colour
    EXPECT_EQ(palette.install(ZT_Color_Cube(0, 2, 2, 2)), 0);    // 5 is white in that cube
    EXPECT_EQ(palette.install(ZT_Color_Cube(250, 2, 2, 2)), 0);  // runs past 255
    EXPECT_EQ(palette.data(), body);
    EXPECT_EQ(body->serial, serial);
    EXPECT_EQ(palette.entry(5).use_count, 1);
    EXPECT_EQ(palette.entry(6).use_count, 0);
}

TEST(Palette, InstallAddsTheOthersColoursAndCube) {
    ZT_Palette palette;
    palette.set_color(5, ZT_RGB32(1, 1, 1));
    ZT_Palette other;
    other.set_color(5, ZT_RGB32(1, 1, 1));
    other.set_color(6, ZT_RGB32(3, 3, 3));
    ASSERT_EQ(other.install(ZT_Color_Cube(100, 2, 2, 2)), -1);
    EXPECT_EQ(palette.install(other), -1);
    EXPECT_EQ(palette.entry(5).use_count, 2);
    EXPECT_EQ(palette.entry(6).color, ZT_RGB32(3, 3, 3));
    EXPECT_EQ(palette.entry(107).use_count, 1);
    ASSERT_NE(palette.cube(), nullptr);
    EXPECT_EQ(palette.cube()->first, 100);
    EXPECT_NE(palette.cube(), other.cube());  // a copy of its own

    ZT_Palette alias = palette;  // installing a palette into itself adds one use per entry
    EXPECT_EQ(palette.install(alias), -1);
    EXPECT_EQ(palette.entry(5).use_count, 3);
    EXPECT_EQ(alias.entry(5).use_count, 2);
}

// ---- Colour cube -----------------------------------------------------------------------------

TEST(ColorCube, SixLevelsAtForty) {
    const ZT_Color_Cube cube(40, 6, 6, 6);
    EXPECT_EQ(cube.count, 216);
    EXPECT_EQ(cube.red_stride, 36);
    EXPECT_EQ(cube.red_step, 51);
    EXPECT_EQ(cube.color(40), ZT_RGB32(0, 0, 0, 255));
    EXPECT_EQ(cube.color(255), ZT_RGB32(255, 255, 255, 255));
    EXPECT_EQ(cube.color(40 + 36 + 2), ZT_RGB32(51, 0, 102, 255));
    EXPECT_EQ(cube.closest_match(ZT_RGB32(255, 0, 0)), 220);
    EXPECT_EQ(cube.closest_match(ZT_RGB32(50, 50, 50)), 40 + 36 + 6 + 1);  // bins, not nearest
    // Every cube colour matches its own index.
    for (int i = 40; i < 256; ++i) EXPECT_EQ(cube.closest_match(cube.color(i)), i) << i;
}

TEST(ColorCube, LevelCountsAreKeptWithinOneTo256) {
    const ZT_Color_Cube cube(0, 0, -3, 1000);
    EXPECT_EQ(cube.red_levels, 1);
    EXPECT_EQ(cube.green_levels, 1);
    EXPECT_EQ(cube.blue_levels, 256);
    EXPECT_EQ(cube.color(3), ZT_RGB32(0, 0, 3, 255));
}

struct DitherCase {
    ZT_RGB32 color;
    std::vector<int> indexes;
    std::vector<int> thresholds;
};

TEST(ColorCube, DitheredMatchWalksTheCellFromItsLowerCorner) {
    const ZT_Color_Cube cube(40, 6, 6, 6);
    const int grey_lower = 40 + 2 * 36 + 2 * 6 + 2;
    const DitherCase cases[] = {
        {ZT_RGB32(0, 0, 0), {40}, {}},
        // 255 x 5 = 4 x 256 + 251: white lies just below level 5 in each channel.
        {ZT_RGB32(255, 255, 255), {40 + 4 * 43, 255}, {248}},
        // Halfway in every channel: the lower and the upper corner, one threshold.
        {ZT_RGB32(128, 128, 128), {grey_lower, grey_lower + 36 + 6 + 1}, {128}},
        // 51 is level 1's colour but maps to level 0 with fraction 255/256.
        {ZT_RGB32(51, 0, 0), {40, 40 + 36}, {252}},
        // Red fraction largest, then blue, then green: three steps.
        {ZT_RGB32(40, 10, 20), {40, 40 + 36, 40 + 36 + 1, 40 + 36 + 1 + 6}, {200, 100, 48}},
        // Green and blue tie: the corner between them would get no share and is skipped.
        {ZT_RGB32(0, 20, 20), {40, 40 + 6 + 1}, {100}},
    };
    for (const DitherCase& c : cases) {
        int indexes[4] = {-1, -1, -1, -1};
        int thresholds[3] = {-1, -1, -1};
        const int n = cube.dithered_match(c.color, indexes, thresholds);
        ASSERT_EQ(n, static_cast<int>(c.indexes.size())) << c.color.word();
        for (int i = 0; i < n; ++i) EXPECT_EQ(indexes[i], c.indexes[i]) << c.color.word();
        for (int i = 0; i + 1 < n; ++i) EXPECT_EQ(thresholds[i], c.thresholds[i]) << c.color.word();
    }
}

}  // namespace
}  // namespace zt_test
