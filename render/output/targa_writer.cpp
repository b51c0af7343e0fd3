// Targa rows and their run-length packets, written into a sink.
#include "render/output/targa_writer.h"

#include <cstring>

#include "platform/endian.h"

namespace {
// Turns device pixels into the parts of a Targa file and puts them into a sink. A caller checks
// the image with tga_image_ok, then writes the header, the rows and the footer in that order, as
// nothing here tracks position. Mapped and true-colour images differ only by pixel_bytes, and
// run_length decides whether a row passes through tga_rle_encode first.
constexpr int kPacketPixels = 128;
constexpr int kTgaHeaderBytes = 18;

bool same(const unsigned char* row, int a, int b, int bytes) {
    return std::memcmp(row + a * bytes, row + b * bytes, static_cast<std::size_t>(bytes)) == 0;
}
}  // namespace

void write_u16_le(unsigned char* buffer, int value) {
    platform::store_le16(buffer, static_cast<std::uint16_t>(value));
}

bool tga_image_ok(const TgaImage& image) {
    if (image.width < 1 || image.width > 65535 || image.height < 1 || image.height > 65535) {
        return false;
    }
    if (image.pixel_bytes == 1) {
        return image.map != nullptr && image.map_entries >= 1 && image.map_entries <= 256;
    }
    // Two-byte pixels are refused, and a true-colour image must not claim map entries.
    return (image.pixel_bytes == 3 || image.pixel_bytes == 4) && image.map_entries == 0;
}

bool tga_write_header(ImageSink& sink, const TgaImage& image) {
    const bool mapped = image.pixel_bytes == 1;
    // Zeroed first, so the fields not set below, such as the origin and the first map entry, are
    // written as 0.
    unsigned char header[kTgaHeaderBytes] = {};
    header[1] = mapped ? 1 : 0;
    header[2] = static_cast<unsigned char>((mapped ? 1 : 2) + (image.run_length ? 8 : 0));
    write_u16_le(header + 5, mapped ? image.map_entries : 0);
    header[7] = mapped ? 24 : 0;
    write_u16_le(header + 12, image.width);
    write_u16_le(header + 14, image.height);
    header[16] = static_cast<unsigned char>(image.pixel_bytes * 8);
    header[17] = image.pixel_bytes == 4 ? 8 : 0;
    return sink.put(header, sizeof header) &&
           (!mapped || sink.put(image.map, static_cast<std::size_t>(image.map_entries) * 3));
}

bool tga_write_row(ImageSink& sink, const TgaImage& image, const unsigned char* row,
                   unsigned char* packets) {
    if (!image.run_length) {
        return sink.put(row, static_cast<std::size_t>(image.width) * image.pixel_bytes);
    }
    // `packets` needs room for twice the row's bytes; it is not touched when rows are plain.
    return sink.put(packets, tga_rle_encode(row, image.width, image.pixel_bytes, packets));
}

bool tga_write_footer(ImageSink& sink) {
    static const unsigned char footer[kTgaFooterSize] = {
        0,   0,   0,   0,   0,   0,   0,   0,   'T', 'R', 'U', 'E', 'V',
        'I', 'S', 'I', 'O', 'N', '-', 'X', 'F', 'I', 'L', 'E', '.', 0};
    return sink.put(footer, sizeof footer);
}

std::size_t tga_rle_encode(const unsigned char* row, int count, int bytes, unsigned char* out) {
    std::size_t at = 0;
    auto put_pixels = [&](int first, int n) {
        std::memcpy(out + at, row + first * bytes, static_cast<std::size_t>(n) * bytes);
        at += static_cast<std::size_t>(n) * bytes;
    };
    int x = 0;
    // Alternates a run packet with a raw one. One-byte pixels A A A B C C become 0x82 A, 0x00 B,
    // 0x81 C. A pixel with no equal neighbour still starts as a run of one, so each pass consumes
    // at least one pixel and the loop ends.
    while (x < count) {
        // A run of the pixel at x, at least one long.
        int run = 1;
        while (x + run < count && run < kPacketPixels && same(row, x, x + run, bytes)) ++run;
        // The count is stored less one under the top bit, so the limit of 128 pixels gives 0xFF
        // and still fits the byte.
        out[at++] = static_cast<unsigned char>(0x80 + run - 1);
        put_pixels(x, 1);
        x += run;
        // Then raw pixels until two neighbours are equal.
        int raw = 0;
        // Stops before a pixel that equals its right neighbour, leaving the pair for the next run.
        // The row's last pixel has no neighbour to compare with and is taken as raw.
        while (x + raw < count && raw < kPacketPixels &&
               !(x + raw + 1 < count && same(row, x + raw, x + raw + 1, bytes))) {
            ++raw;
        }
        if (raw > 0) {
            out[at++] = static_cast<unsigned char>(raw - 1);
            put_pixels(x, raw);
            x += raw;
        }
    }
    return at;
}
