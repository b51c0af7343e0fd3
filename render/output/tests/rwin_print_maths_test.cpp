// Printing's maths as tables: the brightening curve and the HSV conversions, the preview's
// fitting, handles and scroll bars, and the tiles of the pages.
#include <gtest/gtest.h>

#include <cmath>

#include "render/output/rwin_print_maths.h"

namespace {

// Checks the arithmetic behind printing with plain numbers, so neither a printer nor a window is
// needed. The brightening table is filled by rwin_gamma_init, which has to run before entries are
// read or colours brightened; a colour passes through HSV, where its value is replaced from the
// table. The preview functions scale page and image into a small area, dragging changes the image
// box there, rwin_surface_rect scales the box up to printer pixels, and rwin_print_tile cuts it
// into pages. Boxes are left, top, right, bottom, with right and bottom exclusive.
TEST(RwinBrightening, TheTableAndAMidGrey) {
    rwin_gamma_init();
    EXPECT_EQ(rwin_gamma_entry(0), 0);
    EXPECT_EQ(rwin_gamma_entry(128), 190);
    EXPECT_EQ(rwin_gamma_entry(255), 255);
    // Neighbouring entries may be equal but may not fall, otherwise a lighter grey could print
    // darker than a darker one.
    for (int i = 1; i < 256; ++i) EXPECT_GE(rwin_gamma_entry(i), rwin_gamma_entry(i - 1)) << i;
    RwinPalette palette;
    std::uint32_t grey = 0x00808080;
    rwin_brighten_colour(&grey, palette);
    EXPECT_EQ(grey, 0x00BEBEBEu);  // value 190, hue and saturation unchanged
    std::uint32_t relative = 0x02808080;
    rwin_brighten_colour(&relative, palette);
    EXPECT_EQ(relative, 0x02BEBEBEu);  // the kind byte stays
    // The flags start at 7 so that the 0 checked below must have been written by the brightening.
    palette.entries[5] = {128, 128, 128, 7};
    // Kind byte 1 makes the low bits a palette index: the colour itself stays 0x01000005 and entry
    // 5 of the palette is brightened instead.
    std::uint32_t index = 0x01000005;
    rwin_brighten_colour(&index, palette);
    EXPECT_EQ(index, 0x01000005u);
    EXPECT_EQ(palette.entries[5].red, 190);
    EXPECT_EQ(palette.entries[5].flags, 0);
    std::uint32_t other = 0x04808080;
    rwin_brighten_colour(&other, palette);
    EXPECT_EQ(other, 0x04808080u);
    // Entry 5 was already raised from 128 to 190 above, so the second pass looks up 190, not 128.
    const RwinPalette bright = rwin_brighten_palette(palette);
    EXPECT_EQ(bright.version, 0x300);
    EXPECT_EQ(bright.count, 256);
    EXPECT_EQ(bright.entries[5].green, rwin_gamma_entry(190));
}

// The packed result has the value in the top byte, the saturation in the next and the hue in the
// low 16 bits. Input colours have red in the lowest byte, so 0x0000FFFF is red plus green, yellow,
// at hue 60.
TEST(RwinHsv, TheHexconeModel) {
    struct Case {
        std::uint32_t rgb;
        int value, saturation, hue;
    };
    const Case cases[] = {
        {0x000000FF, 255, 255, 0},   {0x0000FF00, 255, 255, 120}, {0x00FF0000, 255, 255, 240},
        {0x00808080, 128, 0, -1},    {0x00000000, 0, 0, -1},      {0x00FF00FF, 255, 255, 300},
        {0x0000FFFF, 255, 255, 60},
    };
    for (const Case& c : cases) {
        const std::uint32_t hsv = rwin_rgb_to_hsv(c.rgb);
        EXPECT_EQ(static_cast<int>(hsv >> 24), c.value) << std::hex << c.rgb;
        EXPECT_EQ(static_cast<int>((hsv >> 16) & 0xFF), c.saturation) << std::hex << c.rgb;
        // The hue is read as a signed 16-bit number because greys store -1, which would otherwise
        // appear as 65535.
        EXPECT_EQ(static_cast<std::int16_t>(hsv & 0xFFFF), c.hue) << std::hex << c.rgb;
        EXPECT_EQ(rwin_hsv_to_rgb(hsv), c.rgb) << std::hex << c.rgb;
    }
    // Any colour comes back within three levels a component (value, saturation and hue are
    // whole numbers).
    for (std::uint32_t rgb : {0x00123456u, 0x00FEDCBAu, 0x00017F80u, 0x00C0C0C1u}) {
        const std::uint32_t back = rwin_hsv_to_rgb(rwin_rgb_to_hsv(rgb));
        for (int shift = 0; shift < 24; shift += 8) {
            EXPECT_LE(std::abs(static_cast<int>((back >> shift) & 0xFF) -
                               static_cast<int>((rgb >> shift) & 0xFF)),
                      3)
                << std::hex << rgb;
        }
    }
}

TEST(RwinPrintPreview, FittingTheSurfaceAndTheImage) {
    // The limits keep the surface within a signed 16-bit coordinate: 8 pages of 4000 make 32000
    // and 13 of 2400 make 31200, while one page more would give 36000 or 33600, past 32767.
    EXPECT_EQ(rwin_print_tiles_limit(4000), 8);
    EXPECT_EQ(rwin_print_tiles_limit(2400), 13);
    int width = 0, height = 0;
    rwin_preview_fit(1, 1, 2400, 3300, 200, 200, width, height);  // a portrait page
    EXPECT_EQ(width, 2400 * 200 / 3300);
    EXPECT_EQ(height, 200);
    // Two columns make the surface 4800 x 3300, so now the width fills the area and the height
    // becomes 660000 / 4800 = 137, rounded down.
    rwin_preview_fit(2, 1, 2400, 3300, 200, 200, width, height);
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 3300 * 200 / 4800);
    EXPECT_EQ(rwin_preview_image(200, 137, 640, 480), (RwinBox{0, 0, 182, 137}));
    // A negative image height counts by its size: 145 * 480 / 640 gives 108, and the box stays
    // upright.
    EXPECT_EQ(rwin_preview_image(145, 200, 640, -480), (RwinBox{0, 0, 145, 108}));
}

TEST(RwinPrintPreview, HandlesKeepOrChangeTheProportion) {
    constexpr int kWidth = 200, kHeight = 150;
    // Handles 0 to 7 run clockwise from the top-left corner, and 8 is the image itself. Even ones
    // up to 6 are corners and keep the proportion; odd ones are edges and store the new box size
    // as the proportion.
    struct Case {
        const char* what;
        int handle, x, y;
        RwinBox expected;
        int aspect_width, aspect_height;
    };
    // The image 40..120 x 30..90 (4 : 3).
    const Case cases[] = {
        {"top-left outwards", 0, 20, 0, {20, 15, 120, 90}, 4, 3},
        {"top-left beyond the area", 0, -50, -50, {0, 0, 120, 90}, 4, 3},
        {"top-left inwards, at least 16 each way", 0, 119, 89, {98, 74, 120, 90}, 4, 3},
        {"top edge", 1, 70, 10, {40, 10, 120, 90}, 80, 80},
        {"top edge above the area", 1, 70, -9, {40, 0, 120, 90}, 80, 90},
        {"top-right", 2, 160, 0, {40, 0, 160, 90}, 4, 3},
        {"right edge beyond", 3, 900, 50, {40, 30, 200, 90}, 160, 60},
        {"right edge inwards", 3, 10, 50, {40, 30, 56, 90}, 16, 60},
        {"bottom-right limited by the area", 4, 900, 900, {40, 30, 200, 150}, 4, 3},
        {"bottom edge", 5, 0, 140, {40, 30, 120, 140}, 80, 110},
        {"bottom-left", 6, 0, 0, {0, 30, 120, 120}, 4, 3},
        {"bottom-right inwards", 4, 0, 0, {40, 30, 62, 46}, 4, 3},
        {"left edge", 7, 100, 0, {100, 30, 120, 90}, 20, 60},
        {"image moved, kept inside", 8, 190, 149, {120, 90, 200, 150}, 4, 3},
        {"image moved by its grip", 8, 60, 60, {50, 50, 130, 110}, 4, 3},
    };
    // At a corner the width follows the pointer and the height is derived: top-left at x 20 gives
    // width 100, height 75 and so top 15. Dragged inwards, width 16 would give height 12, so the
    // height is held at 16 and the width becomes 22, from 21.3 rounded up.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RwinDrag drag{{40, 30, 120, 90}, 4, 3};
        // The last two arguments are where the image was gripped, so a move to 60, 60 puts its
        // corner at 50, 50.
        rwin_drag(drag, c.handle, c.x, c.y, kWidth, kHeight, 10, 10);
        EXPECT_EQ(drag.box, c.expected);
        EXPECT_EQ(drag.aspect_width, c.aspect_width);
        EXPECT_EQ(drag.aspect_height, c.aspect_height);
        EXPECT_GE(drag.box.width(), 16);
        EXPECT_GE(drag.box.height(), 16);
        EXPECT_GE(drag.box.left, 0);
        EXPECT_LE(drag.box.right, kWidth);
        EXPECT_LE(drag.box.bottom, kHeight);
    }
    // After an edge drag the next corner drag keeps the new proportion.
    RwinDrag drag{{40, 30, 120, 90}, 4, 3};
    rwin_drag(drag, 3, 160, 0, kWidth, kHeight);
    // The edge drag left 120 x 60, so width 160 now gives height 80, and 160 * 60 equals 80 * 120.
    rwin_drag(drag, 4, 200, 150, kWidth, kHeight);
    EXPECT_EQ(drag.box.width() * 60, drag.box.height() * 120);
}

TEST(RwinPrintDialog, ScrollBarsAndTheSurfaceRectangle) {
    using namespace rwin_scroll_code;
    const struct {
        int position, code, thumb, expected;
    } cases[] = {{1, kLineDown, 0, 2}, {8, kLineDown, 0, 8},  {1, kLineUp, 0, 1},
                 {5, kLineUp, 0, 4},   {3, kPageDown, 0, 8},  {1, kPageDown, 0, 8},
                 {5, kPageUp, 0, 1},   {7, kThumbTrack, 6, 6}, {7, kThumbTrack, 99, 8},
                 {4, 8, 0, 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(rwin_print_scroll(c.position, 1, 8, c.code, c.thumb), c.expected)
            << c.position << " code " << c.code;
    }
    // A page step first rounds the position down to a multiple of ten, then moves by ten and is
    // held in range: 25 goes up to 10 and down to 30, not to 15 and 35.
    EXPECT_EQ(rwin_print_scroll(25, 1, 100, kPageUp, 0), 10);
    EXPECT_EQ(rwin_print_scroll(30, 1, 100, kPageUp, 0), 20);
    EXPECT_EQ(rwin_print_scroll(25, 1, 100, kPageDown, 0), 30);
    EXPECT_EQ(rwin_print_scroll(30, 1, 100, kPageDown, 0), 40);
    // Half the page area across two columns: the left page.
    EXPECT_EQ(rwin_surface_rect({0, 0, 100, 150}, 2, 1, 2400, 3300, 200, 150),
              (RwinBox{0, 0, 2400, 3300}));
}

TEST(RwinPrintTiles, SourceAndDestinationOfEachTile) {
    struct Case {
        const char* what;
        int column, row;
        RwinBox image;
        bool prints;
        RwinTile tile;
    };
    // The source is in image pixels and the destination is relative to its own page. An image at
    // 500..1500 leaves 1000..1500 for column 1: source x is 500 * 640 / 1000 = 320, and the
    // destination starts at 0.
    constexpr int kPage = 1000;  // square pages of 1000 pixels; the image is 640 x 480
    const Case cases[] = {
        {"one page, the image over it", 0, 0, {0, 0, 1000, 750}, true, {0, 0, 640, 480, {0, 0, 1000, 750}}},
        {"the left half of two: page 1", 0, 0, {0, 0, 1000, 1000}, true, {0, 0, 640, 480, {0, 0, 1000, 1000}}},
        {"the left half of two: page 2 is empty", 1, 0, {0, 0, 1000, 1000}, false, {}},
        {"across two columns: the right part", 1, 0, {500, 0, 1500, 750}, true,
         {320, 0, 320, 480, {0, 0, 500, 750}}},
        {"across two rows: the lower part", 0, 1, {0, 500, 1000, 1500}, true,
         {0, 240, 640, 240, {0, 0, 1000, 500}}},
        {"inside a page, moved", 0, 0, {100, 200, 420, 440}, true,
         {0, 0, 640, 480, {100, 200, 420, 440}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RwinTile tile;
        ASSERT_EQ(rwin_print_tile(c.column, c.row, kPage, kPage, c.image, 640, 480, tile),
                  c.prints);
        // Only the return value is checked for a page the image does not reach; an image ending at
        // 1000 does not touch the page that begins there.
        if (!c.prints) continue;
        EXPECT_EQ(tile.source_x, c.tile.source_x);
        EXPECT_EQ(tile.source_y, c.tile.source_y);
        EXPECT_EQ(tile.source_width, c.tile.source_width);
        EXPECT_EQ(tile.source_height, c.tile.source_height);
        EXPECT_EQ(tile.destination, c.tile.destination);
    }
}

}  // namespace
