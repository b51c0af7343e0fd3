// The Targa header checks and run-length rows: files made by netpbm's pamtotga decoded to the
// pixels tgatoppm reads, packets across row ends, and headers refused before any allocation.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "render/output/targa_reader.h"
#include "render/output/tests/output_host.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace {

using TargaReaderTest = OutputHostTest;

// The stream reads the string's own storage without copying it, so the string must outlive the
// FILE and must not be changed meanwhile. The cast is needed because fmemopen takes a non-const
// pointer; mode "rb" does not write through it.
std::FILE* open_bytes(const std::string& bytes) {
    return fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
}

TEST_F(TargaReaderTest, RunLengthRowsEqualTgatoppm) {
    quill::testing::TempDir dir;
    constexpr int kWidth = 150, kHeight = 7;  // rows longer than one 128-pixel packet
    std::string ppm = "P6\n150 7\n255\n";
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int c = x < 60 ? y * 30 : (x * 11 + y) % 256;  // runs, then changes
            ppm += {static_cast<char>(c), static_cast<char>(x), static_cast<char>(y)};
        }
    }
    const std::string source = dir.write("in.ppm", ppm);
    const std::string tga = dir.path("in.tga");
    ASSERT_EQ(quill::testing::run_command("pamtotga -rgb '" + source + "' > '" + tga + "'").status,
              0);
    dir.leave("in.tga");
    const std::string bytes = quill::testing::run_command("cat '" + tga + "'").output;
    const std::string theirs = quill::testing::run_command("tgatoppm '" + tga + "'").output;
    // The last 3 * 150 * 7 = 3150 bytes are the pixels, so the header of the tool's output need
    // not be parsed.
    const std::string pixels = theirs.substr(theirs.size() - 3 * kWidth * kHeight);

    std::FILE* file = open_bytes(bytes);
    TgaHeader header;
    // The order matters: the header is read first, then checked, and the run-length reader starts
    // where the stream was left.
    ASSERT_TRUE(tga_read_header(file, header));
    ASSERT_TRUE(tga_kind_ok(header));
    ASSERT_TRUE(tga_run_length(header));
    ASSERT_EQ(tga_pixel_bytes(header), 3);
    TgaRleReader reader;
    ASSERT_TRUE(tga_rle_init(reader, file));
    std::vector<unsigned char> row(3 * kWidth);
    // Bit 0x20 of the descriptor means that the top row is stored first. Without it the file
    // starts at the bottom, so row n = 0 is compared with y = 6.
    const bool top_first = (header.descriptor & 0x20) != 0;
    for (int n = 0; n < kHeight; ++n) {
        ASSERT_TRUE(tga_rle_read(reader, row.data(), kWidth, 3)) << n;
        const int y = top_first ? n : kHeight - 1 - n;
        for (int x = 0; x < kWidth; ++x) {  // blue, green, red against red, green, blue
            const std::size_t at = 3 * (static_cast<std::size_t>(y) * kWidth + x);
            ASSERT_EQ(row[3 * x + 2], static_cast<unsigned char>(pixels[at])) << x << "," << y;
            ASSERT_EQ(row[3 * x], static_cast<unsigned char>(pixels[at + 2])) << x << "," << y;
        }
    }
    EXPECT_FALSE(tga_rle_read(reader, row.data(), 1, 3));  // nothing after the last row
    tga_rle_free(reader);
    std::fclose(file);
}

// A set high bit marks a run, and the low seven bits hold the count less one: 0x83 is four pixels
// of 9, and 0x01 is two raw pixels. The first row uses three of the run, so the reader has to
// carry the fourth over to the second row, which becomes 9, 5, 6.
TEST_F(TargaReaderTest, PacketsRunAcrossRowEnds) {
    // Rows of 3 grey pixels: a run of 4, a raw packet of 2 that ends the second row.
    const std::string data = {'\x83', '\x09', '\x01', '\x05', '\x06'};
    std::FILE* file = open_bytes(data);
    TgaRleReader reader;
    ASSERT_TRUE(tga_rle_init(reader, file));
    unsigned char row[3];
    ASSERT_TRUE(tga_rle_read(reader, row, 3, 1));
    EXPECT_EQ(std::vector<int>(row, row + 3), (std::vector<int>{9, 9, 9}));
    ASSERT_TRUE(tga_rle_read(reader, row, 3, 1));
    EXPECT_EQ(std::vector<int>(row, row + 3), (std::vector<int>{9, 5, 6}));
    // Both packets are used up and the data has ended, so the read must fail instead of returning
    // a partial row.
    EXPECT_FALSE(tga_rle_read(reader, row, 3, 1));
    tga_rle_free(reader);
    std::fclose(file);
}

TEST_F(TargaReaderTest, HeadersRefused) {
    std::FILE* file = std::fopen(OUTPUT_TEST_DATA "/tga_cmap_overflow.tga", "rb");
    ASSERT_NE(file, nullptr);
    TgaHeader header;
    // Reading only takes the fields apart and succeeds here; it is tga_kind_ok that refuses the
    // values, so callers need both.
    ASSERT_TRUE(tga_read_header(file, header));
    EXPECT_FALSE(tga_kind_ok(header));
    std::fclose(file);
    const TgaHeader mapped{0, 1, 1, 0, 256, 24, 0, 0, 4, 4, 8, 0};
    // The unchanged header has to pass, otherwise the refusals below would not show that the
    // single change caused them.
    EXPECT_TRUE(tga_kind_ok(mapped));
    struct Case {
        const char* what;
        void (*change)(TgaHeader&);
    };
    for (const Case& c : {
             // Starting at 1, the 256 entries would run to index 256, beyond what an 8-bit pixel
             // can name.
             Case{"map past 255", [](TgaHeader& h) { h.map_first = 1; }},
             Case{"map entries of 40 bits", [](TgaHeader& h) { h.map_entry_bits = 40; }},
             Case{"mapped 16-bit pixels", [](TgaHeader& h) { h.pixel_bits = 16; }},
             Case{"map type 2", [](TgaHeader& h) { h.map_type = 2; }},
             Case{"no map", [](TgaHeader& h) { h.map_type = 0; }},
             Case{"type 4", [](TgaHeader& h) { h.image_type = 4; }},
             Case{"zero width", [](TgaHeader& h) { h.width = 0; }},
             Case{"true colour of 40 bits",
                  [](TgaHeader& h) { h.image_type = 2, h.pixel_bits = 40; }},
         }) {
        // A fresh copy is taken for each case, so that the changes do not add up.
        TgaHeader h = mapped;
        c.change(h);
        EXPECT_FALSE(tga_kind_ok(h)) << c.what;
    }
    // A Targa header is 18 bytes, so 10 are too few and the read itself must fail.
    std::string truncated(10, '\0');
    file = open_bytes(truncated);
    EXPECT_FALSE(tga_read_header(file, header));
    std::fclose(file);
}

}  // namespace
