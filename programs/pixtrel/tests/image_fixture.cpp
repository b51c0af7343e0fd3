// The decoder and engine fixture: PNM files written and read, netpbm run, decoders called.
#include "programs/pixtrel/tests/image_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "msgfile/xmf.h"
#include "platform/module_path.h"
#include "programs/pixtrel/pxt_decoders.h"

namespace pixtrel::testing {

// Red is the index itself, which alone keeps 0 to 255 distinct; from 256 on the colours repeat.
// Index 3 gives red 3, green 303 - 256 = 47 and blue 255 - 87 = 168.
PxtRgb test_colour(int index) {
    return {static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(index * 101 % 256),
            static_cast<std::uint8_t>(255 - index * 29 % 256)};
}

void ImageTest::SetUp() {
    const auto self = platform::executable_path();
    ASSERT_TRUE(self.ok());
    ASSERT_NE(xmf_open(self->c_str(), nullptr), -1);
    // Settings and image are shared by the whole process, so without this a test would start from
    // what the previous one left.
    pxt_settings() = PxtSettings{};
    pxt_reset_image();
}

void ImageTest::TearDown() {
    pxt_reset_image();
    xmf_close();
}

std::string ImageTest::write_ppm(const std::string& name, int cols, int rows,
                                 const std::function<PxtRgb(int row, int col)>& colour) {
    std::string data = "P6\n" + std::to_string(cols) + " " + std::to_string(rows) + "\n255\n";
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            const PxtRgb c = colour(row, col);
            data += static_cast<char>(c.red);
            data += static_cast<char>(c.green);
            data += static_cast<char>(c.blue);
        }
    }
    return dir_.write(name, data);
}

std::string ImageTest::write_pgm(const std::string& name, int cols, int rows, int maxval,
                                 const std::function<int(int row, int col)>& grey) {
    std::string data = "P5\n" + std::to_string(cols) + " " + std::to_string(rows) + "\n" +
                       std::to_string(maxval) + "\n";
    for (int row = 0; row < rows; ++row) {
        // One byte per sample is the P5 form only up to maxval 255; above that a sample takes two.
        for (int col = 0; col < cols; ++col) data += static_cast<char>(grey(row, col));
    }
    return dir_.write(name, data);
}

bool ImageTest::run(const std::string& command) {
    // The brackets send the standard error of a whole pipeline to the log, not just that of its
    // last command. The exit status is still the last command's.
    const std::string line = "cd '" + dir_.path() + "' && ( " + command + " ) 2>>tools.log";
    const std::vector<std::string> before = dir_.unexpected();
    const bool ran = std::system(line.c_str()) == 0;
    // Only names that were not there before the command are declared, and this happens before the
    // result is returned, so a failed command's output is declared too.
    for (const std::string& made : dir_.unexpected()) {
        if (std::find(before.begin(), before.end(), made) == before.end()) dir_.leave(made);
    }
    return ran;
}

RgbImage ImageTest::netpbm_image(const std::string& command) {
    RgbImage image;
    // ppmtoppm promotes PBM and PGM input to PPM, keeping the maxval.
    if (!run(command + " | ppmtoppm > netpbm.ppm")) {
        ADD_FAILURE() << "netpbm failed: " << command;
        return image;
    }
    std::ifstream file(dir_.path("netpbm.ppm"), std::ios::binary);
    std::string magic;
    int maxval = 0;
    file >> magic >> image.cols >> image.rows >> maxval;
    // Reading maxval stops at the single whitespace byte that ends the header. Left in place, it
    // would be taken as the first red sample and shift all the others.
    file.get();
    if (magic != "P6" || maxval <= 0 || maxval > 255) {
        ADD_FAILURE() << "unexpected netpbm output " << magic << " maxval " << maxval;
        return image;
    }
    // Brings samples to the 0 to 255 range of our palettes: with maxval 15, a 7 becomes 7 * 255 /
    // 15 = 119; with maxval 255 nothing changes.
    const auto scale = [maxval](int v) { return static_cast<std::uint8_t>(v * 255 / maxval); };
    for (int i = 0; i < image.cols * image.rows; ++i) {
        unsigned char rgb[3] = {};
        file.read(reinterpret_cast<char*>(rgb), 3);
        image.pixels.push_back({scale(rgb[0]), scale(rgb[1]), scale(rgb[2])});
    }
    return image;
}

RgbImage ImageTest::decoded_image() {
    EXPECT_EQ(pxt_matrix_finish(), 1);
    PxtImage& image = pxt_image();
    RgbImage rgb{image.cols, image.rows, {}};
    // Before the mapping is applied, the pixels are palette indices, so this gives source colours
    // and not host colours.
    for (std::uint8_t pixel : image.pixels) rgb.pixels.push_back(image.palette[pixel]);
    return rgb;
}

namespace {

// Opens and closes the stream itself, so the decoder must leave it open. A file that can't be
// opened gives -1, which callers see as any other failure.
int decode_stream(const std::string& path, int (*decoder)(std::FILE*)) {
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    if (stream == nullptr) return -1;
    const int result = decoder(stream);
    std::fclose(stream);
    return result;
}

}  // namespace

int ImageTest::decode_gif(const std::string& name) {
    return decode_stream(dir_.path(name), pxt_gif_read);
}

int ImageTest::decode_pcx(const std::string& name) {
    return decode_stream(dir_.path(name), pxt_pcx_read);
}

int ImageTest::decode_tiff(const std::string& name) {
    // This reader takes a path where the others take an open stream, so a missing file is left for
    // it to report.
    return pxt_tiff_read(dir_.path(name).c_str());
}

}  // namespace pixtrel::testing
