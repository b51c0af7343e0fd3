// Images for the writer tests in the device's buffer layout.
#include "render/output/tests/writer_image.h"

namespace {
// Builds test pictures in memory as rows stored bottom up and padded to four bytes, and works out
// the colours a reader of the written file should show. Both picture generators go through
// writer_image, which asks a callback for the value at a position and packs it for the kind.
// expected_rgb reads the same buffer back through PixelFetch, so the expectation follows what the
// buffer holds and not the callback. The palette builders supply the tables for indexed pixels,
// and write_image runs a writer against a memory sink and returns its answer with the bytes.
std::size_t stride_of(FetchKind kind, int width) {
    std::size_t bytes = 0;
    switch (kind) {
        case FetchKind::bit:
            bytes = (static_cast<std::size_t>(width) + 7) / 8;
            break;
        case FetchKind::byte:
            bytes = static_cast<std::size_t>(width);
            break;
        case FetchKind::word16:
            bytes = 2 * static_cast<std::size_t>(width);
            break;
        default:
            bytes = 4 * static_cast<std::size_t>(width);
            break;
    }
    // Rounds up to a multiple of four: a bit image 33 pixels wide needs 5 bytes and gets a stride
    // of 8.
    return (bytes + 3) / 4 * 4;
}

// A hash of the position with no state behind it, so a picture comes out the same on every call.
// Unsigned arithmetic wraps, so large coordinates cannot overflow.
std::uint32_t noise(int col, int row) {
    std::uint32_t x =
        static_cast<std::uint32_t>(col) * 73856093u ^ static_cast<std::uint32_t>(row) * 19349663u;
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    return x ^ (x >> 15);
}
}  // namespace

WriterImage writer_image(FetchKind kind, int width, int height,
                         const std::function<std::uint32_t(int col, int row)>& value) {
    WriterImage image;
    image.kind = kind, image.width = width, image.height = height;
    image.stride = stride_of(kind, width);
    // The four extra rows lie after the top row in memory and stay zero. The bit case below also
    // relies on the zero fill, because it sets bits and does not clear them.
    image.buffer.assign(image.stride * (static_cast<std::size_t>(height) + 4), 0);
    for (int row = 0; row < height; ++row) {
        // Row 0 is the top and lies last: with a height of 3 it starts at 2 * stride, and row 2
        // starts at 0.
        unsigned char* line =
            &image.buffer[static_cast<std::size_t>(height - 1 - row) * image.stride];
        for (int col = 0; col < width; ++col) {
            const std::uint32_t v = value(col, row);
            switch (kind) {
                case FetchKind::bit:
                    // The leftmost pixel takes the high bit: column 10 sets 0x80 >> 2 = 0x20 in
                    // byte 1.
                    if ((v & 1) != 0)
                        line[col / 8] |= static_cast<unsigned char>(0x80 >> (col % 8));
                    break;
                case FetchKind::byte:
                    line[col] = static_cast<unsigned char>(v);
                    break;
                case FetchKind::word16:
                    line[2 * col] = static_cast<unsigned char>(v);
                    line[2 * col + 1] = static_cast<unsigned char>(v >> 8);
                    break;
                default:
                    // Low byte first, so a word red << 16 | green << 8 | blue lies in memory as
                    // blue, green, red and the fourth byte.
                    for (int b = 0; b < 4; ++b)
                        line[4 * col + b] = static_cast<unsigned char>(v >> (8 * b));
                    break;
            }
        }
    }
    return image;
}

WriterImage test_picture(FetchKind kind, int width, int height) {
    return writer_image(kind, width, height, [kind, width](int col, int row) -> std::uint32_t {
        // At width 10 the flat part is columns 6 to 9; rows 0, 3, 6 and so on are noise right
        // across.
        const bool flat = col > width / 2 && row % 3 != 0;  // long runs beside noise
        const std::uint32_t n =
            flat ? 0x40A0F0u + static_cast<std::uint32_t>(row) : noise(col, row);
        switch (kind) {
            case FetchKind::bit:
                return flat ? 1u : (n >> 7) & 1u;
            case FetchKind::byte:
                return flat ? 200u : (n >> 3) & 0xFFu;
            case FetchKind::word16:
                return (n >> 5) & 0x7FFFu;
            default:
                // The fourth byte is 0x7F in every pixel, so flat stretches stay equal in all four
                // bytes.
                return (n & 0xFFFFFFu) | 0x7F000000u;
        }
    });
}

WriterImage smooth_picture(FetchKind kind, int width, int height) {
    return writer_image(kind, width, height,
                        [kind, width, height](int col, int row) -> std::uint32_t {
                            // Both sides must be at least 2, since the divisors are width - 1 and
                            // height - 1. The first column gives 0 and the last 255.
                            const auto across = static_cast<std::uint32_t>(255 * col / (width - 1));
                            const auto down = static_cast<std::uint32_t>(255 * row / (height - 1));
                            if (kind == FetchKind::byte) return across;
                            return across << 16 | down << 8 | ((across + down) / 2);
                        });
}

std::vector<unsigned char> expected_rgb(const WriterImage& image, const ImagePalette& palette) {
    const PixelFetch fetch = image.fetch();
    std::vector<unsigned char> rgb;
    for (int row = 0; row < image.height; ++row) {
        for (int col = 0; col < image.width; ++col) {
            const std::uint32_t v = fetch.pixel(col, row);
            unsigned char c[3] = {};
            switch (image.kind) {
                case FetchKind::bit:
                    c[0] = c[1] = c[2] = v != 0 ? 255 : 0;
                    break;
                case FetchKind::byte:
                    c[0] = palette.red[v], c[1] = palette.green[v], c[2] = palette.blue[v];
                    break;
                case FetchKind::grey:
                    c[0] = c[1] = c[2] = static_cast<unsigned char>(v);
                    break;
                case FetchKind::word16:
                    for (int k = 0; k < 3; ++k) {
                        // The shift binds tighter than the mask: k = 0 takes bits 10 to 14 for
                        // red, k = 1 bits 5 to 9, k = 2 the lowest five.
                        const std::uint32_t five = v >> (10 - 5 * k) & 31u;
                        // Scales 0..31 to 0..255, rounding to nearest: 16 gives (4080 + 15) / 31 =
                        // 132.
                        c[k] = static_cast<unsigned char>((five * 255 + 15) / 31);  // as pamdepth
                    }
                    break;
                case FetchKind::word32:
                    c[0] = static_cast<unsigned char>(v >> 16),
                    c[1] = static_cast<unsigned char>(v >> 8);
                    c[2] = static_cast<unsigned char>(v);
                    break;
            }
            rgb.insert(rgb.end(), c, c + 3);
        }
    }
    return rgb;
}

TestPalette colour_palette() {
    TestPalette p;
    for (int i = 0; i < 256; ++i) {
        p.red[i] = static_cast<unsigned char>(i);
        p.green[i] = static_cast<unsigned char>(255 - i);
        // Wraps modulo 256, so index 37 gives 259 and is stored as 3; red alone already keeps the
        // entries distinct.
        p.blue[i] = static_cast<unsigned char>(i * 7);
    }
    return p;
}
TestPalette ramp_palette() {
    TestPalette p;
    for (int i = 0; i < 256; ++i) {
        p.red[i] = static_cast<unsigned char>(i);
        p.green[i] = static_cast<unsigned char>(64 + i / 2);
        p.blue[i] = static_cast<unsigned char>(255 - i);
    }
    return p;
}
TestPalette mono_palette() {
    // Zeroed first, so entry 0 and those from 2 up stay black and entry 1 becomes the white one.
    TestPalette p = {};
    p.red[1] = p.green[1] = p.blue[1] = 255;
    return p;
}
TestPalette grey_palette() {
    TestPalette p;
    for (int i = 0; i < 256; ++i) p.red[i] = p.green[i] = p.blue[i] = static_cast<unsigned char>(i);
    return p;
}

Written write_image(const std::function<WriterError(ImgwOutput&)>& writer, const char* base_name) {
    BufferSink sink;
    Written written;
    {
        // The inner scope ends the output's life before the sink's bytes are copied, so nothing
        // can be added through it after the copy.
        ImgwOutput out(sink, base_name);
        written.error = writer(out);
    }
    written.bytes = sink.bytes;
    return written;
}
