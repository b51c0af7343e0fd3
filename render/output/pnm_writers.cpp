// The Netpbm writers: PBM (magic 1 plain, 4 raw), PGM (2, 5) and PPM (3, 6).
//
//   "P<magic>\n# Velmoran Rendering File: <base name>\n<width> <height>\n" ["255\n" PGM, PPM]
//
// Plain PBM: "0" white, "1" black, a line break after 70 characters and at each row's end.
// Raw PBM: eight pixels a byte, the first in the most significant bit, rows whole bytes. The
// image's 1 is white, PBM's 1 black, so both forms write the complement. Plain PGM: decimal
// values, a blank between two values of a line, the line ended once it is longer than 65
// characters and at each row's end. Plain PPM: "r g b\n" a pixel. Raw PGM and PPM: bytes.
#include <string>
#include <vector>

#include "render/output/image_writers.h"

namespace {
constexpr int kPbmLineLimit = 70;
constexpr std::size_t kPgmLineLimit = 65;

void pnm_header(ImgwOutput& out, int magic, const PixelFetch& fetch, bool max_value) {
    out.put_format("P%d\n# Velmoran Rendering File: %s\n%d %d\n", magic, out.base_name(),
                   fetch.width(), fetch.height());
    if (max_value) out.put_text("255\n");
}

// Red, green, blue of a pixel: through the palette at depth 8, else from the 32-bit word.
void pnm_rgb(std::uint32_t value, int depth, const ImagePalette& palette, unsigned char* rgb) {
    if (depth == 8) {
        rgb[0] = palette.red[value & 0xFF];
        rgb[1] = palette.green[value & 0xFF];
        rgb[2] = palette.blue[value & 0xFF];
        return;
    }
    rgb[0] = static_cast<unsigned char>(value >> 16);
    rgb[1] = static_cast<unsigned char>(value >> 8);
    rgb[2] = static_cast<unsigned char>(value);
}
}  // namespace

WriterError imgw_pbm(ImgwOutput& out, bool raw, const PixelFetch& fetch) {
    const WriterError refused = imgw_check_image(fetch, 1, {1}, false, {});
    if (refused != WriterError::none) return refused;
    pnm_header(out, raw ? 4 : 1, fetch, false);
    const int width = fetch.width();
    std::vector<unsigned char> packed(static_cast<std::size_t>(width + 7) / 8);
    for (int row = 0; row < fetch.height() && !out.failed(); ++row) {
        if (raw) {
            out.put_bytes(packed.data(), imgw_pack_bits(fetch, row, packed.data(), true));
            continue;
        }
        for (int col = 0; col < width; ++col) {
            out.put_byte(fetch.pixel(col, row) != 0 ? '0' : '1');
            if ((col + 1) % kPbmLineLimit == 0 || col + 1 == width) out.put_byte('\n');
        }
    }
    return imgw_finish(out);
}

WriterError imgw_pgm(ImgwOutput& out, bool raw, const PixelFetch& fetch) {
    const WriterError refused = imgw_check_image(fetch, 8, {8}, false, {});
    if (refused != WriterError::none) return refused;
    pnm_header(out, raw ? 5 : 2, fetch, true);
    std::string line;
    for (int row = 0; row < fetch.height() && !out.failed(); ++row) {
        for (int col = 0; col < fetch.width(); ++col) {
            const std::uint32_t value = fetch.pixel(col, row);
            if (raw) {
                out.put_byte(static_cast<int>(value));
                continue;
            }
            if (!line.empty()) line += ' ';
            line += std::to_string(value);
            if (line.size() > kPgmLineLimit || col + 1 == fetch.width()) {
                line += '\n';
                out.put_text(line.c_str());
                line.clear();
            }
        }
    }
    return imgw_finish(out);
}

WriterError imgw_ppm(ImgwOutput& out, bool raw, int depth, const ImagePalette& palette,
                     const PixelFetch& fetch) {
    const WriterError refused = imgw_check_image(fetch, depth, {8, 24, 32}, depth == 8, palette);
    if (refused != WriterError::none) return refused;
    pnm_header(out, raw ? 6 : 3, fetch, true);
    const std::size_t row_bytes = 3 * static_cast<std::size_t>(fetch.width());
    std::vector<unsigned char> scratch;
    for (int row = 0; row < fetch.height() && !out.failed(); ++row) {
        if (!raw) {
            fetch.for_row(row, [&](int, std::uint32_t value) {
                unsigned char rgb[3];
                pnm_rgb(value, depth, palette, rgb);
                out.put_format("%d %d %d\n", rgb[0], rgb[1], rgb[2]);
            });
            continue;
        }
        imgw_put_row(out, row_bytes, scratch, [&](unsigned char* bytes) {
            if (depth == 8) {
                fetch.for_row(row, [&](int col, std::uint32_t value) {
                    pnm_rgb(value, depth, palette, bytes + 3 * static_cast<std::size_t>(col));
                });
                return;
            }
            imgw_three_byte_row(fetch, row, bytes, true);
        });
    }
    return imgw_finish(out);
}
