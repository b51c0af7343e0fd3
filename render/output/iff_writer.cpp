// The IFF/ILBM writer: big-endian chunks, the image as bitplanes of byte-run packets.
//
//   "FORM" length "ILBM"
//   "BMHD" 20: width, height, x 0, y 0 (16 bits), planes, masking 0, compression 1, pad 0
//              (bytes), transparent colour 0 (16 bits), aspect 10 and 10 (bytes), page width
//              and height (16 bits)
//   "CAMG" 4:  0x800 with hold-and-modify, else 0
//   "CMAP" 3 x entries: red, green, blue
//   "BODY":    each row top first, each plane lowest bit first: the plane row of
//              p = 2 x ((width + 15) / 16) bytes as literal packets, a header n - 1 then n bytes
// A palette of 32 colours or more is written with hold-and-modify: 6 planes over 16 greys,
// each pixel the base grey or a change of one component of the pixel before it.
#include <cstdlib>
#include <vector>

#include "render/output/image_writers.h"

namespace {
constexpr int kPacketLimit = 128;
constexpr int kHamColours = 32;
constexpr int kHamPlanes = 6;
constexpr int kHamEntries = 16;

struct Rgb4 {
    int r, g, b;
};

// Hold-and-modify values of one row: the first pixel is the base grey, every other the base
// grey or a change of blue (0x10), red (0x20) or green (0x30) of the colour before it,
// whichever leaves the smallest difference.
void ham_row(const PixelFetch& fetch, int row, const ImagePalette& palette,
             std::vector<unsigned char>& values) {
    Rgb4 previous{0, 0, 0};
    for (int col = 0; col < fetch.width(); ++col) {
        const std::uint32_t index = fetch.pixel(col, row) & 0xFF;
        const int red = palette.red[index], green = palette.green[index],
                  blue = palette.blue[index];
        const Rgb4 level{red * 15 / 255, green * 15 / 255, blue * 15 / 255};
        const int grey = static_cast<int>(0.3 * red + 0.59 * green + 0.11 * blue) * 15 / 255;
        unsigned char value = static_cast<unsigned char>(grey);
        if (col == 0) {
            previous = {grey, grey, grey};
            values[0] = value;
            continue;
        }
        const int base_cost =
            std::abs(level.r - grey) + std::abs(level.g - grey) + std::abs(level.b - grey);
        const int red_cost = std::abs(level.g - previous.g) + std::abs(level.b - previous.b);
        const int green_cost = std::abs(level.r - previous.r) + std::abs(level.b - previous.b);
        const int blue_cost = std::abs(level.r - previous.r) + std::abs(level.g - previous.g);
        if (base_cost < red_cost && base_cost < green_cost && base_cost < blue_cost) {
            previous = {grey, grey, grey};
        } else if (blue_cost < red_cost && blue_cost < green_cost) {
            value = static_cast<unsigned char>(0x10 + level.b);
            previous.b = level.b;
        } else if (green_cost > red_cost) {
            value = static_cast<unsigned char>(0x20 + level.r);
            previous.r = level.r;
        } else {
            value = static_cast<unsigned char>(0x30 + level.g);
            previous.g = level.g;
        }
        values[static_cast<std::size_t>(col)] = value;
    }
}

// One plane row as literal packets over its p bytes.
void put_plane(ImgwOutput& out, const std::vector<unsigned char>& values, int plane,
               std::vector<unsigned char>& bytes) {
    std::fill(bytes.begin(), bytes.end(), 0);
    for (std::size_t col = 0; col < values.size(); ++col) {
        if ((values[col] >> plane & 1) != 0)
            bytes[col / 8] |= static_cast<unsigned char>(0x80 >> (col % 8));
    }
    for (std::size_t at = 0; at < bytes.size(); at += kPacketLimit) {
        const std::size_t n = std::min<std::size_t>(kPacketLimit, bytes.size() - at);
        out.put_byte(static_cast<int>(n - 1));
        out.put_bytes(&bytes[at], n);
    }
}
}  // namespace

WriterError imgw_iff(ImgwOutput& out, int depth, int colours, const ImagePalette& palette,
                     const PixelFetch& fetch) {
    const WriterError refused = imgw_check_image(fetch, depth, {1, 8}, true, palette);
    if (refused != WriterError::none) return refused;
    if (colours != 1 << depth) return WriterError::colours;
    const bool ham = colours >= kHamColours;
    const int planes = ham ? kHamPlanes : depth;
    const int entries = ham ? kHamEntries : std::min(colours, kHamEntries);
    const std::size_t p = 2 * ((static_cast<std::size_t>(fetch.width()) + 15) / 16);
    const std::uint64_t body = static_cast<std::uint64_t>(planes) * fetch.height() *
                               (p + (p + kPacketLimit - 1) / kPacketLimit);
    const std::uint64_t form = 3 * static_cast<std::uint64_t>(entries + 20) + body;
    if (form > 0xFFFFFFFFu) return WriterError::file_too_large;
    const auto width = static_cast<std::uint32_t>(fetch.width());
    const auto height = static_cast<std::uint32_t>(fetch.height());
    out.put_text("FORM");
    out.put_u32_be(static_cast<std::uint32_t>(form));
    out.put_text("ILBMBMHD");
    imgw_put_fields(out, ByteOrder::big,
                    {{"length", 4, 20},
                     {"width", 2, width},
                     {"height", 2, height},
                     {"x", 2, 0},
                     {"y", 2, 0},
                     {"planes", 1, static_cast<std::uint32_t>(planes)},
                     {"masking", 1, 0},
                     {"compression", 1, 1},
                     {"pad", 1, 0},
                     {"transparent colour", 2, 0},
                     {"x aspect", 1, 10},
                     {"y aspect", 1, 10},
                     {"page width", 2, width},
                     {"page height", 2, height}});
    out.put_text("CAMG");
    imgw_put_fields(out, ByteOrder::big, {{"length", 4, 4}, {"view modes", 4, ham ? 0x800u : 0u}});
    out.put_text("CMAP");
    out.put_u32_be(3 * static_cast<std::uint32_t>(entries));
    for (int i = 0; i < entries; ++i) {
        const int grey = 16 * i;
        out.put_byte(ham ? grey : palette.red[i]);
        out.put_byte(ham ? grey : palette.green[i]);
        out.put_byte(ham ? grey : palette.blue[i]);
    }
    out.put_text("BODY");
    out.put_u32_be(static_cast<std::uint32_t>(body));
    std::vector<unsigned char> values(width), bytes(p);
    for (int row = 0; row < fetch.height() && !out.failed(); ++row) {
        if (ham) {
            ham_row(fetch, row, palette, values);
        } else {
            imgw_little_endian_row(fetch, row, 1, values.data());
        }
        for (int plane = 0; plane < planes; ++plane) put_plane(out, values, plane, bytes);
    }
    return imgw_finish(out);
}
