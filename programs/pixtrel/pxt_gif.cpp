// The GIF reader: blocks, colour maps and the LZW decoder over the data sub-blocks.
//
// Messages of module 39: 1-4 header and screen descriptor, 6 pixel aspect, 7 end of file, 8-10
// no image, 11 unknown block, 12 image descriptor, 14 short colour map, 17-20 extensions, 21
// data ended, 22 data after the end code, 23 corrupt code, 24-25 code size, 27 no memory, 30
// codes after the last row, 31 extension label.
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/endian.h"
#include "programs/pixtrel/pxt_decoders.h"
#include "programs/pixtrel/pxt_engine.h"
#include "programs/pixtrel/pxt_messages.h"

namespace {

constexpr int kMaxCodes = 4096;

void say_gif(int number) {
    pxt_print(kPxtModuleGif, number);
}

bool read_gif_bytes(std::FILE* stream, std::uint8_t* bytes, std::size_t count) {
    return std::fread(bytes, 1, count, stream) == count;
}

struct ColourMap {
    std::uint8_t red[256] = {};
    std::uint8_t green[256] = {};
    std::uint8_t blue[256] = {};
};

// Reads `entries` colours; a short read prints 39:14 and leaves the rest black.
void read_colour_map(std::FILE* stream, int entries, ColourMap& map) {
    for (int i = 0; i < entries; ++i) {
        std::uint8_t rgb[3];
        if (!read_gif_bytes(stream, rgb, 3)) {
            say_gif(14);
            return;
        }
        map.red[i] = rgb[0];
        map.green[i] = rgb[1];
        map.blue[i] = rgb[2];
    }
}

// Skips data sub-blocks up to the empty one. False after printing 39:19 or 39:20; `counted` is
// set when a sub-block was not empty.
bool skip_sub_blocks(std::FILE* stream, bool* counted = nullptr) {
    for (;;) {
        std::uint8_t length;
        if (!read_gif_bytes(stream, &length, 1)) {
            say_gif(19);
            return false;
        }
        if (length == 0) return true;
        if (counted) *counted = true;
        std::uint8_t data[255];
        if (!read_gif_bytes(stream, data, length)) {
            say_gif(20);
            return false;
        }
    }
}

// Codes least significant bit first across the data sub-blocks.
class CodeReader {
  public:
    explicit CodeReader(std::FILE* stream) : stream_(stream) {}

    // The next code of `size` bits, or -1 when the data ended.
    int next(int size) {
        while (bit_count_ < size) {
            if (position_ == length_ && !next_block()) return -1;
            bits_ |= std::uint32_t{block_[position_++]} << bit_count_;
            bit_count_ += 8;
        }
        const int code = static_cast<int>(bits_ & ((1u << size) - 1));
        bits_ >>= size;
        bit_count_ -= size;
        return code;
    }

    // Drains what is left of the sub-blocks; true when it was only the empty end block.
    bool drain(bool* had_data) {
        if (ended_) return true;
        *had_data = position_ < length_;
        return skip_sub_blocks(stream_, had_data);
    }

  private:
    bool next_block() {
        if (ended_) return false;
        std::uint8_t length;
        if (!read_gif_bytes(stream_, &length, 1) || length == 0 ||
            !read_gif_bytes(stream_, block_, length)) {
            ended_ = true;
            return false;
        }
        length_ = length;
        position_ = 0;
        return true;
    }

    std::FILE* stream_;
    std::uint8_t block_[255] = {};
    int length_ = 0;
    int position_ = 0;
    std::uint32_t bits_ = 0;
    int bit_count_ = 0;
    bool ended_ = false;
};

// Where the next pixel goes: rows in order, or the four interlace passes.
class RowWalker {
  public:
    RowWalker(int cols, int rows, bool interlaced)
        : cols_(cols), rows_(rows), interlaced_(interlaced) {}

    bool done() const { return row_ >= rows_; }

    void put(int index) {
        pxt_set_pixel(row_, col_, index);
        if (++col_ < cols_) return;
        col_ = 0;
        if (!interlaced_) {
            ++row_;
            return;
        }
        static constexpr int kStart[4] = {0, 4, 2, 1};
        static constexpr int kStep[4] = {8, 8, 4, 2};
        row_ += kStep[pass_];
        while (row_ >= rows_ && ++pass_ < 4) row_ = kStart[pass_];
    }

  private:
    int cols_, rows_;
    bool interlaced_;
    int row_ = 0, col_ = 0, pass_ = 0;
};

// The LZW decoder of the GIF variant, writing pixels until every row is filled. False after
// printing its message.
bool decode_image(std::FILE* stream, int min_size, RowWalker& rows) {
    const int clear = 1 << min_size;
    const int end = clear + 1;
    std::array<std::uint16_t, kMaxCodes> prefix{};
    std::array<std::uint8_t, kMaxCodes> suffix{};
    std::array<std::uint8_t, kMaxCodes> stack{};
    for (int i = 0; i < clear; ++i) suffix[i] = static_cast<std::uint8_t>(i);

    CodeReader reader(stream);
    int size = min_size + 1, next = clear + 2, limit = 2 * clear;
    int previous = -1;  // -1 right after a start or a clear
    std::uint8_t first = 0;
    bool ended = false;
    while (!rows.done()) {
        const int code = reader.next(size);
        if (code < 0) {
            say_gif(21);
            return false;
        }
        if (code == clear) {
            size = min_size + 1, next = clear + 2, limit = 2 * clear, previous = -1;
            continue;
        }
        if (code == end) {
            ended = true;
            break;
        }
        if (previous < 0) {
            if (code > clear) {
                say_gif(23);
                return false;
            }
            first = static_cast<std::uint8_t>(code);
            rows.put(code);
            previous = code;
            continue;
        }
        if (code > next || (code == next && next >= kMaxCodes)) {
            say_gif(23);
            return false;
        }
        // The string of the code, last character first, onto the stack.
        int depth = 0;
        int walk = code;
        if (code == next) {
            stack[depth++] = first;
            walk = previous;
        }
        while (walk >= clear) {
            if (depth >= kMaxCodes || prefix[walk] == walk) {
                say_gif(23);
                return false;
            }
            stack[depth++] = suffix[walk];
            walk = prefix[walk];
        }
        if (depth >= kMaxCodes) {
            say_gif(23);
            return false;
        }
        stack[depth++] = static_cast<std::uint8_t>(walk);
        first = static_cast<std::uint8_t>(walk);
        while (depth > 0 && !rows.done()) rows.put(stack[--depth]);
        if (next < kMaxCodes) {
            prefix[next] = static_cast<std::uint16_t>(previous);
            suffix[next] = first;
            ++next;
            if (next >= limit && limit < kMaxCodes) {
                ++size;
                limit *= 2;
            }
        }
        previous = code;
    }
    if (!ended) {
        const int code = reader.next(size);
        if (code >= 0 && code != end) say_gif(30);
    }
    bool had_data = false;
    if (!reader.drain(&had_data)) return false;
    if (had_data) say_gif(22);
    return true;
}

// An image descriptor and its data: the first is decoded, later ones skipped. False after a
// message.
bool read_image(std::FILE* stream, const ColourMap& global, bool decode) {
    std::uint8_t descriptor[9];
    if (!read_gif_bytes(stream, descriptor, 9)) {
        say_gif(12);
        return false;
    }
    const int width = platform::load_le16(descriptor + 4);
    const int height = platform::load_le16(descriptor + 6);
    const std::uint8_t packed = descriptor[8];
    ColourMap local;
    const bool has_local = (packed & 0x80) != 0;
    if (has_local) read_colour_map(stream, 1 << ((packed & 7) + 1), local);
    std::uint8_t min_size;
    if (!read_gif_bytes(stream, &min_size, 1)) {
        say_gif(24);
        return false;
    }
    if (!decode) return skip_sub_blocks(stream);

    const ColourMap& map = has_local ? local : global;
    pxt_map_palette(256, map.red, map.green, map.blue);
    if (min_size < 1 || min_size > 8) {
        say_gif(25);
        return false;
    }
    if (!pxt_matrix_alloc(width, height)) {
        say_gif(27);
        return false;
    }
    RowWalker rows(width, height, (packed & 0x40) != 0);
    return decode_image(stream, min_size, rows);
}

// An extension block after its "!": the label, then its sub-blocks skipped.
bool read_extension(std::FILE* stream) {
    std::uint8_t label;
    if (!read_gif_bytes(stream, &label, 1)) {
        say_gif(31);
        return false;
    }
    if (label == 0x01) {
        pxt_print(kPxtModuleGif, 18, "Plain Text Extension");
    } else if (label == 0xFF) {
        pxt_print(kPxtModuleGif, 18, "Application Extension");
    } else if (label != 0xF9 && label != 0xFE) {
        char unknown[64];
        std::snprintf(unknown, sizeof unknown, pxt_text(kPxtModuleGif, 17), label);
        pxt_print(kPxtModuleGif, 18, unknown);
    }
    return skip_sub_blocks(stream);
}

}  // namespace

int pxt_gif_read(std::FILE* stream) {
    std::uint8_t header[6];
    if (!read_gif_bytes(stream, header, 6)) {
        say_gif(1);
        return 1;
    }
    if (std::memcmp(header, "GIF", 3) != 0) {
        say_gif(2);
        return 1;
    }
    if (std::memcmp(header + 3, "87a", 3) != 0 && std::memcmp(header + 3, "89a", 3) != 0) {
        say_gif(3);
        return 1;
    }
    std::uint8_t screen[7];
    if (!read_gif_bytes(stream, screen, 7)) {
        say_gif(4);
        return 1;
    }
    ColourMap global;
    if (screen[4] & 0x80) read_colour_map(stream, 2 << (screen[4] & 7), global);
    const int aspect_byte = screen[6];
    if (aspect_byte != 0 && aspect_byte != 49) {
        const double aspect = (aspect_byte + 15) / 64.0;
        pxt_set_aspect(aspect);
        if (aspect < 1.0) {
            pxt_print(kPxtModuleGif, 6, 'x', 1.0 / aspect);
        } else {
            pxt_print(kPxtModuleGif, 6, 'y', aspect);
        }
    }

    int images = 0;
    for (;;) {
        const int block = std::fgetc(stream);
        if (block == EOF) {
            say_gif(7);
            return 1;
        }
        if (block == ';') {
            if (images > 0) return 0;
            pxt_print(kPxtModuleGif, 8, images, pxt_text(kPxtModuleGif, images < 2 ? 10 : 9));
            return 1;
        }
        if (block == '!') {
            if (!read_extension(stream)) return 1;
        } else if (block == ',') {
            if (!read_image(stream, global, images == 0)) return 1;
            ++images;
        } else {
            pxt_print(kPxtModuleGif, 11, block);
        }
    }
}
