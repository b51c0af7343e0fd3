// libpng writer and pngtopnm reader of RGB pictures.
#include "render/pipeline/tests/png_rgb.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <sstream>

#include "testing/run_command.h"

namespace scan_test {

namespace {

// libpng does not allow an error handler to return. This one stores the message in the string
// registered with the write struct and jumps back to the setjmp in write_rgb_png.
void png_failed(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    std::longjmp(png_jmpbuf(png), 1);
}

void png_warned(png_structp, png_const_charp) {}

}  // namespace

std::string write_rgb_png(const std::string& path, const RgbImage& image) {
    // The deleter closes the file on each return path, including the one reached after a libpng
    // error.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) return "cannot open " + path;
    std::string error;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, png_failed, png_warned);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return "libpng cannot start";
    }
    // setjmp gives 0 on the direct call and 1 when png_failed jumps back, which skips the rest of
    // the writing and goes on to the clean-up.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file.get());
        png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < image.height; ++y)
            png_write_row(png, image.rgb.data() + static_cast<std::size_t>(y) * image.width * 3);
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    // Still empty unless png_failed filled it, which is how the caller tells success.
    return error;
}

std::string read_png_with_pngtopnm(const std::string& path, RgbImage& image) {
    const auto result = quill::testing::run_command("pngtopnm '" + path + "'");
    if (result.status != 0) return "pngtopnm failed on " + path;
    std::istringstream in(result.output);
    std::string magic;
    int maxval = 0;
    in >> magic >> image.width >> image.height >> maxval;
    // Consumes the single whitespace byte that ends the header. Skipping whitespace in general
    // could swallow pixel bytes such as 10 or 32.
    in.get();
    // A greyscale PNG comes out as P5 and is refused. With a maximum of 255 each sample is one
    // byte, as the size computed below assumes.
    if (magic != "P6" || maxval != 255 || image.width <= 0 || image.height <= 0)
        return "pngtopnm wrote no 8-bit colour image for " + path;
    image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
    in.read(reinterpret_cast<char*>(image.rgb.data()),
            static_cast<std::streamsize>(image.rgb.size()));
    if (in.gcount() != static_cast<std::streamsize>(image.rgb.size()))
        return "pngtopnm's image of " + path + " is short";
    return "";
}

}  // namespace scan_test
