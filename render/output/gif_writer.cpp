// The GIF writer and its LZW encoder: strings found in an open-addressed table of 5003 entries
// keyed by (pixel << 12) + prefix code, codes packed least significant bit first into data
// sub-blocks of at most 254 bytes.
#include "render/output/gif_writer.h"

#include <memory>

#include "platform/endian.h"
#include "render/output/gif_lzw_decoder.h"

namespace {
// Writes one palette image as a GIF87a file into a sink. gif_write sends the header, colour table
// and image descriptor, then feeds the pixels to an LzwEncoder in the row order GifRowOrder gives.
// The encoder turns pixels into codes, codes into bytes and bytes into sub-blocks, holding back
// what is incomplete, so finish must run before the terminator goes out.
constexpr int kHashSize = 5003;
constexpr int kHashShift = 4;
constexpr int kMaxBits = 12;
constexpr int kMaxCodes = 1 << kMaxBits;
constexpr int kBlockLimit = 254;

class LzwEncoder {
  public:
    LzwEncoder(ImageSink& sink, int bits) : sink_(sink), init_bits_(bits + 1) {
        clear_code_ = 1 << bits;
        end_code_ = clear_code_ + 1;
        reset_table();
        width_ = init_bits_;
        write_code(clear_code_);
    }

    void add(int pixel) {
        if (prefix_ < 0) {
            prefix_ = pixel;
            return;
        }
        // Pixel and 12-bit prefix make a unique key: pixel 2 after code 5 gives 8192 + 5 = 8197,
        // first sought at slot (2 << 4) ^ 5 = 37.
        const std::int32_t key = (pixel << kMaxBits) + prefix_;
        int i = (pixel << kHashShift) ^ prefix_;
        // The step lies in 1..5002 and 5003 is prime, so probing can reach every slot. Fewer than
        // 4096 strings are stored between resets, so a free slot remains and the search ends.
        const int step = i == 0 ? 1 : kHashSize - i;
        while (keys_[i] >= 0) {
            if (keys_[i] == key) {
                prefix_ = codes_[i];
                return;
            }
            if ((i -= step) < 0) i += kHashSize;
        }
        write_code(prefix_);
        prefix_ = pixel;
        if (next_ < kMaxCodes) {
            codes_[i] = static_cast<std::int16_t>(next_++);
            keys_[i] = key;
        } else {
            // A full table starts again after a clear code.
            reset_table();
            // The clear code must still go out at the old width; the flag makes write_code fall
            // back to the starting width only afterwards.
            clearing_ = true;
            write_code(clear_code_);
        }
    }

    // The last string, the end code, and the bits and sub-block left.
    bool finish() {
        if (prefix_ >= 0) write_code(prefix_);
        write_code(end_code_);
        if (bit_count_ > 0) put_byte(static_cast<int>(bits_ & 0xFF));
        flush_block();
        return !sink_.failed();
    }

  private:
    void reset_table() {
        for (std::int32_t& key : keys_) key = -1;
        next_ = clear_code_ + 2;
    }

    void write_code(int code) {
        bits_ |= static_cast<std::uint32_t>(code) << bit_count_;
        bit_count_ += width_;
        while (bit_count_ >= 8) {
            put_byte(static_cast<int>(bits_ & 0xFF));
            bits_ >>= 8;
            bit_count_ -= 8;
        }
        // The width follows the table only after this code went out at the old width.
        if (clearing_) {
            width_ = init_bits_;
            clearing_ = false;
        } else if (next_ > (1 << width_) - 1 && width_ < kMaxBits) {
            // With 8-bit pixels, next_ = 512 exceeds 511: the code just sent had 9 bits and the
            // following one gets 10.
            ++width_;
        }
    }

    void put_byte(int value) {
        block_[block_length_++] = static_cast<unsigned char>(value);
        if (block_length_ == kBlockLimit) flush_block();
    }

    void flush_block() {
        // An empty block is not written, as its zero length would read as the terminator.
        if (block_length_ > 0) {
            sink_.put_byte(block_length_);
            sink_.put(block_, static_cast<std::size_t>(block_length_));
            block_length_ = 0;
        }
    }

    ImageSink& sink_;
    int init_bits_;
    int clear_code_ = 0, end_code_ = 0;
    int width_ = 0;
    int next_ = 0;
    bool clearing_ = false;
    int prefix_ = -1;
    // A key of -1 marks a free slot. An entry of codes_ counts only where its key is not negative,
    // so a reset clears the keys alone.
    std::int32_t keys_[kHashSize];
    std::int16_t codes_[kHashSize] = {};
    std::uint32_t bits_ = 0;
    int bit_count_ = 0;
    unsigned char block_[kBlockLimit] = {};
    int block_length_ = 0;
};

void put_u16(ImageSink& sink, int value) {
    unsigned char bytes[2];
    platform::store_le16(bytes, static_cast<std::uint16_t>(value));
    sink.put(bytes, 2);
}
}  // namespace

// gif_write does not make this test itself. The range of bits is checked before bits is used as a
// shift for the background limit.
bool gif_image_ok(const GifImage& image) {
    return image.width >= 1 && image.width <= 65535 && image.height >= 1 && image.height <= 65535 &&
           image.bits >= 1 && image.bits <= 8 && image.red != nullptr && image.green != nullptr &&
           image.blue != nullptr && image.background >= 0 && image.background < (1 << image.bits);
}

bool gif_write(ImageSink& sink, const GifImage& image, const GifRowSource& rows) {
    const int bits = image.bits;
    sink.put(reinterpret_cast<const unsigned char*>("GIF87a"), 6);
    put_u16(sink, image.width);
    put_u16(sink, image.height);
    // Global table flag, colour resolution and table size: 8 bits give 0x80 | 0x70 | 0x07 = 0xF7.
    sink.put_byte(0x80 | (bits - 1) << 4 | (bits - 1));
    sink.put_byte(image.background);
    sink.put_byte(0);
    for (int i = 0; i < 1 << bits; ++i) {
        const unsigned char rgb[3] = {image.red[i], image.green[i], image.blue[i]};
        sink.put(rgb, 3);
    }
    sink.put_byte(',');
    put_u16(sink, 0);
    put_u16(sink, 0);
    put_u16(sink, image.width);
    put_u16(sink, image.height);
    sink.put_byte(image.interlaced ? 0x40 : 0);
    // A code size of at least 2, as the format requires even of a two-colour image.
    const int code_size = bits < 2 ? 2 : bits;
    sink.put_byte(code_size);
    auto encoder = std::make_unique<LzwEncoder>(sink, code_size);
    GifRowOrder order{image.interlaced, image.height, 0, 0};
    for (int row = 0; row >= 0; row = order.next()) {
        const unsigned char* indices = rows(row);
        if (indices == nullptr) {
            // The output is left cut short here: no end code, terminator or closing ';' follows.
            return false;
        }
        // Indices must be below 1 << code_size; larger ones would be taken for the clear, end or
        // string codes.
        for (int x = 0; x < image.width; ++x) encoder->add(indices[x]);
    }
    encoder->finish();
    sink.put_byte(0);
    sink.put_byte(';');
    return !sink.failed();
}
