// The decoders against netpbm: images made by netpbm's encoders are decoded by ours and by
// netpbm's decoders, and the matrices seen through their palettes must be equal; the forms the
// readers refuse; truncated and corrupted files in a deterministic loop.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <string>

#include "programs/pixtrel/pxt_decoders.h"
#include "programs/pixtrel/tests/image_fixture.h"

namespace pixtrel::testing {
namespace {

enum class Format { kGif, kPcx, kTiff };

struct NetpbmCase {
    const char* name;
    int colours;         // > 0: a PPM of that many colours; < 0: a PGM with maxval -colours
    const char* encode;  // makes t.<ext> from in.ppm or in.pgm
    Format format;
    const char* decode;  // writes t.<ext> as PNM
    int bits;            // bits per pixel the file must hold (PCX and TIFF), 0 unchecked
    int planes;          // PCX planes
};

const NetpbmCase kCases[] = {
    {"gif87a", 256, "ppmtogif in.ppm > t.gif", Format::kGif, "giftopnm t.gif", 0, 0},
    {"gif89a", 256, "ppmtogif -comment test in.ppm > t.gif", Format::kGif, "giftopnm t.gif", 0, 0},
    {"gif_interlaced", 256, "ppmtogif -interlace in.ppm > t.gif", Format::kGif, "giftopnm t.gif", 0,
     0},
    {"gif_four_colours", 4, "ppmtogif in.ppm > t.gif", Format::kGif, "giftopnm t.gif", 0, 0},
    {"pcx_1bit_4planes", 16, "ppmtopcx -planes 4 in.ppm > t.pcx", Format::kPcx, "pcxtoppm t.pcx", 1,
     4},
    {"pcx_4bit_packed", 16, "ppmtopcx -packed in.ppm > t.pcx", Format::kPcx, "pcxtoppm t.pcx", 4,
     1},
    {"pcx_8bit", 256, "ppmtopcx -8bit in.ppm > t.pcx", Format::kPcx, "pcxtoppm t.pcx", 8, 1},
    {"tiff_grey_1bit", -1, "pnmtotiff in.pgm > t.tif", Format::kTiff, "tifftopnm t.tif", 1, 0},
    {"tiff_grey_1bit_miniswhite", -1, "pgmtopbm -threshold in.pgm | pnmtotiff -miniswhite > t.tif",
     Format::kTiff, "tifftopnm t.tif", 1, 0},
    {"tiff_grey_2bit", -3, "pnmtotiff in.pgm > t.tif", Format::kTiff, "tifftopnm t.tif", 2, 0},
    {"tiff_grey_4bit", -15, "pnmtotiff in.pgm > t.tif", Format::kTiff, "tifftopnm t.tif", 4, 0},
    {"tiff_grey_8bit", -255, "pnmtotiff in.pgm > t.tif", Format::kTiff, "tifftopnm t.tif", 8, 0},
    {"tiff_palette", 256, "pnmtotiff in.ppm > t.tif", Format::kTiff, "tifftopnm t.tif", 8, 0},
};

const char* file_of(Format format) {
    return format == Format::kGif ? "t.gif" : format == Format::kPcx ? "t.pcx" : "t.tif";
}

class DecoderTest : public ImageTest, public ::testing::WithParamInterface<NetpbmCase> {
  protected:
    // Writes the case's input (an odd width, so that lines carry padding) and encodes it.
    void make_file(const NetpbmCase& c) {
        const int cols = 13, rows = 18;
        if (c.colours > 0) {
            write_ppm("in.ppm", cols, rows, [&c, cols](int row, int col) {
                return test_colour((row * cols + col) * 7 % c.colours);
            });
        } else {
            const int maxval = -c.colours;
            write_pgm("in.pgm", cols, rows, maxval,
                      [maxval](int row, int col) { return (row * 3 + col * 5) % (maxval + 1); });
        }
        ASSERT_TRUE(run(c.encode)) << c.encode;
    }

    int decode(Format format, const std::string& name) {
        switch (format) {
            case Format::kGif:
                return decode_gif(name);
            case Format::kPcx:
                return decode_pcx(name);
            case Format::kTiff:
                return decode_tiff(name);
        }
        return -1;
    }

    // The form the encoder chose, so that each case covers what it is named after.
    void expect_form(const NetpbmCase& c) {
        const std::string file = dir_.read(file_of(c.format));
        if (c.format == Format::kGif) {
            // netpbm writes 89a only when the file needs it (a comment).
            const bool commented = std::string(c.encode).find("-comment") != std::string::npos;
            EXPECT_EQ(file.substr(0, 6), commented ? "GIF89a" : "GIF87a");
        } else if (c.format == Format::kPcx) {
            ASSERT_GT(file.size(), 128u);
            EXPECT_EQ(file[3], c.bits);
            EXPECT_EQ(file[65], c.planes);
        } else {
            TIFF* tiff = TIFFOpen(dir_.path(file_of(c.format)).c_str(), "r");
            ASSERT_NE(tiff, nullptr);
            std::uint16_t bits = 0;
            TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
            TIFFClose(tiff);
            EXPECT_EQ(bits, c.bits);
        }
    }
};

TEST_P(DecoderTest, MatchesNetpbm) {
    const NetpbmCase& c = GetParam();
    make_file(c);
    expect_form(c);
    ASSERT_EQ(decode(c.format, file_of(c.format)), 0);
    const RgbImage expected = netpbm_image(c.decode);
    ASSERT_EQ(expected.cols, 13);
    EXPECT_TRUE(decoded_image() == expected);
}

// Every shorter prefix of the file fails (TIFF: gives a result) without a fault; every byte
// inverted in turn gives a result without a fault.
TEST_P(DecoderTest, TruncatedAndCorruptedFiles) {
    const NetpbmCase& c = GetParam();
    make_file(c);
    const std::string whole = dir_.read(file_of(c.format));
    for (std::size_t length = 0; length < whole.size(); ++length) {
        dir_.write("cut", whole.substr(0, length));
        pxt_reset_image();
        const int result = decode(c.format, "cut");
        if (c.format != Format::kTiff) {
            EXPECT_NE(result, 0) << "length " << length;
        }
    }
    for (std::size_t at = 0; at < whole.size(); ++at) {
        std::string bad = whole;
        bad[at] = static_cast<char>(bad[at] ^ 0xFF);
        dir_.write("bad", bad);
        pxt_reset_image();
        decode(c.format, "bad");
    }
}

INSTANTIATE_TEST_SUITE_P(Netpbm, DecoderTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class GifTest : public ImageTest {
  protected:
    // A GIF 87a of 5 x 10 pixels in 50 colours, without extensions.
    std::string small_gif() {
        write_ppm("in.ppm", 5, 10, [](int row, int col) { return test_colour(row * 5 + col); });
        EXPECT_TRUE(run("ppmtogif in.ppm > t.gif"));
        return dir_.read("t.gif");
    }
};

TEST_F(GifTest, AspectByte) {
    std::string gif = small_gif();
    struct {
        std::uint8_t byte;
        double aspect;
    } cases[] = {{0, 1.0}, {49, 1.0}, {1, 0.25}, {113, 2.0}};
    for (const auto& c : cases) {
        gif[12] = static_cast<char>(c.byte);
        dir_.write("a.gif", gif);
        pxt_reset_image();
        ASSERT_EQ(decode_gif("a.gif"), 0);
        EXPECT_EQ(pxt_image().aspect, c.aspect) << int(c.byte);
    }
}

TEST_F(GifTest, TheFirstOfTwoImagesWithoutTheTrailerFails) {
    const std::string gif = small_gif();
    const RgbImage expected = netpbm_image("giftopnm t.gif");
    const std::size_t map = 3u * (2u << (static_cast<std::uint8_t>(gif[10]) & 7));
    const std::string image = gif.substr(13 + map, gif.size() - 14 - map);
    dir_.write("two.gif", gif.substr(0, gif.size() - 1) + image + ";");
    ASSERT_EQ(decode_gif("two.gif"), 0);
    EXPECT_TRUE(decoded_image() == expected);

    dir_.write("open.gif", gif.substr(0, gif.size() - 1));
    EXPECT_NE(decode_gif("open.gif"), 0);
    dir_.write("none.gif", gif.substr(0, 13 + map) + ";");
    EXPECT_NE(decode_gif("none.gif"), 0);
}

using PcxTest = ImageTest;

// A hand-made PCX: 8 bits, 5 x 1 pixels, the data one run 0xC5 0x07, then the 256 palette.
std::string run_pcx(int xmax, int bytes_per_line) {
    std::string pcx(128, '\0');
    pcx[0] = 10, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8;
    pcx[8] = static_cast<char>(xmax);
    pcx[65] = 1;
    pcx[66] = static_cast<char>(bytes_per_line);
    pcx += "\xC5\x07";
    pcx += '\x0C';
    for (int i = 0; i < 256; ++i) pcx += std::string(3, static_cast<char>(i));
    return pcx;
}

TEST_F(PcxTest, RunsAndDimensions) {
    dir_.write("run.pcx", run_pcx(4, 5));
    ASSERT_EQ(decode_pcx("run.pcx"), 0);
    EXPECT_EQ(pxt_image().cols, 5);
    EXPECT_EQ(pxt_image().pixels, std::vector<std::uint8_t>(5, 7));
    EXPECT_EQ(pxt_image().palette[7].green, 7);

    dir_.write("wide.pcx", run_pcx(5, 5));  // six pixels wanted from lines of five
    EXPECT_NE(decode_pcx("wide.pcx"), 0);
    std::string reversed = run_pcx(4, 5);
    reversed[4] = 9;  // xmin 9 > xmax 4
    dir_.write("reversed.pcx", reversed);
    EXPECT_NE(decode_pcx("reversed.pcx"), 0);
    dir_.write("long.pcx", run_pcx(3, 4));  // a run of five where four bytes are left
    EXPECT_NE(decode_pcx("long.pcx"), 0);
}

using TiffTest = ImageTest;

TEST_F(TiffTest, RgbAndSixteenBitImagesAreRefused) {
    write_ppm("in.ppm", 4, 4, [](int row, int col) { return test_colour(row * 4 + col); });
    ASSERT_TRUE(run("pnmtotiff -truecolor in.ppm > rgb.tif"));
    EXPECT_NE(decode_tiff("rgb.tif"), 0);
    ASSERT_TRUE(run("pgmramp -lr 8 3 -maxval 65535 | pnmtotiff > deep.tif"));
    EXPECT_NE(decode_tiff("deep.tif"), 0);
    EXPECT_NE(decode_tiff("missing.tif"), 0);
}

}  // namespace
}  // namespace pixtrel::testing
