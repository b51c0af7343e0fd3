// The PCX writer: version 5, one plane, run-length rows (depths 1 and 8).
//
//   0   manufacturer 10, version 5, encoding 1, bits per pixel (bytes)
//   4   x min 0, y min 0, x max width - 1, y max height - 1, resolutions width and height (16)
//   16  16 colours of red, green, blue: at depth 1 the greys (r, r, r) of entries 0 and 1, else
//       the palette's entries 0 to 15
//   64  reserved 0, planes 1, bytes per line b = (width x depth + 7) / 8 (16 bits), zeros to 128
// then the rows top first: a run of 2 to min(b, 63) equal bytes, or one byte with both top bits
// set, is 0xC0 + count and the byte; any other byte stands alone. Runs end with the row. At
// depth 8 the byte 12 and the 256 colours of red, green, blue follow.
#include <algorithm>
#include <vector>

#include "render/output/image_writers.h"

namespace {
constexpr int kPcxHeaderSize = 128;
constexpr int kPcxPaletteMark = 12;
}  // namespace

WriterError imgw_pcx(ImgwOutput& out, int depth, const ImagePalette& palette,
                     const PixelFetch& fetch) {
    const WriterError refused = imgw_check_image(fetch, depth, {1, 8}, true, palette);
    if (refused != WriterError::none) return refused;
    const std::size_t line = (static_cast<std::size_t>(fetch.width()) * depth + 7) / 8;
    const std::size_t longest = std::min<std::size_t>(line, 63);
    const auto width = static_cast<std::uint32_t>(fetch.width());
    const auto height = static_cast<std::uint32_t>(fetch.height());
    imgw_put_fields(out, ByteOrder::little,
                    {{"manufacturer", 1, 10},
                     {"version", 1, 5},
                     {"encoding", 1, 1},
                     {"bits per pixel", 1, static_cast<std::uint32_t>(depth)},
                     {"x min", 2, 0},
                     {"y min", 2, 0},
                     {"x max", 2, width - 1},
                     {"y max", 2, height - 1},
                     {"x resolution", 2, width},
                     {"y resolution", 2, height}});
    for (int i = 0; i < 16; ++i) {
        const int entry = depth == 1 && i > 1 ? -1 : i;
        const int grey = entry < 0 ? 0 : palette.red[entry];
        out.put_byte(depth == 1 ? grey : palette.red[i]);
        out.put_byte(depth == 1 ? grey : palette.green[i]);
        out.put_byte(depth == 1 ? grey : palette.blue[i]);
    }
    imgw_put_fields(out, ByteOrder::little,
                    {{"reserved", 1, 0},
                     {"planes", 1, 1},
                     {"bytes per line", 2, static_cast<std::uint32_t>(line)}});
    out.put_zeros(kPcxHeaderSize - 68);
    std::vector<unsigned char> bytes(line);
    for (int row = 0; row < fetch.height() && !out.failed(); ++row) {
        if (depth == 1) {
            imgw_pack_bits(fetch, row, bytes.data(), false);
        } else {
            imgw_little_endian_row(fetch, row, 1, bytes.data());
        }
        for (std::size_t at = 0; at < line;) {
            std::size_t run = 1;
            while (at + run < line && run < longest && bytes[at + run] == bytes[at]) ++run;
            if (run > 1 || (bytes[at] & 0xC0) == 0xC0) out.put_byte(0xC0 + static_cast<int>(run));
            out.put_byte(bytes[at]);
            at += run;
        }
    }
    if (depth == 8) {
        out.put_byte(kPcxPaletteMark);
        for (int i = 0; i < 256; ++i) {
            out.put_byte(palette.red[i]);
            out.put_byte(palette.green[i]);
            out.put_byte(palette.blue[i]);
        }
    }
    return imgw_finish(out);
}
