// Images for the writer tests, laid out as the file-output device's image buffer holds them
// (image_output.h), with the palettes the device would hand the writers.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "render/output/image_output.h"

struct WriterImage {
    FetchKind kind = FetchKind::word32;
    int width = 0, height = 0;
    std::size_t stride = 0;
    std::vector<unsigned char> buffer;
    PixelFetch fetch() const { return PixelFetch(kind, buffer.data(), stride, width, height); }
};

// `value(col, row)` (row 0 the top) is what the buffer stores: a bit, an index, a 16-bit word or
// a 32-bit word red << 16 | green << 8 | blue; a grey image stores words and fetches luminance.
WriterImage writer_image(FetchKind kind, int width, int height,
                         const std::function<std::uint32_t(int col, int row)>& value);
// A picture with gradients, noise and long runs, for each kind.
WriterImage test_picture(FetchKind kind, int width, int height);
// Smooth gradients (a rendered scene's kind of picture), for the lossy formats: indices of
// the colour palette at depth 8, colours otherwise.
WriterImage smooth_picture(FetchKind kind, int width, int height);

// Red, green and blue of every pixel, top row first, as a reader of the file shows them: the
// bit as black or white, the index through the palette, the grey level, the word's colours.
std::vector<unsigned char> expected_rgb(const WriterImage& image, const ImagePalette& palette);

// 256 distinct colours; colours changing smoothly with the index; black and white; the grey
// ramp.
struct TestPalette {
    unsigned char red[256], green[256], blue[256];
    ImagePalette view() const { return {red, green, blue}; }
};
TestPalette colour_palette();
TestPalette ramp_palette();
TestPalette mono_palette();
TestPalette grey_palette();

// The bytes a writer wrote into memory, and what it answered.
struct Written {
    WriterError error = WriterError::none;
    std::string bytes;
};
Written write_image(const std::function<WriterError(ImgwOutput&)>& writer,
                    const char* base_name = "picture");
