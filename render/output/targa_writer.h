// The Targa file the save-image command writes, into a sink:
//
//   offset size field                    value
//   0      1    image id length          0
//   1      1    colour-map type          1 with a map (one-byte pixels), else 0
//   2      1    image type               1 colour-mapped or 2 true colour, + 8 run-length
//   3      2    colour-map first entry   0
//   5      2    colour-map length        map entries, else 0
//   7      1    colour-map entry bits    24 with a map, else 0
//   8      2    x origin                 0
//   10     2    y origin                 0
//   12     2    width
//   14     2    height
//   16     1    pixel depth              8, 24 or 32
//   17     1    image descriptor         8 (attribute bits) for 32-bit pixels, else 0
//   18     3n   colour map               blue, green, red of each entry
//   ...         rows                     bottom row first, blue, green, red [, fourth byte]
//   end-26 26   footer                   0, 0, "TRUEVISION-XFILE", ".", 0
//
// Little-endian throughout. Rows are device pixels of 1, 3 or 4 bytes, or run-length packets
// of at most 128 pixels that never cross a row.
#pragma once

#include <cstddef>

#include "render/output/image_sink.h"

struct TgaImage {
    int width = 0, height = 0;  // 1..65535
    int pixel_bytes = 3;        // 1 (with a map), 3 or 4
    bool run_length = false;
    int map_entries = 0;  // 1..256 with one-byte pixels; blue, green, red each
    const unsigned char* map = nullptr;
};
inline constexpr int kTgaFooterSize = 26;

// Whether the image can be written: sizes, pixel bytes and the map for them.
bool tga_image_ok(const TgaImage& image);
// Header and colour map; false when the sink failed.
bool tga_write_header(ImageSink& sink, const TgaImage& image);
// One row of width pixels, as they are or as run-length packets.
bool tga_write_row(ImageSink& sink, const TgaImage& image, const unsigned char* row,
                   unsigned char* packets);
bool tga_write_footer(ImageSink& sink);
// Encodes `count` pixels of `bytes` each into `out` (room for 2 x count x bytes); its length.
std::size_t tga_rle_encode(const unsigned char* row, int count, int bytes, unsigned char* out);
