// The Targa file as the replay reads it: the 18-byte header read field by field and checked,
// and run-length packets decoded into rows.
#pragma once

#include <cstdint>
#include <cstdio>

struct TgaHeader {
    int id_length = 0;
    int map_type = 0;
    int image_type = 0;
    int map_first = 0, map_length = 0, map_entry_bits = 0;
    int x_origin = 0, y_origin = 0;
    int width = 0, height = 0;
    int pixel_bits = 0;
    int descriptor = 0;  // bit 5: the first row of the file is the top row
};
inline constexpr int kTgaHeaderSize = 18;
inline constexpr int kTgaMapEntries = 256;

// Reads the header and skips the image id; false when the file ends first.
bool tga_read_header(std::FILE* file, TgaHeader& header);
// The kinds the replay shows: true colour and grey (plain or run-length) with 8 to 32-bit
// pixels, and colour-mapped 8-bit images with a map; a map that ends past entry 255 or whose
// entries are wider than 32 bits, and an empty image, are refused.
bool tga_kind_ok(const TgaHeader& header);
inline bool tga_run_length(const TgaHeader& header) {
    return header.image_type > 8;
}
inline int tga_pixel_bytes(const TgaHeader& header) {
    return (header.pixel_bits + 7) / 8;
}

// Run-length packets read through a buffer; a packet may run across rows.
struct TgaRleReader {
    std::FILE* file = nullptr;
    unsigned char* buffer = nullptr;
    int capacity = 0, length = 0, at = 0;
    int left = 0;      // pixels left of the current packet
    bool run = false;  // the packet repeats `pixel`
    unsigned char pixel[4] = {};
};
// An 8192-byte buffer, halved down to 128 bytes while the host has none; false without one.
bool tga_rle_init(TgaRleReader& reader, std::FILE* file);
void tga_rle_free(TgaRleReader& reader);
// Fills `width` pixels of `bytes` (1 to 4) each into `row`; false when the file ends first.
bool tga_rle_read(TgaRleReader& reader, unsigned char* row, int width, int bytes);
