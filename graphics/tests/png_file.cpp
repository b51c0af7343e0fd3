// PNG files for the tests' pictures.
#include "graphics/tests/png_file.h"

#include <png.h>

namespace zt_test {

// Turns palette images into RGB bytes or colour-mapped PNG files, and reads PNG files back in the
// same layout as rgb_of builds: three bytes per pixel, top row first, no padding between rows, so
// a file read back can be compared byte for byte with a picture made in memory.
RgbPicture rgb_of(const ZT_Image& image, const ZT_Palette& palette) {
    RgbPicture picture{image.width, image.height, {}};
    picture.rgb.reserve(static_cast<std::size_t>(image.width) * image.height * 3);
    for (int i = 0; i < image.height; ++i) {
        for (int x = 0; x < image.width; ++x) {
            const ZT_RGB32 color = palette.entry(image.rows[i][x]).color;
            picture.rgb.insert(picture.rgb.end(), {color.red, color.green, color.blue});
        }
    }
    return picture;
}

std::string write_palette_png(const std::string& path, const ZT_Image& image,
                              const ZT_Palette& palette) {
    std::uint8_t colormap[256 * 3];
    for (int i = 0; i < 256; ++i) {
        const ZT_RGB32 color = palette.entry(i).color;
        // Entry i takes the three bytes from 3 * i, so entry 2 lies at bytes 6 to 8.
        colormap[3 * i] = color.red;
        colormap[3 * i + 1] = color.green;
        colormap[3 * i + 2] = color.blue;
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB_COLORMAP;
    png.colormap_entries = 256;
    // The stride counts index bytes, so padding after image.width in each row is stepped over and
    // not written. A result of 0 means failure.
    if (png_image_write_to_file(&png, path.c_str(), 0, image.pixels, image.row_bytes, colormap) ==
        0) {
        return png.message;
    }
    return {};
}

std::string read_png(const std::string& path, RgbPicture& picture) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return png.message;
    // The format must be set after the header is read, which fills in the file's own, and before
    // PNG_IMAGE_SIZE, which depends on it: 10 by 4 pixels need 120 bytes.
    png.format = PNG_FORMAT_RGB;
    picture.width = static_cast<int>(png.width);
    picture.height = static_cast<int>(png.height);
    picture.rgb.assign(PNG_IMAGE_SIZE(png), 0);
    // On failure the picture keeps its new size, so callers must look at the returned text before
    // using the pixels.
    if (png_image_finish_read(&png, nullptr, picture.rgb.data(), 0, nullptr) == 0) {
        return png.message;
    }
    return {};
}

}  // namespace zt_test
