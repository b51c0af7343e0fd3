// The Targa writer of the file-output device (the save-image command has its own, with a
// footer and another packet rule).
//
//   0   id length 0            1   colour-map type: 1 at depth 8, else 0
//   2   image type: 1 mapped (depth 8) or 2 true colour, + 8 run-length
//   3   colour-map origin 0 (16 bits)   5   colour-map length 256 or 0 (16 bits)
//   7   colour-map entry bits 24 or 0   8   x origin 0, y origin 0 (16 bits each)
//   12  width, height (16 bits each)    16  pixel depth = the file depth
//   17  descriptor: interleave << 6, + 0x20 top row first ("UP"), + 8 attribute bits at 32
//   18  the colour map (depth 8): 256 entries of blue, green, red
// then the rows: the k-th row written is the k-th of the interleave order (two-way 0, 2, 4, ...
// then 1, 3, ...; four-way 0, 4, ... then 1, 5, ..., 2, 6, ..., 3, 7, ...), counted from the
// bottom with "DOWN"; pixels of one byte, a little-endian 16-bit word, blue green red, or
// blue green red and the fourth byte. Run-length rows: a run of 2 to 128 equal pixels is a
// packet 0x80 + n - 1 and the pixel, other pixels gather in raw packets n - 1 and n pixels.
#include <cstring>
#include <vector>

#include "render/output/image_writers.h"

namespace {
constexpr int kTgaPacketLimit = 128;

// The image row of the k-th row written.
int interleaved_row(int k, int height, int ways) {
    int row = k;
    for (int pass = 0, first = 0; ways > 1 && pass < ways; ++pass) {
        const int in_pass = (height - pass + ways - 1) / ways;
        if (k < first + in_pass) {
            row = pass + (k - first) * ways;
            break;
        }
        first += in_pass;
    }
    return row;
}

void put_packets(ImgwOutput& out, const unsigned char* row, int count, int bytes) {
    auto same = [&](int a, int b) {
        return std::memcmp(row + a * bytes, row + b * bytes, static_cast<std::size_t>(bytes)) == 0;
    };
    int raw_start = 0, raw_count = 0;
    auto flush_raw = [&] {
        if (raw_count == 0) return;
        out.put_byte(raw_count - 1);
        out.put_bytes(row + raw_start * bytes, static_cast<std::size_t>(raw_count) * bytes);
        raw_count = 0;
    };
    for (int x = 0; x < count;) {
        int run = 1;
        while (x + run < count && run < kTgaPacketLimit && same(x, x + run)) ++run;
        if (run >= 2) {
            flush_raw();
            out.put_byte(0x80 + run - 1);
            out.put_bytes(row + x * bytes, static_cast<std::size_t>(bytes));
            x += run;
            continue;
        }
        if (raw_count == kTgaPacketLimit) flush_raw();
        if (raw_count == 0) raw_start = x;
        ++raw_count;
        ++x;
    }
    flush_raw();
}
}  // namespace

WriterError imgw_tga(ImgwOutput& out, int depth, bool compressed, bool top_first, int interleave,
                     const ImagePalette& palette, const PixelFetch& fetch) {
    const bool mapped = depth == 8;
    const WriterError refused = imgw_check_image(fetch, depth, {8, 16, 24, 32}, mapped, palette);
    if (refused != WriterError::none) return refused;
    const int code = interleave == 1 || interleave == 2 ? interleave : 0;
    const int descriptor = code << 6 | (top_first ? 0x20 : 0) | (depth == 32 ? 8 : 0);
    imgw_put_fields(out, ByteOrder::little,
                    {{"id length", 1, 0},
                     {"colour-map type", 1, mapped ? 1u : 0u},
                     {"image type", 1, (mapped ? 1u : 2u) + (compressed ? 8u : 0u)},
                     {"colour-map origin", 2, 0},
                     {"colour-map length", 2, mapped ? 256u : 0u},
                     {"colour-map entry bits", 1, mapped ? 24u : 0u},
                     {"x origin", 2, 0},
                     {"y origin", 2, 0},
                     {"width", 2, static_cast<std::uint32_t>(fetch.width())},
                     {"height", 2, static_cast<std::uint32_t>(fetch.height())},
                     {"pixel depth", 1, static_cast<std::uint32_t>(depth)},
                     {"descriptor", 1, static_cast<std::uint32_t>(descriptor)}});
    if (mapped) {
        for (int i = 0; i < 256; ++i) {
            out.put_byte(palette.blue[i]);
            out.put_byte(palette.green[i]);
            out.put_byte(palette.red[i]);
        }
    }
    const int bytes = depth / 8;
    const int ways = code == 1 ? 2 : code == 2 ? 4 : 1;
    const std::size_t row_bytes = static_cast<std::size_t>(fetch.width()) * bytes;
    std::vector<unsigned char> pixels(row_bytes);
    for (int k = 0; k < fetch.height() && !out.failed(); ++k) {
        int row = interleaved_row(k, fetch.height(), ways);
        if (!top_first) row = fetch.height() - 1 - row;
        if (compressed) {
            imgw_little_endian_row(fetch, row, bytes, pixels.data());
            put_packets(out, pixels.data(), fetch.width(), bytes);
        } else {
            imgw_put_row(out, row_bytes, pixels,
                         [&](unsigned char* at) { imgw_little_endian_row(fetch, row, bytes, at); });
        }
    }
    return imgw_finish(out);
}
