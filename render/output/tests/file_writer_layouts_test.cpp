// The writers' layouts at the places the formats pin down (line lengths, bounding boxes, padding,
// directory entries, packets, flags), every input refusal, and a failing sink.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/output/image_writers.h"
#include "render/output/tests/picture_device.h"
#include "render/output/tests/writer_image.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace {

unsigned byte_at(const std::string& bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes.at(at));
}
std::uint32_t le32(const std::string& bytes, std::size_t at) {
    return byte_at(bytes, at) | byte_at(bytes, at + 1) << 8 | byte_at(bytes, at + 2) << 16 |
           byte_at(bytes, at + 3) << 24;
}
std::uint32_t le16(const std::string& bytes, std::size_t at) {
    return byte_at(bytes, at) | byte_at(bytes, at + 1) << 8;
}
std::uint32_t be32(const std::string& bytes, std::size_t at) {
    return byte_at(bytes, at) << 24 | byte_at(bytes, at + 1) << 16 | byte_at(bytes, at + 2) << 8 |
           byte_at(bytes, at + 3);
}
std::string bits_of(const std::string& bytes, std::size_t count) {
    std::string bits;
    for (std::size_t i = 0; i < count; ++i)
        bits += (byte_at(bytes, i / 8) >> (7 - i % 8) & 1) != 0 ? '1' : '0';
    return bits;
}

WriterImage flat(FetchKind kind, int width, int height, std::uint32_t value) {
    return writer_image(kind, width, height, [value](int, int) { return value; });
}

TEST(FileWriterLayoutsTest, TextFormatsBreakTheirLines) {
    const WriterImage bits = flat(FetchKind::bit, 150, 2, 1);
    const Written pbm =
        write_image([&](ImgwOutput& out) { return imgw_pbm(out, false, bits.fetch()); });
    const std::string header = "P1\n# Velmoran Rendering File: picture\n150 2\n";
    ASSERT_EQ(pbm.bytes.substr(0, header.size()), header);
    const std::string row =
        std::string(70, '0') + "\n" + std::string(70, '0') + "\n" + std::string(10, '0') + "\n";
    EXPECT_EQ(pbm.bytes.substr(header.size()), row + row);  // white is PBM's 0

    const WriterImage grey = flat(FetchKind::byte, 30, 1, 200);
    const Written pgm =
        write_image([&](ImgwOutput& out) { return imgw_pgm(out, false, grey.fetch()); });
    const std::string line = "200 200 200 200 200 200 200 200 200 200 200 200 200 200 200 200 200";
    EXPECT_NE(pgm.bytes.find("\n255\n" + line + "\n" + "200 200"), std::string::npos) << pgm.bytes;

    const WriterImage rgb = flat(FetchKind::word32, 2, 1, 0x0A141E);
    const Written ppm =
        write_image([&](ImgwOutput& out) { return imgw_ppm(out, false, 24, {}, rgb.fetch()); });
    EXPECT_EQ(ppm.bytes, "P3\n# Velmoran Rendering File: picture\n2 1\n255\n10 20 30\n10 20 30\n");
}

TEST(FileWriterLayoutsTest, EpsPlacementAndRowStrings) {
    struct Case {
        int width, height, scale, depth;
        bool grey, landscape;
        const char* box;
        const char* picstr;
    } cases[] = {
        {100, 100, -1, 24, false, false, "36 135 558 657", "/picstr 300 string def"},
        {600, 400, 300, 24, false, false, "156 296 456 496", "/picstr 1800 string def"},
        {10, 4, 0, 1, true, false, "0 0 10 4", "/picstr 2 string def"},
        {10, 4, 0, 8, true, false, "0 0 10 4", "/picstr 10 string def"},
        {10, 4, 0, 8, false, false, "0 0 10 4", "/picstr 30 string def"},
        {600, 400, 300, 24, false, true, "116 156 316 456", "/picstr 1800 string def"},
    };
    const TestPalette palette = colour_palette();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        const FetchKind kind = c.depth == 1   ? FetchKind::bit
                               : c.depth == 8 ? (c.grey ? FetchKind::grey : FetchKind::byte)
                                              : FetchKind::word32;
        const WriterImage image = flat(kind, c.width, c.height, 1);
        const Written eps = write_image([&](ImgwOutput& out) {
            return imgw_eps(out, c.depth, c.grey, c.landscape, c.scale, palette.view(),
                            image.fetch());
        });
        ASSERT_EQ(eps.error, WriterError::none);
        EXPECT_NE(eps.bytes.find(std::string("%%BoundingBox: ") + c.box + "\n"), std::string::npos);
        EXPECT_NE(eps.bytes.find(std::string(c.picstr) + "\n"), std::string::npos);
        EXPECT_NE(eps.bytes.find("%%Title: picture.ps\n"), std::string::npos);
    }
}

// A landscape page seen by ghostscript: the image turned a quarter inside its bounding box.
TEST(FileWriterLayoutsTest, EpsLandscapeShowsTheTurnedImage) {
    quill::testing::TempDir dir;
    const WriterImage image = test_picture(FetchKind::word32, 13, 7);
    const Written eps = write_image(
        [&](ImgwOutput& out) { return imgw_eps(out, 24, false, true, 0, {}, image.fetch()); });
    const Picture page = ppm_of(
        "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=ppmraw -r72 "
        "-sOutputFile=- '" +
        dir.write("a.eps", eps.bytes) + "'");
    ASSERT_EQ(page.width, 7);
    ASSERT_EQ(page.height, 13);
    const std::vector<unsigned char> rgb = expected_rgb(image, {});
    for (int y = 0; y < 13; ++y) {
        for (int x = 0; x < 7; ++x) {
            // Turned a quarter to the left: the image's top row is the page's left column.
            const std::size_t at = 3 * (static_cast<std::size_t>(y) * 7 + x);
            const std::size_t from = 3 * (static_cast<std::size_t>(x) * 13 + (12 - y));
            ASSERT_EQ(page.rgb[at], rgb[from]) << x << "," << y;
        }
    }
}

TEST(FileWriterLayoutsTest, FitsBlocksAndPadding) {
    for (auto [width, height, padding] : {std::tuple{48, 60, 0}, std::tuple{10, 10, 2780}}) {
        const WriterImage image = flat(FetchKind::byte, width, height, 7);
        const Written fits =
            write_image([&](ImgwOutput& out) { return imgw_fits(out, image.fetch()); });
        ASSERT_EQ(fits.bytes.size(), 2880u + width * height + padding);
        EXPECT_EQ(fits.bytes.substr(2880 + width * height), std::string(padding, '\0'));
        EXPECT_EQ(fits.bytes.substr(3 * 80, 30),
                  "NAXIS1  =           " + std::string(10 - std::to_string(width).size(), ' ') +
                      std::to_string(width));
    }
    const WriterImage image = flat(FetchKind::byte, 4, 4, 1);
    const std::string name(200, 'n');
    const Written fits =
        write_image([&](ImgwOutput& out) { return imgw_fits(out, image.fetch()); }, name.c_str());
    EXPECT_EQ(fits.bytes.size(), 2 * 2880u);
    EXPECT_EQ(fits.bytes.substr(10 * 80, 3), "END");
}

TEST(FileWriterLayoutsTest, RasterHeaders) {
    const TestPalette palette = colour_palette();
    const WriterImage bytes5 = flat(FetchKind::byte, 5, 3, 9);
    const Written sun = write_image(
        [&](ImgwOutput& out) { return imgw_sun(out, 256, 8, palette.view(), bytes5.fetch()); });
    EXPECT_EQ(be32(sun.bytes, 0), 0x59A66A95u);
    EXPECT_EQ(be32(sun.bytes, 16), 18u);  // 3 rows of 6 bytes
    EXPECT_EQ(be32(sun.bytes, 28), 768u);
    ASSERT_EQ(sun.bytes.size(), 32u + 768 + 18);
    EXPECT_EQ(sun.bytes.substr(800, 6), std::string("\x09\x09\x09\x09\x09\0", 6));

    const Written x11 = write_image(
        [&](ImgwOutput& out) { return imgw_x11(out, 8, 256, palette.view(), bytes5.fetch()); });
    ASSERT_EQ(x11.bytes.size(), 100u + 12 * 256 + 15);
    EXPECT_EQ(be32(x11.bytes, 0), 100u);
    EXPECT_EQ(be32(x11.bytes, 48), 5u);  // bytes per line
    EXPECT_EQ(be32(x11.bytes, 100 + 12 * 9), 9u);
    EXPECT_EQ(byte_at(x11.bytes, 100 + 12 * 9 + 10), 7u);

    const WriterImage bmp_image = flat(FetchKind::byte, 5, 2, 3);
    const Written bmp = write_image(
        [&](ImgwOutput& out) { return imgw_bmp(out, 8, 256, palette.view(), bmp_image.fetch()); });
    EXPECT_EQ(le32(bmp.bytes, 10), 1078u);
    EXPECT_EQ(le32(bmp.bytes, 2), 1078u + 16);
    EXPECT_EQ(bmp.bytes.substr(1078, 8), std::string("\3\3\3\3\3\0\0\0", 8));

    const WriterImage pcx_image = flat(FetchKind::byte, 1, 1, 0xC5);
    const Written pcx = write_image(
        [&](ImgwOutput& out) { return imgw_pcx(out, 8, palette.view(), pcx_image.fetch()); });
    EXPECT_EQ(pcx.bytes.substr(128, 3), "\xC1\xC5\x0C");
    EXPECT_EQ(le16(pcx.bytes, 66), 1u);

    const TestPalette mono = mono_palette();
    for (auto [depth, flags, code_size] : {std::tuple{8, 0xF7u, 8u}, std::tuple{1, 0x80u, 2u}}) {
        const WriterImage image = flat(depth == 1 ? FetchKind::bit : FetchKind::byte, 3, 2, 1);
        const Written gif = write_image([&](ImgwOutput& out) {
            return imgw_gif(out, false, depth, (depth == 1 ? mono : palette).view(), image.fetch());
        });
        EXPECT_EQ(byte_at(gif.bytes, 10), flags);
        EXPECT_EQ(byte_at(gif.bytes, 13 + 3 * (1u << depth) + 10), code_size);
    }
}

TEST(FileWriterLayoutsTest, TiffDirectories) {
    const TestPalette palette = colour_palette();
    const WriterImage rgb = flat(FetchKind::word32, 10, 2, 0x102030);
    const Written tiff24 = write_image([&](ImgwOutput& out) {
        return imgw_tiff(out, false, 24, 256, palette.view(), rgb.fetch());
    });
    EXPECT_EQ(tiff24.bytes.substr(0, 4), std::string("II\x2A\0", 4));
    EXPECT_EQ(le16(tiff24.bytes, 8), 14u);
    const std::size_t counts_entry = 10 + 12 * 10;
    EXPECT_EQ(le16(tiff24.bytes, counts_entry), 279u);
    EXPECT_EQ(le32(tiff24.bytes, le32(tiff24.bytes, counts_entry + 8)), 32u);  // 240 bits padded

    const WriterImage indices = flat(FetchKind::byte, 10, 2, 4);
    const Written tiff8 = write_image([&](ImgwOutput& out) {
        return imgw_tiff(out, false, 8, 256, palette.view(), indices.fetch());
    });
    EXPECT_EQ(le16(tiff8.bytes, 8), 15u);
    const std::size_t map_entry = 10 + 12 * 14;
    EXPECT_EQ(le16(tiff8.bytes, map_entry), 320u);
    EXPECT_EQ(le32(tiff8.bytes, map_entry + 4), 768u);
    const std::uint32_t map_at = le32(tiff8.bytes, map_entry + 8);
    EXPECT_EQ(map_at, 10u + 12 * 15 + 4);
    EXPECT_EQ(le16(tiff8.bytes, map_at + 2 * 255), 255u * 257);  // red of entry 255
    EXPECT_EQ(le16(tiff8.bytes, map_at + 2 * (256 + 255)), 0u);  // green of entry 255
}

TEST(FileWriterLayoutsTest, LzwStripOfEqualBytesRunsFromClearToEnd) {
    const WriterImage image = flat(FetchKind::byte, 10000, 1, 42);
    const TestPalette palette = colour_palette();
    const Written tiff = write_image([&](ImgwOutput& out) {
        return imgw_tiff(out, true, 8, 256, palette.view(), image.fetch());
    });
    const std::size_t strip_entry = 10 + 12 * 6;
    const std::uint32_t strip_at = le32(tiff.bytes, strip_entry + 8);  // one strip: in place
    const std::uint32_t strip_size = le32(tiff.bytes, 10 + 12 * 10 + 8);
    ASSERT_EQ(strip_at + strip_size, tiff.bytes.size());
    // 141 strings of 1, 2, ... equal bytes, all codes below 511: nine bits each.
    const std::string codes = bits_of(tiff.bytes.substr(strip_at), strip_size * 8);
    EXPECT_EQ(codes.substr(0, 9), "100000000");
    const std::size_t count = strip_size * 8 / 9;
    EXPECT_EQ(codes.substr(9 * (count - 1), 9), "100000001");
    quill::testing::TempDir dir;
    const Picture back = ppm_of("tifftopnm '" + dir.write("a.tif", tiff.bytes) + "'");
    EXPECT_EQ(back.rgb, expected_rgb(image, palette.view()));
}

TEST(FileWriterLayoutsTest, IffPlaneRowsAndHoldAndModify) {
    const TestPalette mono = mono_palette();
    const WriterImage bits = flat(FetchKind::bit, 20, 1, 1);
    const Written iff = write_image(
        [&](ImgwOutput& out) { return imgw_iff(out, 1, 2, mono.view(), bits.fetch()); });
    const std::size_t body = iff.bytes.find("BODY");
    ASSERT_NE(body, std::string::npos);
    EXPECT_EQ(be32(iff.bytes, body + 4), 5u);
    EXPECT_EQ(iff.bytes.substr(body + 8), std::string("\x03\xFF\xFF\xF0\x00", 5));
    EXPECT_EQ(be32(iff.bytes, 4) + 8, iff.bytes.size());

    // A red row: the base grey 4, then red, green and blue changed until the colour stands.
    TestPalette red = {};
    red.red[0] = 255;
    const WriterImage row = flat(FetchKind::byte, 6, 1, 0);
    const Written ham = write_image(
        [&](ImgwOutput& out) { return imgw_iff(out, 8, 256, red.view(), row.fetch()); });
    const std::size_t at = ham.bytes.find("BODY") + 8;
    std::vector<int> values(6, 0);
    for (int plane = 0; plane < 6; ++plane) {
        const unsigned plane_byte =
            byte_at(ham.bytes, at + 3 * static_cast<std::size_t>(plane) + 1);
        for (int col = 0; col < 6; ++col) values[col] |= ((plane_byte >> (7 - col)) & 1) << plane;
    }
    EXPECT_EQ(values, (std::vector<int>{0x04, 0x2F, 0x30, 0x10, 0x30, 0x30}));
    quill::testing::TempDir dir;
    const Picture shown = ppm_of("ilbmtoppm '" + dir.write("a.iff", ham.bytes) + "'");
    ASSERT_EQ(shown.rgb.size(), 18u);
    EXPECT_EQ(std::vector<unsigned char>(shown.rgb.begin() + 9, shown.rgb.end()),
              (std::vector<unsigned char>{240, 0, 0, 240, 0, 0, 240, 0, 0}));  // level 15 of 16
}

TEST(FileWriterLayoutsTest, FaxRunsAndMakeUpCodes) {
    const WriterImage white = flat(FetchKind::bit, 100, 1, 1);
    const Written fax =
        write_image([&](ImgwOutput& out) { return imgw_fax(out, false, white.fetch()); });
    const std::string row = std::string("11011") + "00010101" + "000000000001";
    EXPECT_EQ(bits_of(fax.bytes, 5 * row.size()), row + row + row + row + row);

    // Runs of every make-up code, beyond the largest (2560) too, read back by g3topbm.
    const int lengths[] = {0,    1,    63,   64,   65,   127,  128,  1728,
                           1729, 1792, 2000, 2560, 2561, 2623, 2624, 3000};
    const int width = 3100;
    const WriterImage runs =
        writer_image(FetchKind::bit, width, 16, [&](int col, int row) -> std::uint32_t {
            const int length = lengths[row];
            return col < length ? 0u : (col / 7) % 2 == 0 ? 1u : 0u;  // a black run, then stripes
        });
    const Written page =
        write_image([&](ImgwOutput& out) { return imgw_fax(out, false, runs.fetch()); });
    quill::testing::TempDir dir;
    const Picture back = ppm_of("g3topbm '" + dir.write("a.fax", page.bytes) + "'");
    ASSERT_EQ(back.height, 16 + 3);
    const std::vector<unsigned char> expected = expected_rgb(runs, {});
    EXPECT_EQ(std::vector<unsigned char>(back.rgb.end() - static_cast<long>(expected.size()),
                                         back.rgb.end()),
              expected);
}

TEST(FileWriterLayoutsTest, TargaDescriptorsPacketsAndInterleave) {
    const TestPalette palette = colour_palette();
    struct Case {
        int depth, interleave;
        bool up;
        unsigned descriptor;
    } cases[] = {{24, 0, true, 0x20}, {32, 0, false, 8}, {24, 1, false, 0x40}, {24, 2, true, 0xA0}};
    for (const Case& c : cases) {
        const WriterImage image = flat(FetchKind::word32, 2, 2, 5);
        const Written tga = write_image([&](ImgwOutput& out) {
            return imgw_tga(out, c.depth, false, c.up, c.interleave, palette.view(), image.fetch());
        });
        EXPECT_EQ(byte_at(tga.bytes, 17), c.descriptor);
    }
    const std::uint32_t pixels[] = {7, 7, 7, 1, 2};
    const WriterImage row =
        writer_image(FetchKind::word32, 5, 1, [&](int col, int) { return pixels[col]; });
    const Written tga = write_image([&](ImgwOutput& out) {
        return imgw_tga(out, 24, true, true, 0, palette.view(), row.fetch());
    });
    EXPECT_EQ(tga.bytes.substr(18), std::string("\x82\x07\0\0\x01\x01\0\0\x02\0\0", 11));

    // Four-way interleave from the top: rows 0, 4, 1, 5, 2, 3 of a six-row image.
    const WriterImage six = writer_image(FetchKind::word32, 1, 6,
                                         [](int, int r) { return static_cast<std::uint32_t>(r); });
    const Written four = write_image([&](ImgwOutput& out) {
        return imgw_tga(out, 24, false, true, 2, palette.view(), six.fetch());
    });
    std::vector<unsigned> order;
    for (int k = 0; k < 6; ++k)
        order.push_back(byte_at(four.bytes, 18 + 3 * static_cast<std::size_t>(k)));
    EXPECT_EQ(order, (std::vector<unsigned>{0, 4, 1, 5, 2, 3}));
}

// Each rule refuses its input before a byte is written.
TEST(FileWriterLayoutsTest, RefusedInputsWriteNothing) {
    const TestPalette palette = colour_palette();
    const ImagePalette none{};
    const WriterImage bytes = flat(FetchKind::byte, 4, 4, 1);
    const WriterImage words = flat(FetchKind::word32, 4, 4, 1);
    const WriterImage bits = flat(FetchKind::bit, 4, 4, 1);
    const PixelFetch empty(FetchKind::byte, nullptr, 0, 0, 4);
    const PixelFetch too_wide(FetchKind::word32, nullptr, 0, 32768, 1);
    const PixelFetch huge(FetchKind::word32, nullptr, 0, 32767, 32767);
    struct Case {
        const char* rule;
        std::function<WriterError(ImgwOutput&)> write;
        WriterError error;
    } cases[] = {
        {"no width", [&](ImgwOutput& o) { return imgw_pgm(o, true, empty); }, WriterError::size},
        {"too wide", [&](ImgwOutput& o) { return imgw_ppm(o, true, 24, none, too_wide); },
         WriterError::size},
        {"ppm at 16", [&](ImgwOutput& o) { return imgw_ppm(o, true, 16, none, words.fetch()); },
         WriterError::depth},
        {"tga at 1",
         [&](ImgwOutput& o) {
             return imgw_tga(o, 1, false, true, 0, palette.view(), bits.fetch());
         },
         WriterError::depth},
        {"x11 at 24",
         [&](ImgwOutput& o) { return imgw_x11(o, 24, 256, palette.view(), words.fetch()); },
         WriterError::depth},
        {"bmp at 4",
         [&](ImgwOutput& o) { return imgw_bmp(o, 4, 16, palette.view(), bytes.fetch()); },
         WriterError::depth},
        {"words as 8",
         [&](ImgwOutput& o) { return imgw_gif(o, false, 8, palette.view(), words.fetch()); },
         WriterError::fetch},
        {"bytes as 24", [&](ImgwOutput& o) { return imgw_ppm(o, true, 24, none, bytes.fetch()); },
         WriterError::fetch},
        {"fax of bytes", [&](ImgwOutput& o) { return imgw_fax(o, false, bytes.fetch()); },
         WriterError::fetch},
        {"grey eps of indices",
         [&](ImgwOutput& o) {
             return imgw_eps(o, 8, true, false, 0, palette.view(), bytes.fetch());
         },
         WriterError::fetch},
        {"x11 of 16 colours",
         [&](ImgwOutput& o) { return imgw_x11(o, 8, 16, palette.view(), bytes.fetch()); },
         WriterError::colours},
        {"tiff of 100 colours",
         [&](ImgwOutput& o) { return imgw_tiff(o, true, 8, 100, palette.view(), bytes.fetch()); },
         WriterError::colours},
        {"sun of 3 colours",
         [&](ImgwOutput& o) { return imgw_sun(o, 3, 8, palette.view(), bytes.fetch()); },
         WriterError::colours},
        {"iff of 2 colours at 8",
         [&](ImgwOutput& o) { return imgw_iff(o, 8, 2, palette.view(), bytes.fetch()); },
         WriterError::colours},
        {"bmp of 3 colours",
         [&](ImgwOutput& o) { return imgw_bmp(o, 8, 3, palette.view(), bytes.fetch()); },
         WriterError::colours},
        {"gif without palette",
         [&](ImgwOutput& o) { return imgw_gif(o, false, 8, none, bytes.fetch()); },
         WriterError::palette},
        {"pcx without palette", [&](ImgwOutput& o) { return imgw_pcx(o, 1, none, bits.fetch()); },
         WriterError::palette},
        {"eps scale -2",
         [&](ImgwOutput& o) { return imgw_eps(o, 24, false, false, -2, none, words.fetch()); },
         WriterError::scale},
        {"tiff past 4 GB", [&](ImgwOutput& o) { return imgw_tiff(o, false, 32, 256, none, huge); },
         WriterError::file_too_large},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        const Written written = write_image(c.write);
        EXPECT_EQ(written.error, c.error);
        EXPECT_TRUE(written.bytes.empty());
    }
}

// A sink that takes `room` bytes and then fails, as a full disk does.
class FullSink : public ImageSink {
  public:
    explicit FullSink(std::size_t room) : room_(room) {}
    std::size_t taken = 0;
    int calls_after_failure = 0;

  protected:
    bool write(const unsigned char*, std::size_t count) override {
        if (taken + count > room_) {
            ++calls_after_failure;
            return false;
        }
        taken += count;
        return true;
    }

  private:
    std::size_t room_;
};

TEST(FileWriterLayoutsTest, AFailingSinkStopsEveryWriter) {
    const TestPalette palette = colour_palette();
    const TestPalette mono = mono_palette();
    const WriterImage bytes = test_picture(FetchKind::byte, 300, 200);
    const WriterImage words = test_picture(FetchKind::word32, 300, 200);
    const WriterImage bits = test_picture(FetchKind::bit, 300, 200);
    const std::function<WriterError(ImgwOutput&)> writers[] = {
        [&](ImgwOutput& o) { return imgw_pbm(o, false, bits.fetch()); },
        [&](ImgwOutput& o) { return imgw_pgm(o, false, bytes.fetch()); },
        [&](ImgwOutput& o) { return imgw_ppm(o, true, 24, {}, words.fetch()); },
        [&](ImgwOutput& o) { return imgw_x11(o, 8, 256, palette.view(), bytes.fetch()); },
        [&](ImgwOutput& o) { return imgw_sun(o, 256, 32, palette.view(), words.fetch()); },
        [&](ImgwOutput& o) { return imgw_eps(o, 24, false, true, -1, {}, words.fetch()); },
        [&](ImgwOutput& o) { return imgw_fits(o, bytes.fetch()); },
        [&](ImgwOutput& o) { return imgw_tiff(o, true, 24, 256, {}, words.fetch()); },
        [&](ImgwOutput& o) { return imgw_iff(o, 8, 256, palette.view(), bytes.fetch()); },
        [&](ImgwOutput& o) { return imgw_fax(o, false, bits.fetch()); },
        [&](ImgwOutput& o) { return imgw_tga(o, 32, true, false, 1, {}, words.fetch()); },
        [&](ImgwOutput& o) { return imgw_bmp(o, 1, 2, mono.view(), bits.fetch()); },
        [&](ImgwOutput& o) { return imgw_pcx(o, 8, palette.view(), bytes.fetch()); },
        [&](ImgwOutput& o) { return imgw_gif(o, true, 8, palette.view(), bytes.fetch()); },
    };
    int index = 0;
    for (const auto& writer : writers) {
        SCOPED_TRACE(index++);
        FullSink sink(5000);
        ImgwOutput out(sink, "picture");
        EXPECT_EQ(writer(out), WriterError::write);
        EXPECT_EQ(sink.calls_after_failure, 1);
        EXPECT_TRUE(out.failed());
    }
}

}  // namespace

namespace {

// Three bytes a pixel, as raw PPM (red first) and 24-bit Targa (blue first) write them, at
// every width up to 40: the rows made sixteen and four pixels at a time end with the pixels made
// one at a time, and no byte outside the row is touched.
TEST(FileWriterLayoutsTest, ThreeByteRowsAtEveryWidth) {
    for (int width = 1; width <= 40; ++width) {
        const WriterImage image = writer_image(FetchKind::word32, width, 2, [](int col, int row) {
            return static_cast<std::uint32_t>(0x5A000000u | (col * 7 + row) << 16 |
                                              (col * 3 + 100) << 8 | (250 - col));
        });
        for (const bool red_first : {true, false}) {
            std::vector<unsigned char> row(3 * static_cast<std::size_t>(width) + 8, 0xEE);
            imgw_three_byte_row(image.fetch(), 1, row.data(), red_first);
            for (int col = 0; col < width; ++col) {
                const std::uint32_t v = image.fetch().pixel(col, 1);
                const unsigned char red = v >> 16 & 0xFF, green = v >> 8 & 0xFF, blue = v & 0xFF;
                const unsigned char* p = &row[3 * static_cast<std::size_t>(col)];
                EXPECT_EQ(p[0], red_first ? red : blue) << width << " at " << col;
                EXPECT_EQ(p[1], green) << width << " at " << col;
                EXPECT_EQ(p[2], red_first ? blue : red) << width << " at " << col;
            }
            for (std::size_t at = 3 * static_cast<std::size_t>(width); at < row.size(); ++at)
                EXPECT_EQ(row[at], 0xEE) << width << ": byte " << at << " past the row";
        }
    }
}

}  // namespace
