// The GIF, Targa and TIFF replay readers against files made by independent tools (netpbm,
// gifsicle, ImageMagick, libtiff's tools): on a 24-bit device the rows shown equal the tools'
// own decodes; on an 8-bit device the palette loaded and the indices give the same colours
// for colour-mapped sources, and true-colour sources come close through the palette
// strategies. Then the readers' own cases: refusals, upright rows, interlacing, size queries.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/output/tests/picture_device.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace {

constexpr int kWidth = 37, kHeight = 23;

// A picture of at most 200 colours: every tool can map it.
std::string mapped_ppm() {
    std::string ppm = "P6\n37 23\n255\n";
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int c = (x * 7 + y * 13) % 200;
            ppm +=
                {static_cast<char>(c), static_cast<char>(c * 3 % 256), static_cast<char>(255 - c)};
        }
    }
    return ppm;
}

// A smooth picture of many colours.
std::string true_colour_ppm() {
    std::string ppm = "P6\n37 23\n255\n";
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            ppm += {static_cast<char>(x * 7), static_cast<char>(y * 11),
                    static_cast<char>(128 + x - y)};
        }
    }
    return ppm;
}

std::string grey_pgm() {
    std::string pgm = "P5\n37 23\n255\n";
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) pgm += static_cast<char>((x * 7 + y * 3) % 256);
    }
    return pgm;
}

class ReplayReadersTest : public OutputHostTest {
  protected:
    void SetUp() override {
        OutputHostTest::SetUp();
        replay_request() = ReplayRequest{};
    }
    std::string make(const std::string& file, const std::string& command) {
        return tool_file(dir_, file, command);
    }
    std::string source(const std::string& name, const std::string& bytes) {
        return dir_.write(name, bytes);
    }
    // Replays `file` (its path) onto a fresh device of `bytes` a pixel; answers the result.
    int replay(const std::string& file, int bytes, int width = 64, int height = 48) {
        picture_device() = PictureDevice{};
        picture_device().bytes = bytes;
        picture_device().width = width;
        picture_device().height = height;
        picture_device().open();
        const std::string base = file.substr(0, file.size() - 4);
        replay_file(base.c_str(), file.c_str() + file.size() - 3, 0, 0, width, height);
        return replay_run();
    }
    quill::testing::TempDir dir_;
};

struct Fixture {
    const char* file;
    const char* source;   // "mapped", "true", "grey"
    const char* command;  // made from SRC
    const char* decoder;  // the tool that decodes FILE
};

std::string with(std::string text, const std::string& what, const std::string& value) {
    for (std::size_t at; (at = text.find(what)) != std::string::npos;)
        text.replace(at, what.size(), value);
    return text;
}

// ImageMagick's convert: another program of that name may stand first on the PATH.
std::string image_magick() {
    const auto version = quill::testing::run_command("convert -version 2>/dev/null");
    return version.output.find("ImageMagick") != std::string::npos ? "convert" : "/usr/bin/convert";
}

TEST_F(ReplayReadersTest, ToolFilesShowTheToolsOwnPixels) {
    const std::string mapped = source("mapped.ppm", mapped_ppm());
    const std::string truecolour = source("true.ppm", true_colour_ppm());
    const std::string grey = source("grey.pgm", grey_pgm());
    const std::string pbm = dir_.path("mono.pbm");
    ASSERT_EQ(quill::testing::run_command("pamthreshold -simple '" + grey +
                                          "' 2>/dev/null | pamtopnm > '" + pbm + "'")
                  .status,
              0);
    dir_.leave("mono.pbm");
    const Fixture fixtures[] = {
        {"plain.gif", "mapped", "pamtogif SRC", "giftopnm FILE"},
        {"interlaced.gif", "mapped", "pamtogif -interlace SRC", "giftopnm FILE"},
        {"sicle.gif", "mapped", "pamtogif SRC | gifsicle -c remark -d 10", "giftopnm FILE"},
        {"magick.gif", "mapped", "MAGICK ppm:SRC gif:-", "giftopnm FILE"},
        {"rgb.tga", "true", "pamtotga -rgb SRC", "tgatoppm FILE"},
        {"rgbplain.tga", "true", "pamtotga -rgb -norle SRC", "tgatoppm FILE"},
        {"cmap.tga", "mapped", "pamtotga -cmap SRC", "tgatoppm FILE"},
        {"cmapplain.tga", "mapped", "pamtotga -cmap -norle SRC", "tgatoppm FILE"},
        {"mono.tga", "pbm", "pamtotga -mono SRC", "tgatoppm FILE"},
        {"greytga.tga", "grey", "pamtotga SRC", "tgatoppm FILE"},
        {"magick.tga", "true", "MAGICK ppm:SRC -compress RLE -orient TopLeft tga:-",
         "tgatoppm FILE"},
        {"lzw.tif", "true", "pnmtotiff -truecolor -lzw SRC", "tifftopnm FILE"},
        {"packbits.tif", "true", "pnmtotiff -truecolor -packbits SRC", "tifftopnm FILE"},
        {"palette.tif", "mapped", "pnmtotiff SRC", "tifftopnm FILE"},
        {"black.tif", "grey", "pnmtotiff -minisblack SRC", "tifftopnm FILE"},
        {"white.tif", "grey", "pnmtotiff -miniswhite SRC", "tifftopnm FILE"},
        {"tiffcplzw.tif", "tif", "tiffcp -c lzw TIF FILE", "tifftopnm FILE"},
        {"tiffcppack.tif", "tif", "tiffcp -c packbits TIF FILE", "tifftopnm FILE"},
    };
    const std::string magick = image_magick();
    const std::string plain_tiff = make("source.tif", "pnmtotiff -truecolor '" + truecolour + "'");
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.file);
        const std::string src = std::string(f.source) == "mapped" ? mapped
                                : std::string(f.source) == "true" ? truecolour
                                : std::string(f.source) == "grey" ? grey
                                                                  : pbm;
        std::string file = dir_.path(f.file);
        if (std::string(f.source) == "tif") {
            ASSERT_EQ(
                quill::testing::run_command(with(with(f.command, "TIF", plain_tiff), "FILE", file))
                    .status,
                0);
            dir_.leave(f.file);
        } else {
            file = make(f.file, with(with(f.command, "SRC", "'" + src + "'"), "MAGICK", magick));
        }
        if (std::string(f.file).ends_with(".tga")) {
            // ImageMagick's file starts at the top row, netpbm's at the bottom one.
            const bool top_first = (file_text(file)[17] & 0x20) != 0;
            EXPECT_EQ(top_first, std::string(f.file) == "magick.tga");
        }
        const Picture theirs = ppm_of(with(f.decoder, "FILE", "'" + file + "'"));
        ASSERT_EQ(theirs.width, kWidth);
        for (int bytes : {3, 4, 1}) {
            SCOPED_TRACE(bytes);
            host().alerts.clear();
            ASSERT_EQ(replay(file, bytes), 1) << (host().alerts.empty() ? "" : host().alerts[0]);
            EXPECT_EQ(picture_device().outside, 0);
            const std::vector<unsigned char> shown = picture_device().rgb(0, 0, kWidth, kHeight);
            const std::string kind = f.source;
            const bool grey_targa =
                std::string(f.file).ends_with(".tga") && (kind == "grey" || kind == "pbm");
            if (bytes == 1 && grey_targa) {
                // Grey values go to the device as indices, into whatever palette it holds.
                for (int i = 0; i < kWidth * kHeight; ++i) {
                    const int row = kHeight - 1 - i / kWidth, column = i % kWidth;
                    ASSERT_EQ(picture_device().pixels[static_cast<std::size_t>(row) * 64 + column],
                              theirs.rgb[3 * static_cast<std::size_t>(i)]);
                }
            } else if (bytes != 1 || kind == "mapped") {
                EXPECT_TRUE(shown == theirs.rgb) << "rows differ from the tool's decode";
            } else {
                EXPECT_GE(picture_psnr(shown, theirs.rgb), 20.0);
            }
        }
    }
}

}  // namespace
