// The Windows BMP writer (depths 1 and 8), little-endian:
//
//   0   "BM", file size = offset + r x height, 0, 0 (16 bits each), pixel offset 54 + 4 x 2^depth
//   14  info header: size 40, width, height, planes 1 (16), bit count (16), compression 0,
//       image size r x height, resolutions 2048 and 2048, colours used 0, important 0
//   54  the palette: blue, green, red, 0 for each of the 2^depth entries
// then the rows from the bottom one up, r = ((width x depth + 31) / 32) x 4 bytes each, bits
// (the first pixel in the most significant bit) or bytes, zero-padded.
#include <algorithm>
#include <vector>

#include "render/output/image_writers.h"

WriterError imgw_bmp(ImgwOutput& out, int depth, int colours, const ImagePalette& palette,
                     const PixelFetch& fetch) {
    const WriterError refused = imgw_check_image(fetch, depth, {1, 8}, true, palette);
    if (refused != WriterError::none) return refused;
    if (colours != 1 << depth) return WriterError::colours;
    const std::size_t row_bytes = (static_cast<std::size_t>(fetch.width()) * depth + 31) / 32 * 4;
    const std::uint32_t offset = 54 + 4u * static_cast<std::uint32_t>(colours);
    const std::uint64_t image_size = static_cast<std::uint64_t>(row_bytes) * fetch.height();
    if (offset + image_size > 0xFFFFFFFFu) return WriterError::file_too_large;
    imgw_put_fields(out, ByteOrder::little,
                    {{"magic", 1, 'B'},
                     {"magic", 1, 'M'},
                     {"file size", 4, static_cast<std::uint32_t>(offset + image_size)},
                     {"reserved", 2, 0},
                     {"reserved", 2, 0},
                     {"pixel offset", 4, offset},
                     {"info size", 4, 40},
                     {"width", 4, static_cast<std::uint32_t>(fetch.width())},
                     {"height", 4, static_cast<std::uint32_t>(fetch.height())},
                     {"planes", 2, 1},
                     {"bit count", 2, static_cast<std::uint32_t>(depth)},
                     {"compression", 4, 0},
                     {"image size", 4, static_cast<std::uint32_t>(image_size)},
                     {"x resolution", 4, 2048},
                     {"y resolution", 4, 2048},
                     {"colours used", 4, 0},
                     {"colours important", 4, 0}});
    for (int i = 0; i < colours; ++i) {
        const unsigned char entry[4] = {palette.blue[i], palette.green[i], palette.red[i], 0};
        out.put_bytes(entry, sizeof entry);
    }
    std::vector<unsigned char> scratch;
    for (int row = fetch.height() - 1; row >= 0 && !out.failed(); --row) {
        imgw_put_row(out, row_bytes, scratch, [&](unsigned char* bytes) {
            const std::size_t used = depth == 1 ? imgw_pack_bits(fetch, row, bytes, false)
                                                : static_cast<std::size_t>(fetch.width());
            if (depth == 8) imgw_little_endian_row(fetch, row, 1, bytes);
            std::fill(bytes + used, bytes + row_bytes, 0);
        });
    }
    return imgw_finish(out);
}
