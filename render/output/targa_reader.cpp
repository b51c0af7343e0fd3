// Targa header and run-length packets for the replay.
#include "render/output/targa_reader.h"

#include <cstring>

#include "render/frame/rnd.h"
#include "render/output/device_layer.h"

namespace {
// Decodes a Targa stream in two stages. tga_read_header fills the header and leaves the file just
// past the image id, and tga_kind_ok then decides whether the fields can be used. For run-length
// images tga_rle_init supplies a buffer, and tga_rle_read draws pixels through next_pixel and
// next_byte, which refills that buffer. The reader keeps its buffer position and its unfinished
// packet between calls, so rows have to be read in order.
bool read_fields(std::FILE* file, unsigned char* bytes, int count) {
    return std::fread(bytes, 1, static_cast<std::size_t>(count), file) ==
           static_cast<std::size_t>(count);
}

// Low byte first: 0x80, 0x02 gives 640.
int le16(const unsigned char* at) {
    return at[0] | (at[1] << 8);
}

// Returns 0 to 255, or -1 once no more can be read. Refilling reads ahead, so the file position
// runs past the bytes already used.
int next_byte(TgaRleReader& r) {
    if (r.at >= r.length) {
        r.length =
            static_cast<int>(std::fread(r.buffer, 1, static_cast<std::size_t>(r.capacity), r.file));
        r.at = 0;
        if (r.length <= 0) {
            return -1;
        }
    }
    return r.buffer[r.at++];
}

bool next_pixel(TgaRleReader& r, unsigned char* out, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        const int b = next_byte(r);
        if (b < 0) {
            return false;
        }
        out[i] = static_cast<unsigned char>(b);
    }
    return true;
}
}  // namespace

bool tga_read_header(std::FILE* file, TgaHeader& h) {
    unsigned char b[kTgaHeaderSize];
    if (!read_fields(file, b, kTgaHeaderSize)) {
        return false;
    }
    h.id_length = b[0];
    h.map_type = b[1];
    h.image_type = b[2];
    h.map_first = le16(b + 3);
    h.map_length = le16(b + 5);
    h.map_entry_bits = b[7];
    h.x_origin = le16(b + 8);
    h.y_origin = le16(b + 10);
    h.width = le16(b + 12);
    h.height = le16(b + 14);
    h.pixel_bits = b[16];
    h.descriptor = b[17];
    return std::fseek(file, h.id_length, SEEK_CUR) == 0;
}

bool tga_kind_ok(const TgaHeader& h) {
    if (h.map_type > 1 || h.width <= 0 || h.height <= 0) {
        return false;
    }
    // Keeps the map inside 256 entries of at most 4 bytes, the size replay_tga's buffer relies on:
    // first 16 with length 240 passes, length 241 is refused.
    if (h.map_type == 1 && (h.map_first + h.map_length > kTgaMapEntries || h.map_entry_bits > 32 ||
                            h.map_entry_bits == 0)) {
        return false;
    }
    switch (h.image_type) {
        case 2:
        case 3:
        case 10:
        case 11:
            return h.pixel_bits >= 8 && h.pixel_bits <= 32;
        case 1:
        case 9:
            return h.map_type == 1 && h.pixel_bits == 8;
        default:
            return false;
    }
}

bool tga_rle_init(TgaRleReader& r, std::FILE* file) {
    // Resets the reader without freeing, so a buffer it already holds must go through tga_rle_free
    // first.
    r = TgaRleReader{};
    r.file = file;
    for (int size = 8192; size >= 128 && r.buffer == nullptr; size /= 2) {
        r.buffer = static_cast<unsigned char*>(rdev_alloc_quiet(static_cast<std::size_t>(size)));
        r.capacity = size;
    }
    return r.buffer != nullptr;
}

void tga_rle_free(TgaRleReader& r) {
    rnd_free_ptr(reinterpret_cast<void**>(&r.buffer));
}

bool tga_rle_read(TgaRleReader& r, unsigned char* row, int width, int bytes) {
    for (int x = 0; x < width; ++x) {
        if (r.left == 0) {
            const int header = next_byte(r);
            if (header < 0) {
                return false;
            }
            // The top bit marks a run and the low seven bits hold the count less one: 0x83 is a
            // run of 4 pixels, 0x03 is 4 raw pixels. If the row ends first, `left` carries the
            // rest into the next call.
            r.run = (header & 0x80) != 0;
            r.left = (header & 0x7F) + 1;
            if (r.run && !next_pixel(r, r.pixel, bytes)) {
                return false;
            }
        }
        unsigned char* out = row + static_cast<std::ptrdiff_t>(x) * bytes;
        if (r.run) {
            std::memcpy(out, r.pixel, static_cast<std::size_t>(bytes));
        } else if (!next_pixel(r, out, bytes)) {
            return false;
        }
        --r.left;
    }
    return true;
}
