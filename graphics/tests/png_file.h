// PNG files for the tests' pictures, through libpng: an 8-bit palette image written as a
// colour-mapped PNG, and any PNG read back as RGB bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/zt.h"

namespace zt_test {

// Pixels as red, green, blue bytes, rows from the top.
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

// The format 1 image's palette indexes as colours of `palette`.
RgbPicture rgb_of(const ZT_Image& image, const ZT_Palette& palette);

// Writes the format 1 image with the 256 colours of `palette`; an empty text on success, else
// libpng's message.
std::string write_palette_png(const std::string& path, const ZT_Image& image,
                              const ZT_Palette& palette);

// Reads the PNG at `path` into `picture`; an empty text on success, else libpng's message.
std::string read_png(const std::string& path, RgbPicture& picture);

}  // namespace zt_test
