// The PCX reader: the 128-byte header, the run-length decoder and the unpacking of lines.
//
// Header (little-endian), the fields read:
//   0 manufacturer (10)  2 encoding (1)  3 bits per pixel  4 xmin  6 ymin  8 xmax  10 ymax
//   16 palette (16 x red, green, blue)  65 planes  66 bytes per line
// Messages of module 40: 1 manufacturer, 2 encoding, 3-4 forms, 6 palette marker, 7 no memory,
// 9 run too long, 13 end of file, 14 bad dimensions.
#include <cstdint>
#include <vector>

#include "platform/endian.h"
#include "programs/pixtrel/pxt_decoders.h"
#include "programs/pixtrel/pxt_engine.h"
#include "programs/pixtrel/pxt_messages.h"

namespace {

constexpr int kHeaderSize = 128;
constexpr int kPaletteMarker = 12;

void say_pcx(int number) {
    pxt_print(kPxtModulePcx, number);
}

bool read_pcx_bytes(std::FILE* stream, std::uint8_t* bytes, std::size_t count) {
    if (std::fread(bytes, 1, count, stream) == count) return true;
    say_pcx(13);
    return false;
}

void map_palette(const std::uint8_t* rgb, int entries) {
    std::uint8_t red[256], green[256], blue[256];
    for (int i = 0; i < entries; ++i) {
        red[i] = rgb[3 * i];
        green[i] = rgb[3 * i + 1];
        blue[i] = rgb[3 * i + 2];
    }
    pxt_map_palette(entries, red, green, blue);
}

// The run-length decoder over the lines of the image: a run may go on into the next line, but
// not past the `remaining` bytes the image still has.
class RunDecoder {
  public:
    RunDecoder(std::FILE* stream, std::size_t total) : stream_(stream), remaining_(total) {}

    // Decodes the next `line.size()` bytes. False after a message.
    bool fill(std::vector<std::uint8_t>& line) {
        for (std::size_t filled = 0; filled < line.size();) {
            if (count_ == 0 && !next_run()) return false;
            line[filled++] = byte_;
            --count_;
        }
        return true;
    }

  private:
    bool next_run() {
        if (!read_pcx_bytes(stream_, &byte_, 1)) return false;
        count_ = 1;
        if ((byte_ & 0xC0) == 0xC0) {
            count_ = byte_ & 0x3F;
            if (!read_pcx_bytes(stream_, &byte_, 1)) return false;
            if (count_ > remaining_) {
                pxt_print(kPxtModulePcx, 9, static_cast<int>(count_),
                          static_cast<long>(remaining_));
                return false;
            }
        }
        remaining_ -= count_;
        return true;
    }

    std::FILE* stream_;
    std::size_t remaining_;  // bytes of the image not yet in a run
    std::size_t count_ = 0;  // bytes left of the current run
    std::uint8_t byte_ = 0;
};

}  // namespace

int pxt_pcx_read(std::FILE* stream) {
    std::uint8_t header[kHeaderSize];
    if (!read_pcx_bytes(stream, header, 1)) return 1;
    if (header[0] != 10) {
        say_pcx(1);
        return 1;
    }
    if (!read_pcx_bytes(stream, header + 1, kHeaderSize - 1)) return 1;
    if (header[2] != 1) {
        say_pcx(2);
        return 1;
    }
    const int bits = header[3];
    const int xmin = platform::load_le16(header + 4), ymin = platform::load_le16(header + 6);
    const int xmax = platform::load_le16(header + 8), ymax = platform::load_le16(header + 10);
    const int planes = header[65];
    const int bytes_per_line = platform::load_le16(header + 66);
    pxt_set_aspect(1.0);
    map_palette(header + 16, 16);

    if (bits == 1 && planes >= 5) {
        say_pcx(3);
        return 1;
    }
    const bool planar = bits == 1 && planes >= 1;
    if (!planar && !((bits == 2 || bits == 4 || bits == 8) && planes == 1)) {
        pxt_print(kPxtModulePcx, 4, bits, planes);
        return 1;
    }
    const int width = xmax - xmin + 1, height = ymax - ymin + 1;
    const int pixels_per_line = bytes_per_line * 8 / bits;
    if (xmin > xmax || ymin > ymax || width > pixels_per_line) {
        say_pcx(14);
        return 1;
    }

    // The matrix takes memory only as decoded lines reach it, so the size the header declares
    // costs nothing until the file holds the data.
    if (!pxt_matrix_alloc(width, height)) {
        say_pcx(7);
        return 1;
    }
    const std::size_t line_bytes = static_cast<std::size_t>(bytes_per_line) * planes;
    RunDecoder runs(stream, line_bytes * height);
    std::vector<std::uint8_t> line(line_bytes);
    const int per_byte = 8 / bits;
    const int mask = (1 << bits) - 1;
    for (int y = 0; y < height; ++y) {
        if (!runs.fill(line)) return 1;
        for (int x = 0; x < width; ++x) {
            int pixel = 0;
            for (int plane = 0; plane < (planar ? planes : 1); ++plane) {
                const std::uint8_t* bytes =
                    line.data() + static_cast<std::size_t>(bytes_per_line) * plane;
                const int shift = 8 - bits * (x % per_byte + 1);
                const int value = (bytes[x / per_byte] >> shift) & mask;
                pixel |= planar ? value << plane : value;
            }
            pxt_set_pixel(y, x, pixel);
        }
    }
    if (bits == 8) {
        std::uint8_t marker;
        if (!read_pcx_bytes(stream, &marker, 1)) return 1;
        if (marker != kPaletteMarker) {
            say_pcx(6);
            return 1;
        }
        std::uint8_t palette[768];
        if (!read_pcx_bytes(stream, palette, sizeof palette)) return 1;
        map_palette(palette, 256);
    }
    return 0;
}
