// Pixel forms of the replay readers: rows widened or narrowed in place between grey, 16-bit
// 5-5-5, blue-green-red and blue-green-red-pad pixels, and palette indices expanded.
#include <cstring>

#include "render/output/rout.h"

namespace {
// The blue-green-red bytes of a 16-bit little-endian pixel: red bits 10-14, green 5-9, blue 0-4.
void unpack_555(const unsigned char* in, unsigned char* out) {
    const int v = in[0] | (in[1] << 8);
    out[0] = static_cast<unsigned char>((v & 0x1F) << 3);
    out[1] = static_cast<unsigned char>(((v >> 5) & 0x1F) << 3);
    out[2] = static_cast<unsigned char>(((v >> 10) & 0x1F) << 3);
}
}  // namespace

void pix_convert_row(unsigned char* row, int count, int bytes_in, int bytes_out) {
    if (bytes_in == bytes_out || count <= 0) {
        return;
    }
    if (bytes_out < bytes_in) {  // 4 to 3: narrowing runs from the front
        for (int i = 0; i < count; ++i) {
            std::memmove(row + 3 * i, row + 4 * i, 3);
        }
        return;
    }
    for (int i = count - 1; i >= 0; --i) {
        const unsigned char* in = row + static_cast<std::ptrdiff_t>(i) * bytes_in;
        unsigned char pixel[4] = {};
        if (bytes_in == 1) {
            pixel[0] = pixel[1] = pixel[2] = in[0];
        } else if (bytes_in == 2) {
            unpack_555(in, pixel);
        } else {
            std::memcpy(pixel, in, 3);
        }
        std::memcpy(row + static_cast<std::ptrdiff_t>(i) * bytes_out, pixel,
                    static_cast<std::size_t>(bytes_out));
    }
}

void pix_expand_indices(unsigned char* row, const unsigned char* table, int count, int bytes_out) {
    for (int i = count - 1; i >= 0; --i) {
        std::memmove(row + static_cast<std::ptrdiff_t>(i) * bytes_out,
                     table + static_cast<std::ptrdiff_t>(row[i]) * bytes_out,
                     static_cast<std::size_t>(bytes_out));
    }
}
