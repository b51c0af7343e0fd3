// The variable-length LZW decoding of GIF image data, read from the data sub-blocks of a file,
// and the order of an image's rows.
#pragma once

#include <cstdint>
#include <cstdio>

inline constexpr int kGifTableSize = 4096;

struct GifDecoder {
    std::FILE* file = nullptr;
    int clear = 0, end = 0;
    int min_width = 0, width = 0;
    int next = 0;  // the next free table index
    int old = -1;  // the previous code; -1 after a clear
    int first = 0;
    std::uint16_t prefix[kGifTableSize] = {};
    unsigned char suffix[kGifTableSize] = {};
    unsigned char stack[kGifTableSize + 1] = {};
    int depth = 0;
    // The current sub-block and the bits taken from it but not used yet.
    unsigned char block[255] = {};
    int block_length = 0, block_at = 0;
    bool terminated = false;  // the 0-length sub-block was read
    std::uint32_t bits = 0;
    int bit_count = 0;
};

// Starts decoding at the data sub-blocks of `file` with the image's minimum code size (2..8);
// false for another size.
bool gif_lzw_init(GifDecoder& decoder, std::FILE* file, int min_code_size);
// The next pixel index; -2 at the end code (the remaining sub-blocks skipped); -1 on bad data,
// its message alerted.
int gif_lzw_read(GifDecoder& decoder);

// The image rows in the order of the data: one by one, or in the four passes of an interlaced
// image (from 0 by 8, from 4 by 8, from 2 by 4, from 1 by 2). Starts at row 0.
struct GifRowOrder {
    bool interlaced = false;
    int height = 0;
    int pass = 0, row = 0;
    // The next row, -1 after the last.
    int next() {
        if (!interlaced) {
            return ++row < height ? row : -1;
        }
        static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
        row += kStep[pass];
        while (row >= height) {
            if (++pass == 4) {
                return -1;
            }
            row = kStart[pass];
        }
        return row;
    }
};
