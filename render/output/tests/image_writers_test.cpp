// The Targa and GIF writers on their own, into memory: pictures that fill the LZW table several
// times over and rows of long runs, raw stretches and single pixels, decoded by netpbm's
// giftopnm and tgatoppm; and the inputs both refuse before writing anything.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/output/gif_writer.h"
#include "render/output/targa_writer.h"
#include "render/output/tests/picture_device.h"
#include "testing/temp_dir.h"

namespace {

// Advances the seed and returns it, wrapping modulo 2 to the 32nd, so each run of the test sees
// the same pictures. The low bits of such a generator repeat quickly, hence the shift by 16 at the
// call: seed 7 gives 3429651764, which shifts to 52332 and, modulo 256, yields index 108.
std::uint32_t next_random(std::uint32_t& seed) {
    return seed = seed * 1103515245u + 12345u;
}

TEST(ImageWritersTest, GifFilesDecodeToTheirIndices) {
    quill::testing::TempDir dir;
    // Red equals the index and blue, i * 5 modulo 256, differs for each index because 5 is odd, so
    // a wrong index cannot pass the checks below. Index 100 has blue 500 - 256 = 244.
    unsigned char red[256], green[256], blue[256];
    for (int i = 0; i < 256; ++i) {
        red[i] = static_cast<unsigned char>(i);
        green[i] = static_cast<unsigned char>(255 - i);
        blue[i] = static_cast<unsigned char>(i * 5);
    }
    struct Case {
        int width, height, colours;  // random indices below `colours`, in runs of `run`
        int run;
        bool interlaced;
    };
    for (const Case& c :
         {Case{300, 200, 256, 1, false}, Case{257, 3, 2, 1, false}, Case{64, 64, 16, 7, false},
          Case{1, 1, 1, 1, false}, Case{31, 29, 200, 3, true}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        std::uint32_t seed = 7;
        std::vector<unsigned char> indices(static_cast<std::size_t>(c.width) * c.height);
        for (std::size_t i = 0; i < indices.size(); i += static_cast<std::size_t>(c.run)) {
            const auto value = static_cast<unsigned char>((next_random(seed) >> 16) % c.colours);
            // The second condition cuts the last run short: 64 x 64 = 4096 pixels in runs of 7
            // leave a final run of one.
            for (int k = 0; k < c.run && i + k < indices.size(); ++k) indices[i + k] = value;
        }
        GifImage image;
        image.width = c.width, image.height = c.height, image.interlaced = c.interlaced;
        image.red = red, image.green = green, image.blue = blue;
        ASSERT_TRUE(gif_image_ok(image));
        BufferSink sink;
        // The writer asks for rows by number, so an interlaced image can fetch them out of order;
        // the pointer leads into indices, which must not change size meanwhile.
        ASSERT_TRUE(gif_write(sink, image, [&](int row) {
            return &indices[static_cast<std::size_t>(row) * c.width];
        }));
        const std::string path = dir.write("out.gif", sink.bytes);
        const Picture theirs = ppm_of("giftopnm '" + path + "'");
        ASSERT_EQ(theirs.rgb.size(), 3 * indices.size());
        for (std::size_t i = 0; i < indices.size(); ++i) {
            ASSERT_EQ(theirs.rgb[3 * i], red[indices[i]]) << i;
            ASSERT_EQ(theirs.rgb[3 * i + 2], blue[indices[i]]) << i;
        }
        // Walks the sub-blocks by their length bytes up to the zero terminator. The start counts
        // 13 bytes of header and screen descriptor, 768 of a 256-entry colour table, and 11 of
        // image descriptor and code size, so it holds only while the writer emits a full table and
        // no extension.
        for (std::size_t at = 13 + 768 + 11; at < sink.bytes.size() && sink.bytes[at] != 0;
             at += static_cast<unsigned char>(sink.bytes[at]) + 1) {
            ASSERT_LE(static_cast<unsigned char>(sink.bytes[at]), 254);
        }
    }
    GifImage empty;
    EXPECT_FALSE(gif_image_ok(empty));
}

TEST(ImageWritersTest, TargaRunLengthRowsDecodeToTheirPixels) {
    quill::testing::TempDir dir;
    // Runs longer than a packet, raw stretches longer than a packet, pairs and single pixels.
    std::vector<int> pattern;
    // A Targa packet covers at most 128 pixels, so this run needs three: 128, 128 and 44.
    for (int i = 0; i < 300; ++i) pattern.push_back(7);
    // Neighbours all differ here, so the stretch must be split as raw packets of at most 128
    // pixels.
    for (int i = 0; i < 200; ++i) pattern.push_back(i % 200);
    for (int i : {1, 1, 2, 3, 3, 4, 5, 5, 5, 6}) pattern.push_back(i);
    const int width = static_cast<int>(pattern.size()), height = 3;
    for (int bytes : {3, 4}) {
        SCOPED_TRACE(bytes);
        TgaImage image;
        image.width = width, image.height = height, image.pixel_bytes = bytes;
        image.run_length = true;
        ASSERT_TRUE(tga_image_ok(image));
        BufferSink sink;
        ASSERT_TRUE(tga_write_header(sink, image));
        std::vector<unsigned char> row(static_cast<std::size_t>(width) * bytes);
        // Twice the row is ample: even a packet for each pixel adds only one header byte to its 3
        // or 4.
        std::vector<unsigned char> packets(2 * row.size());
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                for (int b = 0; b < bytes; ++b) {
                    // The largest value is 199 + 20 + 3 = 222, so nothing wraps and the checks
                    // below can compare with the plain sum.
                    row[static_cast<std::size_t>(x) * bytes + b] =
                        static_cast<unsigned char>(pattern[x] + y * 10 + b);
                }
            }
            ASSERT_TRUE(tga_write_row(sink, image, row.data(), packets.data()));
        }
        ASSERT_TRUE(tga_write_footer(sink));
        const std::string path = dir.write("out.tga", sink.bytes);
        const Picture theirs = ppm_of("tgatoppm '" + path + "'");
        ASSERT_EQ(theirs.width, width);
        for (int y = 0; y < height; ++y) {
            const int file_row = height - 1 - y;  // the bottom row is stored first
            for (int x = 0; x < width; ++x) {
                const std::size_t at = 3 * (static_cast<std::size_t>(file_row) * width + x);
                // Targa stores blue, green, red, so byte 0 of a pixel comes back as the third
                // sample and byte 2 as the first.
                ASSERT_EQ(theirs.rgb[at + 2], pattern[x] + y * 10) << x << "," << y;  // blue
                ASSERT_EQ(theirs.rgb[at], pattern[x] + y * 10 + 2) << x << "," << y;  // red
            }
        }
    }
    TgaImage mapped;
    mapped.width = mapped.height = 1, mapped.pixel_bytes = 1;
    EXPECT_FALSE(tga_image_ok(mapped)) << "one-byte pixels need a map";
}

}  // namespace
