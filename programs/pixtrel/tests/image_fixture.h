// Test fixture for the decoders and the engine: a temporary directory, the program's messages
// (appended to the test binary), fresh settings and image state, and images written as PNM,
// converted and decoded by netpbm's tools, to compare with what our decoders make.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "programs/pixtrel/pxt_engine.h"
#include "testing/temp_dir.h"

namespace pixtrel::testing {

// An image as red, green, blue samples scaled to 0..255, row by row from the top.
struct RgbImage {
    int cols = 0;
    int rows = 0;
    std::vector<PxtRgb> pixels;

    friend bool operator==(const RgbImage& a, const RgbImage& b) {
        if (a.cols != b.cols || a.rows != b.rows || a.pixels.size() != b.pixels.size())
            return false;
        for (std::size_t i = 0; i < a.pixels.size(); ++i) {
            const PxtRgb &p = a.pixels[i], &q = b.pixels[i];
            if (p.red != q.red || p.green != q.green || p.blue != q.blue) return false;
        }
        return true;
    }
};

// A distinct colour for each of 256 indices.
PxtRgb test_colour(int index);

class ImageTest : public quill::testing::TempDirTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a PPM (P6, maxval 255) whose pixel (row, col) is colour(row, col).
    std::string write_ppm(const std::string& name, int cols, int rows,
                          const std::function<PxtRgb(int row, int col)>& colour);
    // Writes a PGM (P5) with `maxval` (at most 255).
    std::string write_pgm(const std::string& name, int cols, int rows, int maxval,
                          const std::function<int(int row, int col)>& grey);

    // Runs a shell command in the directory (its standard error to tools.log); true on exit 0.
    // What the command makes there (the images of the tests, netpbm's output) is named as left.
    bool run(const std::string& command);

    // The image that `command` writes as PNM on its standard output.
    RgbImage netpbm_image(const std::string& command);

    // The decoded matrix seen through the recorded palette.
    static RgbImage decoded_image();

    // Each decoder on a file of the directory; 0 on success.
    int decode_gif(const std::string& name);
    int decode_pcx(const std::string& name);
    int decode_tiff(const std::string& name);
};

}  // namespace pixtrel::testing
