// The X11 window dump and Sun raster writers: big-endian headers, then the colours, then rows.
#include <algorithm>
#include <vector>

#include "render/output/image_writers.h"

namespace {
constexpr std::uint32_t kSunMagic = 0x59A66A95;
constexpr int kX11ColourFlags = 7;  // red, green and blue are given

}  // namespace

// XWD version 7, 25 big-endian words:
//   header size 100, version 7, pixmap format 2 (Z), pixmap depth 8, width, height, x offset 0,
//   byte order 0, bitmap unit 8, bit order 0, bitmap pad 8, bits per pixel 8, bytes per line =
//   width, visual class 3 (pseudo colour), red, green, blue masks 0, bits per colour = the file
//   depth, colour-map entries and colours = 2 to the depth, window width, height, x 0, y 0,
//   border 0
// then each colour: pixel (32 bits), red, green, blue (palette byte x 257, 16 bits), flags 7,
// pad 0; then one byte a pixel, rows top first.
WriterError imgw_x11(ImgwOutput& out, int depth, int colours, const ImagePalette& palette,
                     const PixelFetch& fetch) {
    const WriterError refused = imgw_check_image(fetch, depth, {1, 8}, true, palette);
    if (refused != WriterError::none) return refused;
    if (colours != 1 << depth) return WriterError::colours;
    const auto width = static_cast<std::uint32_t>(fetch.width());
    const auto height = static_cast<std::uint32_t>(fetch.height());
    imgw_put_fields(out, ByteOrder::big,
                    {{"header size", 4, 100},
                     {"file version", 4, 7},
                     {"pixmap format", 4, 2},
                     {"pixmap depth", 4, 8},
                     {"width", 4, width},
                     {"height", 4, height},
                     {"x offset", 4, 0},
                     {"byte order", 4, 0},
                     {"bitmap unit", 4, 8},
                     {"bit order", 4, 0},
                     {"bitmap pad", 4, 8},
                     {"bits per pixel", 4, 8},
                     {"bytes per line", 4, width},
                     {"visual class", 4, 3},
                     {"red mask", 4, 0},
                     {"green mask", 4, 0},
                     {"blue mask", 4, 0},
                     {"bits per colour", 4, static_cast<std::uint32_t>(depth)},
                     {"colour-map entries", 4, static_cast<std::uint32_t>(colours)},
                     {"colours", 4, static_cast<std::uint32_t>(colours)},
                     {"window width", 4, width},
                     {"window height", 4, height},
                     {"window x", 4, 0},
                     {"window y", 4, 0},
                     {"border width", 4, 0}});
    for (int i = 0; i < colours; ++i) {
        imgw_put_fields(out, ByteOrder::big,
                        {{"pixel", 4, static_cast<std::uint32_t>(i)},
                         {"red", 2, palette.red[i] * 257u},
                         {"green", 2, palette.green[i] * 257u},
                         {"blue", 2, palette.blue[i] * 257u},
                         {"flags", 1, kX11ColourFlags},
                         {"pad", 1, 0}});
    }
    std::vector<unsigned char> bytes(width);
    for (int row = 0; row < fetch.height() && !out.failed(); ++row) {
        imgw_little_endian_row(fetch, row, 1, bytes.data());
        out.put_bytes(bytes.data(), bytes.size());
    }
    return imgw_finish(out);
}

// Sun raster, eight big-endian words:
//   magic 0x59A66A95, width, height, depth, image length = height x row bytes, type 1
//   (standard), colour-map type 1 up to depth 8 else 0, colour-map length 768 (depth 8), 6
//   (depth 1) or 0
// then the colour map (depth 1: black and white; depth 8: each of red, green, blue as the
// palette's first `colours` bytes repeated to 256), then rows top first of 2 x ((width x depth
// + 15) / 16) bytes: bits, bytes, or blue, green, red [, fourth byte], zero-padded.
WriterError imgw_sun(ImgwOutput& out, int colours, int depth, const ImagePalette& palette,
                     const PixelFetch& fetch) {
    const WriterError refused = imgw_check_image(fetch, depth, {1, 8, 24, 32}, depth == 8, palette);
    if (refused != WriterError::none) return refused;
    if (depth == 8 && (colours < 1 || colours > 256 || 256 % colours != 0)) {
        return WriterError::colours;
    }
    const std::size_t row_bytes =
        2 * ((static_cast<std::size_t>(fetch.width()) * static_cast<std::size_t>(depth) + 15) / 16);
    const std::uint64_t length = static_cast<std::uint64_t>(row_bytes) * fetch.height();
    if (length > 0xFFFFFFFFu) return WriterError::file_too_large;
    const std::uint32_t map_length = depth == 8 ? 768 : depth == 1 ? 6 : 0;
    imgw_put_fields(out, ByteOrder::big,
                    {{"magic", 4, kSunMagic},
                     {"width", 4, static_cast<std::uint32_t>(fetch.width())},
                     {"height", 4, static_cast<std::uint32_t>(fetch.height())},
                     {"depth", 4, static_cast<std::uint32_t>(depth)},
                     {"image length", 4, static_cast<std::uint32_t>(length)},
                     {"type", 4, 1},
                     {"colour-map type", 4, depth <= 8 ? 1u : 0u},
                     {"colour-map length", 4, map_length}});
    if (depth == 1) {
        for (int channel = 0; channel < 3; ++channel) {
            out.put_byte(0);
            out.put_byte(255);
        }
    } else if (depth == 8) {
        for (const unsigned char* channel : {palette.red, palette.green, palette.blue}) {
            for (int copy = 0; copy < 256 / colours; ++copy)
                out.put_bytes(channel, static_cast<std::size_t>(colours));
        }
    }
    std::vector<unsigned char> bytes(row_bytes);
    for (int row = 0; row < fetch.height() && !out.failed(); ++row) {
        std::fill(bytes.begin(), bytes.end(), 0);
        if (depth == 1) {
            imgw_pack_bits(fetch, row, bytes.data(), false);
        } else {
            imgw_little_endian_row(fetch, row, depth / 8, bytes.data());
        }
        out.put_bytes(bytes.data(), bytes.size());
    }
    return imgw_finish(out);
}
