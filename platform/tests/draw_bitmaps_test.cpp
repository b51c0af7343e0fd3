// Tests of bitmaps, DIB sections and transfers: pixels written through a DIB section shown by
// BitBlt, DIBs set to and read from surfaces in every depth and row order, stretching, block
// operations, and a PNG of a drawing read back by netpbm's pngtopnm.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/draw/filled_shapes.h"
#include "platform/draw/lines.h"
#include "platform/draw/pens_brushes.h"
#include "platform/draw/png_file.h"
#include "platform/draw/text.h"
#include "platform/tests/draw_fixture.h"

namespace platform {
namespace {

using testing::DrawTest;

// Runs bitmap transfers on a 16 by 8 surface, once for each depth listed at the end, and compares
// the result with colours worked out by hand. A test typically fills a byte buffer or a memory
// context, transfers it to dc_, and reads the surface back through pixel() or pixels() as 0xRRGGBB
// values. Objects selected into a context are swapped out again before they are deleted, so the
// order of the closing lines in a test matters.
class BitmapTest : public DrawTest, public ::testing::WithParamInterface<int> {
  protected:
    // The base set-up runs first, then the surface is made in the depth under test. The loops and
    // expected edges below rely on the size 16 by 8.
    void SetUp() override {
        DrawTest::SetUp();
        make_surface(GetParam(), {16, 8});
    }
};

// The low byte goes first, which puts the members in the order blue, green, red: 0xFF0000 becomes
// {0, 0, 255, 0}, a pure red.
RgbQuad quad(std::uint32_t packed) {
    return {static_cast<std::uint8_t>(packed), static_cast<std::uint8_t>(packed >> 8),
            static_cast<std::uint8_t>(packed >> 16), 0};
}

TEST_P(BitmapTest, DibSectionPixelsShowThroughBitBlt) {
    for (const int height : {-8, 8}) {  // top-down, then bottom-up
        BitmapInfo info;
        info.width = 16;
        info.height = height;
        info.bit_count = 8;
        info.colors = {quad(0x000000), quad(0xFF0000), quad(0x00FF00), quad(0x0000FF)};
        const DibSection dib = create_dib_section(dc_, info, ColorUse::kRgbColors).value();
        // Dot (x, y) of the image gets index (x + y) % 4; bits starts with the first stored row.
        for (int y = 0; y < 8; ++y) {
            // A positive height stores the bottom row first, so image row 0 is stored row 7; a
            // negative height keeps the image's own order.
            const int stored = height < 0 ? y : 7 - y;
            // A row of 16 one-byte dots is already a multiple of four bytes, so the row step is 16
            // with no padding. Dot (3, 2) gets index 5 % 4 = 1, red.
            for (int x = 0; x < 16; ++x) dib.bits[stored * 16 + x] = (x + y) % 4;
        }
        const DeviceContext memory = create_compatible_dc(dc_).value();
        // The section becomes a transfer source by being selected into a memory context; the
        // bitmap it displaces is kept for putting back.
        const GdiObject displaced = select_object(memory, dib.bitmap).value();
        ASSERT_EQ(bit_blt(dc_, {0, 0}, {16, 8}, memory, {0, 0}, raster_op::kSourceCopy),
                  Win32Error::kSuccess);
        const std::uint32_t colors[] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 16; ++x)
                EXPECT_EQ(pixel(x, y), colors[(x + y) % 4]) << x << "," << y;
        }
        // A new colour table shows at the next transfer.
        const RgbQuad white[] = {quad(0xFFFFFF)};
        // Replaces entry 0 alone. Dot (0, 0) has index 0, so it turns from black to white after
        // another transfer although no byte of the section changed.
        EXPECT_EQ(set_dib_color_table(memory, 0, white).value(), 1u);
        ASSERT_EQ(bit_blt(dc_, {0, 0}, {16, 8}, memory, {0, 0}, raster_op::kSourceCopy),
                  Win32Error::kSuccess);
        EXPECT_EQ(pixel(0, 0), 0xFFFFFFu);
        // The description must give the very address that the test wrote through, not a copy of
        // the pixels.
        EXPECT_EQ(bitmap_description(dib.bitmap).value().bits, dib.bits);
        // The section has to leave the context before either is deleted, so that neither is
        // removed while in use by the other.
        EXPECT_TRUE(select_object(memory, displaced).ok());
        EXPECT_EQ(delete_dc(memory), Win32Error::kSuccess);
        EXPECT_EQ(delete_object(dib.bitmap), Win32Error::kSuccess);
    }
}

TEST_P(BitmapTest, SetDibBitsCopiesEachDepthAndRowOrder) {
    // A 3 x 2 image: top row red, green, blue; bottom row white, black, grey.
    const std::uint32_t image[2][3] = {{0xFF0000, 0x00FF00, 0x0000FF},
                                       {0xFFFFFF, 0x000000, 0x808080}};
    for (const std::uint16_t depth : {std::uint16_t{24}, std::uint16_t{32}}) {
        for (const int height : {2, -2}) {
            BitmapInfo info;
            info.width = 3;
            info.height = height;
            info.bit_count = depth;
            // Rows are padded to four bytes: three dots take 9 bytes at depth 24, padded to 12,
            // and exactly 12 at depth 32. Both buffers are therefore 24 bytes long.
            const std::size_t row = dib_row_size(3, depth);
            std::vector<std::uint8_t> bits(row * 2);
            for (int y = 0; y < 2; ++y) {
                const int stored = height < 0 ? y : 1 - y;
                for (int x = 0; x < 3; ++x) {
                    // For the top right dot at depth 24 stored bottom-up, the offset is 1 * 12 + 2
                    // * 3 = 18. The three colour bytes follow as blue, green, red; a fourth byte
                    // at depth 32 stays 0.
                    std::uint8_t* p = &bits[stored * row + x * (depth / 8)];
                    p[0] = image[y][x] & 0xFF;
                    p[1] = (image[y][x] >> 8) & 0xFF;
                    p[2] = image[y][x] >> 16;
                }
            }
            clear_white();
            EXPECT_EQ(set_dib_bits_to_device(dc_, {5, 3}, {3, 2}, {0, 0}, info, bits,
                                             ColorUse::kRgbColors)
                          .value(),
                      2);
            for (int y = 0; y < 2; ++y) {
                for (int x = 0; x < 3; ++x) {
                    EXPECT_EQ(pixel(5 + x, 3 + y), image[y][x]) << depth << " " << height;
                }
            }
            // Only the block from the source point on is copied.
            clear_white();
            // Source point (1, 1) leaves two columns and one row of the image, hence the result 1.
            // The point counts from the top left in both row orders: dot (0, 0) receives the black
            // middle dot of the bottom row.
            EXPECT_EQ(set_dib_bits_to_device(dc_, {0, 0}, {3, 2}, {1, 1}, info, bits,
                                             ColorUse::kRgbColors)
                          .value(),
                      1);
            EXPECT_EQ(pixel(0, 0), image[1][1]);
            // The third column asked for lies beyond the image, so the surface keeps its white
            // there.
            EXPECT_EQ(pixel(2, 0), 0xFFFFFFu);
            // One byte short must be refused even at depth 24, where the missing byte is only
            // padding of the last row.
            bits.pop_back();
            EXPECT_EQ(set_dib_bits_to_device(dc_, {0, 0}, {3, 2}, {0, 0}, info, bits,
                                             ColorUse::kRgbColors)
                          .error(),
                      Win32Error::kInvalidParameter);
        }
    }
}

TEST_P(BitmapTest, PaletteRelativeDibGoesThroughTheSelectedPalette) {
    std::vector<PaletteEntry> entries(256);
    // The ten entries at either end are explicit: they name a place in the system palette instead
    // of a colour. Entries 10 to 245 carry their own colour, with red equal to the index so that a
    // mix-up shows.
    for (int i = 0; i < 256; ++i) {
        entries[i] =
            (i < 10 || i > 245)
                ? PaletteEntry{static_cast<std::uint8_t>(i), 0, 0, palette_flag::kExplicit}
                : PaletteEntry{static_cast<std::uint8_t>(i), 50, 200, palette_flag::kNoCollapse};
    }
    const GdiObject palette = create_palette(entries).value();
    const GdiObject old = select_palette(dc_, palette, false).value();
    ASSERT_TRUE(realize_palette(dc_).ok());
    BitmapInfo info;
    info.width = 4;
    info.height = -1;
    info.bit_count = 8;
    // With kPalColors the image's table holds palette indexes, not colours. This one maps each
    // value to itself, so the byte 100 means entry 100 of the selected palette.
    for (int i = 0; i < 256; ++i) info.indices.push_back(static_cast<std::uint16_t>(i));
    const std::vector<std::uint8_t> bits = {100, 101, 249, 0};
    EXPECT_EQ(set_dib_bits_to_device(dc_, {0, 0}, {4, 1}, {0, 0}, info, bits, ColorUse::kPalColors)
                  .value(),
              1);
    EXPECT_EQ(pixel(0, 0), (100u << 16) | (50 << 8) | 200);
    EXPECT_EQ(pixel(1, 0), (101u << 16) | (50 << 8) | 200);
    // Entry 249 is explicit, so the result is the system palette's pure red at 249 and not the
    // entry's red byte, which would give 0xF90000.
    EXPECT_EQ(pixel(2, 0), 0xFF0000u);
    // Read back palette-relative: the indices come back unchanged.
    BitmapInfo read;
    read.width = 4;
    read.height = 1;
    read.bit_count = 8;
    std::vector<std::uint8_t> row(4);
    // The positive height counts rows from the bottom of the surface, so the last row number is
    // the top row, where the four dots were put.
    ASSERT_EQ(
        get_dib_bits(dc_, bitmap_, size_.height - 1, 1, read, row, ColorUse::kPalColors).value(),
        1);
    EXPECT_EQ(row, bits);
    EXPECT_EQ(read.indices.size(), 256u);
    EXPECT_TRUE(select_palette(dc_, old, false).ok());
    EXPECT_EQ(delete_object(palette), Win32Error::kSuccess);
}

TEST_P(BitmapTest, GetDibBitsReadsStoredRowsInEitherOrder) {
    const GdiObject red = create_solid_brush(rgb(255, 0, 0)).value();
    clear_white();
    ASSERT_EQ(fill_rect(dc_, {0, 0, 16, 1}, red), Win32Error::kSuccess);  // the top row red
    BitmapInfo info;
    info.width = 16;
    info.height = 8;  // bottom-up: stored row 7 is the top row
    info.bit_count = 24;
    // Room for one row, 16 * 3 = 48 bytes, which also makes the two-row request further down too
    // large.
    std::vector<std::uint8_t> bits(dib_row_size(16, 24));
    ASSERT_EQ(get_dib_bits(dc_, bitmap_, 7, 1, info, bits, ColorUse::kRgbColors).value(), 1);
    // Blue is 0 and red is 255 in a red dot. A white dot would also have red 255, so the blue byte
    // is what tells the two rows apart.
    EXPECT_EQ(bits[0], 0);
    EXPECT_EQ(bits[2], 255);
    info.height = -8;  // top-down: stored row 7 is the bottom row
    ASSERT_EQ(get_dib_bits(dc_, bitmap_, 7, 1, info, bits, ColorUse::kRgbColors).value(), 1);
    EXPECT_EQ(bits[0], 255);
    BitmapInfo header;
    // Asking for no rows with an empty buffer is a query: it reports 0 rows and fills in the size
    // of the bitmap.
    EXPECT_EQ(get_dib_bits(dc_, bitmap_, 0, 0, header, {}, ColorUse::kRgbColors).value(), 0);
    EXPECT_EQ(header.width, 16);
    EXPECT_EQ(header.height, 8);
    // Two rows need 96 bytes and the buffer has 48.
    EXPECT_EQ(get_dib_bits(dc_, bitmap_, 0, 2, info, bits, ColorUse::kRgbColors).error(),
              Win32Error::kInvalidParameter);
    EXPECT_EQ(delete_object(red), Win32Error::kSuccess);
}

TEST_P(BitmapTest, StretchDibBitsScalesByNearestPixel) {
    BitmapInfo info;
    info.width = 2;
    info.height = -2;
    info.bit_count = 32;
    const std::vector<std::uint8_t> bits = {0,   0, 255, 0, 0,   255, 0,   0,   // red, green
                                            255, 0, 0,   0, 255, 255, 255, 0};  // blue, white
    // The target runs from (4, 2) to (8, 6), four dots each way, so each source dot covers a block
    // of two by two. The result counts source rows, 2, not the four rows painted.
    ASSERT_EQ(stretch_dib_bits(dc_, {4, 2, 8, 6}, {0, 0, 2, 2}, info, bits, ColorUse::kRgbColors,
                               raster_op::kSourceCopy)
                  .value(),
              2);
    const std::uint32_t quarters[2][2] = {{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_EQ(pixel(4 + x, 2 + y), quarters[y / 2][x / 2]);
    }
}

TEST_P(BitmapTest, BlockOperationsCombineAndOverlapSafely) {
    const GdiObject brush = create_solid_brush(rgb(0, 0, 255)).value();
    clear_white();
    ASSERT_EQ(fill_rect(dc_, {0, 0, 4, 4}, brush), Win32Error::kSuccess);
    const std::vector<std::uint32_t> before = pixels();
    const DeviceContext other = create_compatible_dc(dc_).value();
    const GdiObject source = create_compatible_bitmap(dc_, 16, 8).value();
    const GdiObject displaced = select_object(other, source).value();
    ASSERT_EQ(pat_blt(other, {0, 0, 16, 8}, raster_op::kWhiteness), Win32Error::kSuccess);
    // Inverting by the same source twice gives back the first picture, since a ^ s ^ s = a. A
    // single pass would leave it changed because the source is white.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(bit_blt(dc_, {0, 0}, {16, 8}, other, {0, 0}, raster_op::kSourceInvert),
                  Win32Error::kSuccess);
    }
    EXPECT_EQ(pixels(), before);
    // Moving a block right by two onto itself copies what was there before.
    ASSERT_EQ(bit_blt(dc_, {2, 0}, {8, 8}, dc_, {0, 0}, raster_op::kSourceCopy),
              Win32Error::kSuccess);
    // Blue columns 0 to 3 move to 2 to 5. Column 6 must get the old white of column 4; a plain
    // left-to-right copy in place would have turned column 4 blue before reading it.
    EXPECT_EQ(pixel(5, 0), 0x0000FFu);
    EXPECT_EQ(pixel(6, 0), 0xFFFFFFu);
    // An operation code the layer does not know is an error, not a silent copy.
    EXPECT_EQ(bit_blt(dc_, {0, 0}, {1, 1}, other, {0, 0}, 0x12345678),
              Win32Error::kInvalidParameter);
    EXPECT_TRUE(select_object(other, displaced).ok());
    EXPECT_EQ(delete_dc(other), Win32Error::kSuccess);
    EXPECT_EQ(delete_object(source), Win32Error::kSuccess);
    EXPECT_EQ(delete_object(brush), Win32Error::kSuccess);
}

TEST_P(BitmapTest, RefusedDibSectionsAreReportedNotSupported) {
    DisplaySettings settings = display_settings();
    settings.dib_sections = false;
    set_display_settings(settings);
    BitmapInfo info;
    info.width = 10;
    info.height = 10;
    EXPECT_EQ(create_dib_section(dc_, info, ColorUse::kPalColors).error(),
              Win32Error::kNotSupported);
    // Sections are allowed again before the second request, so its refusal comes from the request
    // itself and carries a different error.
    settings.dib_sections = true;
    set_display_settings(settings);
    info.bit_count = 24;
    EXPECT_EQ(create_dib_section(dc_, info, ColorUse::kRgbColors).error(),
              Win32Error::kInvalidParameter);
}

TEST_P(BitmapTest, ExtremeArgumentsPaintOnlyTheSurface) {
    const GdiObject brush = create_solid_brush(rgb(0, 0, 0)).value();
    clear_white();
    const std::int32_t big = INT32_MAX;
    const std::int32_t small = INT32_MIN;
    // The width here is 4294967295, beyond a signed 32-bit number, so the sides must be clipped to
    // the surface without subtracting them in 32 bits. Dot (15, 7) is the last one on the surface.
    EXPECT_EQ(fill_rect(dc_, {small, small, big, big}, brush), Win32Error::kSuccess);
    EXPECT_EQ(pixel(15, 7), 0u);
    EXPECT_EQ(pat_blt(dc_, {small, small, big, big}, raster_op::kWhiteness), Win32Error::kSuccess);
    EXPECT_EQ(pixel(0, 0), 0xFFFFFFu);
    // The position plus the size overflows 32 bits, and the block lies wholly off the surface.
    // That counts as success with nothing to paint.
    EXPECT_EQ(bit_blt(dc_, {big, big}, {big, big}, dc_, {small, small}, raster_op::kSourceCopy),
              Win32Error::kSuccess);
    EXPECT_EQ(bit_blt(dc_, {small, 0}, {big, big}, dc_, {big, 0}, raster_op::kSourceCopy),
              Win32Error::kSuccess);
    BitmapInfo info;
    info.width = 1;
    // The lowest 32-bit number has no positive counterpart, so the usual step of negating a
    // top-down height would overflow; the image is refused instead.
    info.height = small;
    info.bit_count = 32;
    const std::vector<std::uint8_t> bits(4, 0);
    EXPECT_EQ(set_dib_bits_to_device(dc_, {0, 0}, {1, 1}, {0, 0}, info, bits, ColorUse::kRgbColors)
                  .error(),
              Win32Error::kInvalidParameter);
    info.height = 1;
    // A single black dot stretched over the whole range must still reach dot (3, 3), and the count
    // remains one source row.
    EXPECT_EQ(stretch_dib_bits(dc_, {small, small, big, big}, {0, 0, 1, 1}, info, bits,
                               ColorUse::kRgbColors, raster_op::kSourceCopy)
                  .value(),
              1);
    EXPECT_EQ(pixel(3, 3), 0u);
    EXPECT_EQ(create_dib_section(dc_, info = BitmapInfo{1, small, 8, {}, {}}, ColorUse::kRgbColors)
                  .error(),
              Win32Error::kInvalidParameter);
    EXPECT_EQ(delete_object(brush), Win32Error::kSuccess);
}

// Reads a binary PPM (P6, maxval 255) as 0xRRGGBB values.
std::vector<std::uint32_t> read_ppm(const std::string& path, int& width, int& height) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> width >> height >> maxval;
    // Takes the single whitespace byte after the maximum value. The formatted reads stop before
    // it, and leaving it would shift the colours by one byte.
    in.get();
    std::vector<std::uint32_t> colors;
    // Another format gives an empty list, which fails the comparison with the surface.
    if (magic != "P6" || maxval != 255) return colors;
    for (int i = 0; i < width * height; ++i) {
        const int red = in.get();
        const int green = in.get();
        const int blue = in.get();
        colors.push_back((red << 16) | (green << 8) | blue);
    }
    return colors;
}

TEST_P(BitmapTest, PngOfADrawingReadsBackWithTheSamePixels) {
    // The drawing mixes a dashed outline, a hatched fill and text, so that the file holds more
    // than flat areas.
    clear_white();
    const GdiObject pen = create_pen(pen_style::kDash, 1, rgb(200, 0, 0)).value();
    const GdiObject brush = create_hatch_brush(hatch_style::kCross, palette_index(4)).value();
    const GdiObject old_pen = select_object(dc_, pen).value();
    const GdiObject old_brush = select_object(dc_, brush).value();
    const Point triangle[] = {{1, 1}, {14, 2}, {6, 7}};
    ASSERT_EQ(polygon(dc_, triangle), Win32Error::kSuccess);
    ASSERT_EQ(text_out(dc_, {2, 0}, "Q"), Win32Error::kSuccess);
    const std::string png = dir_.path("drawing.png");
    const std::string ppm = dir_.path("drawing.ppm");
    ASSERT_EQ(write_png(dc_, png), Win32Error::kSuccess);
    // An independent decoder must accept the file, so the program has to be installed; a missing
    // program or a bad file gives a status other than 0 and ends the test here.
    ASSERT_EQ(std::system(("pngtopnm '" + png + "' > '" + ppm + "' 2>/dev/null").c_str()), 0);
    int width = 0;
    int height = 0;
    const std::vector<std::uint32_t> read = read_ppm(ppm, width, height);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 8);
    EXPECT_EQ(read, pixels());
    EXPECT_TRUE(select_object(dc_, old_pen).ok());
    EXPECT_TRUE(select_object(dc_, old_brush).ok());
    EXPECT_EQ(delete_object(pen), Win32Error::kSuccess);
    EXPECT_EQ(delete_object(brush), Win32Error::kSuccess);
    std::filesystem::remove(png);
    std::filesystem::remove(ppm);
}

// The value is the depth handed to make_surface: 8 for an indexed surface and 24 for direct
// colour. Expected colours therefore have to hold on both.
INSTANTIATE_TEST_SUITE_P(Depths, BitmapTest, ::testing::Values(8, 24));

}  // namespace
}  // namespace platform
