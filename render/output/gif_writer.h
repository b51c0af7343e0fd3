// The GIF87a file the save-image command writes, into a sink:
//
//   "GIF87a"
//   logical screen   width, height (16-bit little-endian), packed 0x80 | (bits-1) << 4 |
//                    (bits-1), background index, aspect 0
//   colour table     1 << bits entries of red, green, blue
//   image            ",", left 0, top 0, width, height, packed (0x40 interlaced), code size
//                    = max(2, bits), LZW data in sub-blocks of at most 254 bytes, a 0 terminator
//   ";"
//
// Rows come from the caller top row first, as palette indices; the LZW code width grows only
// after the code that fills the table has gone out at the old width, as decoders expect.
#pragma once

#include <functional>

#include "render/output/image_sink.h"

struct GifImage {
    int width = 0, height = 0;  // 1..65535
    bool interlaced = false;
    int background = 0;
    int bits = 8;                        // 1..8
    const unsigned char* red = nullptr;  // 1 << bits entries each
    const unsigned char* green = nullptr;
    const unsigned char* blue = nullptr;
};
// The indices of image row `row` (0 the top row), or null when it cannot be had.
using GifRowSource = std::function<const unsigned char*(int row)>;

// Whether the image can be written: sizes, bits and a colour table.
bool gif_image_ok(const GifImage& image);
// Writes the whole file; false when a row could not be had or the sink failed.
bool gif_write(ImageSink& sink, const GifImage& image, const GifRowSource& rows);
