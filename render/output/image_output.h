// What every image writer of the file-output device shares: the pixel fetch over the device's
// image buffer, the 8192-byte write buffer over a sink with its byte writers, header layouts of
// named fields, and the refusals with their messages (group 79).
//
// The image buffer (the device's, or one a test builds the same way):
//   rows       height + 4 of `stride` bytes, a multiple of 4; buffer row 0 is the image's
//              bottom row, so image row r (0 the top) is buffer row height - 1 - r
//   bit        1 bit a pixel, most significant first, 1 = white
//   byte       1 byte a pixel: a palette index
//   word16     16-bit little-endian words, (red / 8) << 10 | (green / 8) << 5 | blue / 8
//   word32     32-bit words, bytes blue, green, red, fourth: the word red << 16 | green << 8 |
//              blue, bits 24-31 the fourth byte
//   grey       word32 pixels fetched as (green x 150 + red x 76 + blue x 28) >> 8
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/endian.h"
#include "render/output/image_sink.h"

enum class FetchKind { bit, byte, word16, word32, grey };

// The writers read the image only through this: pixel(col, row) with row 0 the top row.
class PixelFetch {
  public:
    PixelFetch(FetchKind kind, const unsigned char* buffer, std::size_t stride, int width,
               int height)
        : kind_(kind), buffer_(buffer), stride_(stride), width_(width), height_(height) {}

    FetchKind kind() const { return kind_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The buffer's bytes of image row `row`.
    const unsigned char* line(int row) const {
        return buffer_ + static_cast<std::size_t>(height_ - 1 - row) * stride_;
    }

    std::uint32_t pixel(int col, int row) const {
        const unsigned char* const line = this->line(row);
        switch (kind_) {
            case FetchKind::bit:
                return (line[col >> 3] >> (7 - (col & 7))) & 1u;
            case FetchKind::byte:
                return line[col];
            case FetchKind::word16:
                return static_cast<std::uint32_t>(line[2 * col] | line[2 * col + 1] << 8);
            case FetchKind::word32:
                return word_at(line, col);
            case FetchKind::grey:
                return luminance(word_at(line, col));
        }
        return 0;
    }

    // visit(col, value) for every pixel of image row `row`, left to right: the kind is looked at
    // once a row, not once a pixel.
    template <typename Visit>
    void for_row(int row, Visit visit) const {
        // Locals, since the visitor's byte stores could alias the members.
        const unsigned char* const line = this->line(row);
        const int width = width_;
        switch (kind_) {
            case FetchKind::bit:
                for (int col = 0; col < width; ++col)
                    visit(col, (line[col >> 3] >> (7 - (col & 7))) & 1u);
                break;
            case FetchKind::byte:
                for (int col = 0; col < width; ++col)
                    visit(col, static_cast<std::uint32_t>(line[col]));
                break;
            case FetchKind::word16:
                for (int col = 0; col < width; ++col) {
                    visit(col, static_cast<std::uint32_t>(line[2 * col] | line[2 * col + 1] << 8));
                }
                break;
            case FetchKind::word32:
                for (int col = 0; col < width; ++col) visit(col, word_at(line, col));
                break;
            case FetchKind::grey:
                for (int col = 0; col < width; ++col) visit(col, luminance(word_at(line, col)));
                break;
        }
    }

    static std::uint32_t luminance(std::uint32_t word) {
        return (((word >> 8) & 0xFF) * 150 + ((word >> 16) & 0xFF) * 76 + (word & 0xFF) * 28) >> 8;
    }

  private:
    static std::uint32_t word_at(const unsigned char* line, int col) {
        const unsigned char* p = line + 4 * static_cast<std::size_t>(col);
        return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
               static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    }

    FetchKind kind_;
    const unsigned char* buffer_;
    std::size_t stride_;
    int width_, height_;
};

// The device palette the palette formats write: three arrays of 256 entries.
struct ImagePalette {
    const unsigned char* red = nullptr;
    const unsigned char* green = nullptr;
    const unsigned char* blue = nullptr;
};

// The write buffer: bytes collect in 8192 bytes and go to the sink a whole block at a time.
// Once the sink has failed every later call is refused (failed() stays true). It is a sink
// itself, so an encoder that writes into a sink (the GIF writer) writes through it.
class ImgwOutput final : public ImageSink {
  public:
    static constexpr std::size_t kBlockSize = 8192;

    ImgwOutput(ImageSink& sink, const char* base_name) : sink_(sink), base_name_(base_name) {}
    ImgwOutput(const ImgwOutput&) = delete;
    ImgwOutput& operator=(const ImgwOutput&) = delete;

    const char* base_name() const { return base_name_; }  // for the headers that name the file
    bool failed() const { return ImageSink::failed() || sink_.failed(); }

    void put_bytes(const void* bytes, std::size_t count);
    void put_byte(int value) {
        if (fill_ == kBlockSize) flush();
        buffer_[fill_++] = static_cast<unsigned char>(value);
    }
    void put_u16_be(std::uint32_t value);
    void put_u32_be(std::uint32_t value);
    void put_u16_le(std::uint32_t value);
    void put_u32_le(std::uint32_t value);
    void put_zeros(std::size_t count);
    void put_text(const char* text);
    // Formatted text of at most 330 characters, as one line of a text format is built.
    void put_format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Writes what is pending; false once the sink has failed.
    bool flush();
    // `count` bytes (at most kBlockSize) to be filled by the caller in the buffer itself, so a
    // row is made where it is written.
    unsigned char* room(std::size_t count) {
        if (fill_ + count > kBlockSize) flush();
        unsigned char* at = buffer_ + fill_;
        fill_ += count;
        return at;
    }
    // Replaces bytes already written at offset `at` (pending bytes go out first).
    void write_at(std::size_t at, const void* bytes, std::size_t count);

  protected:
    bool write(const unsigned char* bytes, std::size_t count) override {
        put_bytes(bytes, count);
        return !sink_.failed();
    }

  private:
    ImageSink& sink_;
    const char* base_name_;
    unsigned char buffer_[kBlockSize];
    std::size_t fill_ = 0;
};

// A header as a visible layout: each field its name (for the reader of the code), its width in
// bytes (1, 2 or 4) and its value, written in the given byte order.
struct HeaderField {
    const char* name;
    int width;
    std::uint32_t value;
};
enum class ByteOrder { little, big };
void imgw_put_fields(ImgwOutput& out, ByteOrder order, std::initializer_list<HeaderField> fields);

// Why a writer refused its image before writing anything, or stopped; each has its message
// (79, number).
enum class WriterError {
    none = 0,
    size = 10,            // width or height outside 1..32767
    file_too_large = 11,  // a size field of the format cannot hold the file
    depth = 12,           // a file depth the format does not write
    fetch = 13,           // the image's pixels are not of the kind the depth needs
    colours = 14,         // a colour count that does not fit the depth
    palette = 15,         // a palette image without its palette
    scale = 16,           // a PostScript scale below -1
    write = 9,            // the sink failed (a full disk, an I/O error)
};
inline constexpr int kWriterMessageGroup = 79;
inline constexpr int kImageSizeLimit = 32767;

// The size rule every writer applies first.
WriterError imgw_check_size(int width, int height);
// The fetch kinds of a file depth: 1 bit, 8 byte or grey, 16 word16, 24 and 32 word32.
bool imgw_fetch_fits_depth(FetchKind kind, int depth);
// One row of 1-bit pixels packed eight a byte, the first in the most significant bit, the last
// byte filled with zeros on the right, each bit inverted with `invert`; answers the byte count.
std::size_t imgw_pack_bits(const PixelFetch& fetch, int row, unsigned char* bytes, bool invert);
// One row of pixels as `bytes` bytes each, the value's lowest byte first (1: the index or level;
// 2: the 16-bit word; 3: blue, green, red of the 32-bit word; 4: and its fourth byte).
void imgw_little_endian_row(const PixelFetch& fetch, int row, int bytes, unsigned char* out);
// A row of `bytes` bytes made by make(row bytes): in the write buffer when it fits one block,
// else in `scratch` and then written.
template <typename Make>
void imgw_put_row(ImgwOutput& out, std::size_t bytes, std::vector<unsigned char>& scratch,
                  Make make) {
    if (bytes <= ImgwOutput::kBlockSize) {
        make(out.room(bytes));
        return;
    }
    scratch.resize(bytes);
    make(scratch.data());
    out.put_bytes(scratch.data(), bytes);
}
// One row of three bytes a pixel: the value's lowest three bytes lowest first (blue, green, red
// of a 32-bit word), or with `red_first` turned round (red, green, blue).
void imgw_three_byte_row(const PixelFetch& fetch, int row, unsigned char* out, bool red_first);
// After the last byte: the write error when the sink failed, else none.
WriterError imgw_finish(ImgwOutput& out);
