// Every image writer's file read back by an independent decoder (netpbm, libtiff's tools,
// ghostscript, fitsverify, gifsicle) and compared pixel for pixel with the image it was made
// from; the lossy hold-and-modify IFF by its signal-to-noise ratio.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "render/output/image_writers.h"
#include "render/output/tests/picture_device.h"
#include "render/output/tests/writer_image.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace {

// exact; exact below white rows (a fax reader shows three of the four white rows that start the
// page, the first coming before any end-of-line code); at least 20 dB.
enum class Compare { exact, below_white_rows, psnr20 };
// The loop below cuts these rows off the decoded page, so a 41-row picture must come back from
// g3topbm as 44 rows.
constexpr int kFaxWhiteRowsShown = 3;

// One row of the table: the loop builds a picture and palette from it, writes the file, runs the
// reader on it and compares. The default for compare lets most rows leave it out.
struct ToolCase {
    const char* label;
    const char* file;  // its name, whose extension the tools need
    // Must suit the depth that write passes to its writer: in the table bit goes with 1, byte or
    // grey with 8, word16 with 16, and word32 with 24 and 32.
    FetchKind kind;
    TestPalette (*palette)();
    // Fixes a writer's own options inside a lambda, so writers with different parameter lists
    // share one signature; those that take no palette leave that parameter unnamed.
    std::function<WriterError(ImgwOutput&, const PixelFetch&, const ImagePalette&)> write;
    const char* reader;  // a shell command over the file's path at %s, writing PNM
    Compare compare = Compare::exact;
};

// Puts the quoted path in place of the first %s: "pamtopnm %s" becomes "pamtopnm '/tmp/x/a.pbm'".
// The command must contain %s, because otherwise find returns npos and replace throws
// std::out_of_range. The quotes keep a path with spaces in one piece, but the path itself must
// hold no single quote.
std::string with_path(const char* command, const std::string& path) {
    std::string text = command;
    return text.replace(text.find("%s"), 2, "'" + path + "'");
}

// The pictures are 67 by 41 so that rows do not end on a round boundary: 67 one-bit pixels fill 8
// bytes and 3 bits of a ninth, and 67 pixels of 3 bytes make 201 bytes, which is no multiple of 4.
// Formats that pad their rows must therefore pad correctly to pass.
TEST(FileWritersTest, EveryFileReadsBackAsItsImage) {
    using K = FetchKind;
    const ToolCase cases[] = {
        {"plain pbm", "a.pbm", K::bit, mono_palette,
         [](ImgwOutput& o, const PixelFetch& f, const ImagePalette&) {
             // The flag selects plain text (false) or raw bytes (true); pamtopnm tells them apart
             // by the file's magic number, so both rows use the same command.
             return imgw_pbm(o, false, f);
         },
         "pamtopnm %s"},
        {"raw pbm", "a.pbm", K::bit, mono_palette,
         [](ImgwOutput& o, const PixelFetch& f, const ImagePalette&) {
             return imgw_pbm(o, true, f);
         },
         "pamtopnm %s"},
        {"plain pgm", "a.pgm", K::grey, grey_palette,
         [](ImgwOutput& o, const PixelFetch& f, const ImagePalette&) {
             return imgw_pgm(o, false, f);
         },
         "pamtopnm %s"},
        {"raw pgm", "a.pgm", K::byte, grey_palette,
         [](ImgwOutput& o, const PixelFetch& f, const ImagePalette&) {
             // Fetches K::byte where the other grey_palette rows fetch K::grey, so both kinds of
             // 8-bit fetch are tried with a grey palette.
             return imgw_pgm(o, true, f);
         },
         "pamtopnm %s"},
        {"plain ppm 24", "a.ppm", K::word32, colour_palette,
         [](ImgwOutput& o, const PixelFetch& f, const ImagePalette& p) {
             return imgw_ppm(o, false, 24, p, f);
         },
         "pamtopnm %s"},
        {"raw ppm 8", "a.ppm", K::byte, colour_palette,
         [](ImgwOutput& o, const PixelFetch& f, const ImagePalette& p) {
             return imgw_ppm(o, true, 8, p, f);
         },
         "pamtopnm %s"},
        {"x11 8", "a.x11", K::byte, colour_palette,
         [](ImgwOutput& o, const PixelFetch& f, const ImagePalette& p) {
             // pamdepth rescales the samples to a maximum of 255, whatever maximum xwdtopnm chose,
             // because the comparison is made on 8-bit values.
             return imgw_x11(o, 8, 256, p, f);
         },
         "xwdtopnm %s | pamdepth 255"},
        {"x11 1", "a.x11", K::bit, mono_palette,
         [](ImgwOutput& o, const PixelFetch& f, const ImagePalette& p) {
             return imgw_x11(o, 1, 2, p, f);
         },
         "xwdtopnm %s | pamdepth 255"},
        {"sun 24", "a.sun", K::word32, colour_palette,
         [](ImgwOutput& o, const PixelFetch& f, const ImagePalette& p) {
             // The colour count comes before the depth here, the reverse of imgw_x11, imgw_tiff,
             // imgw_iff and imgw_bmp.
             return imgw_sun(o, 256, 24, p, f);
         },
         "rasttopnm %s"},
        {"sun 8", "a.sun", K::byte, colour_palette,
         [](ImgwOutput& o, const PixelFetch& f, const ImagePalette& p) {
             return imgw_sun(o, 256, 8, p, f);
         },
         "rasttopnm %s"},
        {"sun 1", "a.sun", K::bit, mono_palette,
         [](ImgwOutput& o, const PixelFetch& f, const ImagePalette& p) {
             return imgw_sun(o, 2, 1, p, f);
         },
         "rasttopnm %s"},
        {"eps 24", "a.eps", K::word32, colour_palette,
         [](ImgwOutput& o, const PixelFetch& f, const ImagePalette& p) {
             // The comparison needs one output pixel for each image pixel: -r72 makes a PostScript
             // point one pixel and -dEPSCrop cuts the page to the bounding box. The picture goes
             // to standard output, where -q keeps Ghostscript's own messages from mixing with it.
             return imgw_eps(o, 24, false, false, 0, p, f);
         },
         "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=ppmraw -r72 -sOutputFile=- %s"},
        {"eps 8 colour", "a.eps", K::byte, colour_palette,
         [](ImgwOutput& o, const PixelFetch& f, const ImagePalette& p) {
             return imgw_eps(o, 8, false, false, 0, p, f);
         },
         "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=ppmraw -r72 -sOutputFile=- %s"},
        {"eps 8 grey", "a.eps", K::grey, grey_palette,
         [](ImgwOutput& o, const PixelFetch& f, const ImagePalette& p) {
             // The first flag is true for the grey and mono rows and false for the two colour
             // rows; ppmraw still delivers three samples a pixel for all of them.
             return imgw_eps(o, 8, true, false, 0, p, f);
         },
         "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=ppmraw -r72 -sOutputFile=- %s"},
        {"eps 1", "a.eps", K::bit, mono_palette,
         [](ImgwOutput& o, const PixelFetch& f, const ImagePalette& p) {
             return imgw_eps(o, 1, true, false, 0, p, f);
         },
         "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=ppmraw -r72 -sOutputFile=- %s"},
        {"fits", "a.fit", K::grey, grey_palette,
         [](ImgwOutput& o, const PixelFetch& f, const ImagePalette&) { return imgw_fits(o, f); },
         "fitstopnm %s"},
        {"tiff 24 lzw", "a.tif", K::word32, colour_palette,
         [](ImgwOutput& o, const PixelFetch& f, const ImagePalette& p) {
             return imgw_tiff(o, true, 24, 256, p, f);
         },
         "tifftopnm %s"},
        {"tiff 24", "a.tif", K::word32, colour_palette,
         [](ImgwOutput& o, const PixelFetch& f, const ImagePalette& p) {
             return imgw_tiff(o, false, 24, 256, p, f);
         },
         "tifftopnm %s"},
        {"tiff 8 lzw", "a.tif", K::byte, colour_palette,
         [](ImgwOutput& o, const PixelFetch& f, const ImagePalette& p) {
             return imgw_tiff(o, true, 8, 256, p, f);
         },
         "tifftopnm %s"},
        {"tiff grey", "a.tif", K::grey, grey_palette,
         [](ImgwOutput& o, const PixelFetch& f, const ImagePalette& p) {
             return imgw_tiff(o, false, 8, 256, p, f);
         },
         "tifftopnm %s"},
        {"tiff 1 lzw", "a.tif", K::bit, mono_palette,
         [](ImgwOutput& o, const PixelFetch& f, const ImagePalette& p) {
             return imgw_tiff(o, true, 1, 2, p, f);
         },
         "tifftopnm %s"},
        {"iff 8 ham", "a.iff", K::byte, ramp_palette,
         [](ImgwOutput& o, const PixelFetch& f, const ImagePalette& p) {
             // In hold-and-modify a pixel either takes a palette colour or changes one component
             // of its left neighbour, so a sharp edge can need three pixels to settle. That is why
             // this row uses the smooth picture and a noise limit instead of equality.
             return imgw_iff(o, 8, 256, p, f);
         },
         "ilbmtoppm %s", Compare::psnr20},
        {"iff 1", "a.iff", K::bit, mono_palette,
         [](ImgwOutput& o, const PixelFetch& f, const ImagePalette& p) {
             return imgw_iff(o, 1, 2, p, f);
         },
         "ilbmtoppm %s"},
        {"fax", "a.fax", K::bit, mono_palette,
         [](ImgwOutput& o, const PixelFetch& f, const ImagePalette&) {
             return imgw_fax(o, false, f);
         },
         "g3topbm %s", Compare::below_white_rows},
        {"fax reversed", "a.fax", K::bit, mono_palette,
         [](ImgwOutput& o, const PixelFetch& f, const ImagePalette&) {
             // True reverses the order of the bits in the file, and -reversebits makes g3topbm
             // read the least significant bit first to match.
             return imgw_fax(o, true, f);
         },
         "g3topbm -reversebits %s", Compare::below_white_rows},
        {"tga 24 rle up", "a.tga", K::word32, colour_palette,
         [](ImgwOutput& o, const PixelFetch& f, const ImagePalette& p) {
             // The two flags are the label's "rle" and "up"; the rows below vary them, and the
             // decoded picture must be the same whichever is set.
             return imgw_tga(o, 24, true, true, 0, p, f);
         },
         "tgatoppm %s"},
        {"tga 32 down", "a.tga", K::word32, colour_palette,
         [](ImgwOutput& o, const PixelFetch& f, const ImagePalette& p) {
             return imgw_tga(o, 32, false, false, 0, p, f);
         },
         "tgatoppm %s"},
        {"tga 8 rle down", "a.tga", K::byte, colour_palette,
         [](ImgwOutput& o, const PixelFetch& f, const ImagePalette& p) {
             return imgw_tga(o, 8, true, false, 0, p, f);
         },
         "tgatoppm %s"},
        {"tga 16", "a.tga", K::word16, colour_palette,
         [](ImgwOutput& o, const PixelFetch& f, const ImagePalette& p) {
             // A 16-bit Targa pixel has 5 bits for each colour, so pamdepth brings the samples to
             // the 0 to 255 scale before they are compared.
             return imgw_tga(o, 16, true, false, 0, p, f);
         },
         "tgatoppm %s | pamdepth 255"},
        {"bmp 8", "a.bmp", K::byte, colour_palette,
         [](ImgwOutput& o, const PixelFetch& f, const ImagePalette& p) {
             return imgw_bmp(o, 8, 256, p, f);
         },
         "bmptopnm %s"},
        {"bmp 1", "a.bmp", K::bit, mono_palette,
         [](ImgwOutput& o, const PixelFetch& f, const ImagePalette& p) {
             return imgw_bmp(o, 1, 2, p, f);
         },
         "bmptopnm %s"},
        {"pcx 8", "a.pcx", K::byte, colour_palette,
         [](ImgwOutput& o, const PixelFetch& f, const ImagePalette& p) {
             return imgw_pcx(o, 8, p, f);
         },
         "pcxtoppm %s"},
        {"pcx 1", "a.pcx", K::bit, mono_palette,
         [](ImgwOutput& o, const PixelFetch& f, const ImagePalette& p) {
             return imgw_pcx(o, 1, p, f);
         },
         "pcxtoppm %s"},
        {"gif 8 interlaced", "a.gif", K::byte, colour_palette,
         [](ImgwOutput& o, const PixelFetch& f, const ImagePalette& p) {
             // An interlaced GIF stores its rows in four passes, for 41 rows 6, 5, 10 and 20 of
             // them; giftopnm puts them back in order, so a row written in the wrong pass shows up
             // as a mismatch.
             return imgw_gif(o, true, 8, p, f);
         },
         "giftopnm %s"},
        {"gif 1", "a.gif", K::bit, mono_palette,
         [](ImgwOutput& o, const PixelFetch& f, const ImagePalette& p) {
             return imgw_gif(o, false, 1, p, f);
         },
         "giftopnm %s"},
    };
    for (const ToolCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Made anew for each case, since many cases share a file name such as a.tif.
        quill::testing::TempDir dir;
        const WriterImage image = c.compare == Compare::psnr20 ? smooth_picture(c.kind, 67, 41)
                                                               : test_picture(c.kind, 67, 41);
        // Kept for the whole case, because the writer and expected_rgb must work from the same
        // palette.
        const TestPalette palette = c.palette();
        const Written written = write_image(
            [&](ImgwOutput& out) { return c.write(out, image.fetch(), palette.view()); });
        // A failed ASSERT leaves the whole test function, so the remaining cases do not run; a
        // failed EXPECT lets the loop go on.
        ASSERT_EQ(written.error, WriterError::none);
        const std::string path = dir.write(c.file, written.bytes);
        Picture theirs = ppm_of(with_path(c.reader, path));
        if (c.compare == Compare::below_white_rows) {
            // Three bytes a pixel, 67 pixels, three rows: 603 bytes.
            const std::size_t white =
                3 * static_cast<std::size_t>(image.width) * kFaxWhiteRowsShown;
            // Must come before the iterators below, which would run past the end of a shorter
            // picture.
            ASSERT_GE(theirs.rgb.size(), white);
            EXPECT_EQ(std::vector<unsigned char>(theirs.rgb.begin(), theirs.rgb.begin() + white),
                      std::vector<unsigned char>(white, 255));
            // Dropping the rows from both the pixels and the height lets the fax cases go through
            // the same size and pixel checks as the others.
            theirs.rgb.erase(theirs.rgb.begin(), theirs.rgb.begin() + white);
            theirs.height -= kFaxWhiteRowsShown;
        }
        // The byte vectors alone would not show swapped dimensions, as 67 by 41 and 41 by 67 have
        // equal length.
        ASSERT_EQ(theirs.width, image.width);
        ASSERT_EQ(theirs.height, image.height);
        std::vector<unsigned char> ours = expected_rgb(image, palette.view());
        if (c.compare == Compare::psnr20) {
            // By the usual definition with a peak of 255, 20 dB allows a root mean square error of
            // 25.5, a tenth of the range.
            EXPECT_GE(picture_psnr(ours, theirs.rgb), 20.0);
        } else {
            EXPECT_EQ(ours, theirs.rgb);
        }
    }
}

// The strict checkers: tiffinfo reads every directory entry and strip without a warning,
// fitsverify finds no error or warning (also with a base name of 60 characters), gifsicle
// describes both GIFs.
TEST(FileWritersTest, TheFormatsCheckersAcceptTheFiles) {
    quill::testing::TempDir dir;
    const TestPalette colours = colour_palette();
    // One row is 4000 x 3 = 12000 bytes, so even a strip of a single row is past that size.
    const WriterImage rgb = test_picture(FetchKind::word32, 4000, 3);  // strips past 10000 bytes
    for (bool lzw : {true, false}) {
        const Written tiff = write_image([&](ImgwOutput& out) {
            return imgw_tiff(out, lzw, 24, 256, colours.view(), rgb.fetch());
        });
        const std::string path = dir.write(lzw ? "lzw.tif" : "raw.tif", tiff.bytes);
        // Joins standard error to the output, because libtiff reports its warnings there and a
        // warning need not change the exit status.
        const auto info = quill::testing::run_command("tiffinfo -D '" + path + "' 2>&1");
        EXPECT_EQ(info.status, 0) << info.output;
        // The first letter is left out so that both "Warning" and "warning" match; the same goes
        // for "rror".
        EXPECT_EQ(info.output.find("arning"), std::string::npos) << info.output;
        EXPECT_EQ(info.output.find("rror"), std::string::npos) << info.output;
        const Picture back = ppm_of("tifftopnm '" + path + "'");
        EXPECT_EQ(back.rgb, expected_rgb(rgb, colours.view()));
    }
    // At one byte a pixel this is 48 x 60 = 2880 bytes, exactly one FITS block, the case in which
    // the data needs no padding.
    const WriterImage grey = test_picture(FetchKind::grey, 48, 60);
    for (const char* name :
         {"picture", "a_base_name_of_sixty_characters_that_the_card_must_cut_000"}) {
        SCOPED_TRACE(name);
        // The name is passed to write_image while the file on disk is a.fit both times, so only
        // what the writer makes of the name differs.
        const Written fits =
            write_image([&](ImgwOutput& out) { return imgw_fits(out, grey.fetch()); }, name);
        const std::string path = dir.write("a.fit", fits.bytes);
        const auto verify = quill::testing::run_command("fitsverify -q '" + path + "' 2>&1");
        EXPECT_EQ(verify.status, 0) << verify.output;
        EXPECT_NE(verify.output.find("verification OK"), std::string::npos) << verify.output;
    }
    const WriterImage bits = test_picture(FetchKind::bit, 33, 9);
    const TestPalette mono = mono_palette();
    const Written gif = write_image(
        [&](ImgwOutput& out) { return imgw_gif(out, false, 1, mono.view(), bits.fetch()); });
    const auto info =
        quill::testing::run_command("gifsicle --info '" + dir.write("a.gif", gif.bytes) + "' 2>&1");
    EXPECT_EQ(info.status, 0) << info.output;
    EXPECT_NE(info.output.find("33x9"), std::string::npos) << info.output;
    // The number in brackets is the count of table entries, two for a depth of 1.
    EXPECT_NE(info.output.find("global color table [2]"), std::string::npos) << info.output;
}

}  // namespace
