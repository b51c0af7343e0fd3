// Pictures as PNG files for the golden tests: written with libpng, read back with netpbm's
// pngtopnm so that the decoder is not ours.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scan_test {

struct RgbImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // red, green, blue bytes, rows from the top
};

// An empty text on success, else what failed.
std::string write_rgb_png(const std::string& path, const RgbImage& image);
std::string read_png_with_pngtopnm(const std::string& path, RgbImage& image);

}  // namespace scan_test
