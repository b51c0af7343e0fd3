// The image writers' write buffer, header layouts and shared input rules.
#include "render/output/image_output.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "render/output/image_writers.h"

namespace {
constexpr std::size_t kTextLineLimit = 330;

// Pixels of 32-bit words to three bytes each, one at a time from `first` on. Every pixel but the
// last is stored as four bytes whose fourth the next pixel overwrites: one store, not three.
void three_bytes_each(const unsigned char* words, int first, int count, unsigned char* out,
                      bool red_first) {
    for (int col = first; col < count; ++col) {
        std::uint32_t v = platform::load_le32(words + 4 * static_cast<std::size_t>(col));
        // The swap puts red lowest and the shift drops the fourth byte: 0x00102030 becomes
        // 0x30201000, then 0x00302010, stored as 10, 20, 30.
        if (red_first) v = __builtin_bswap32(v) >> 8;
        unsigned char* at = out + 3 * static_cast<std::size_t>(col);
        // A four-byte store for the last pixel would end one byte past the row's 3 x count bytes,
        // so that pixel falls through to three single stores.
        if (col + 1 < count) {
            platform::store_le32(at, v);
            continue;
        }
        at[0] = static_cast<unsigned char>(v);
        at[1] = static_cast<unsigned char>(v >> 8);
        at[2] = static_cast<unsigned char>(v >> 16);
    }
}

#if defined(__x86_64__) || defined(__i386__)
// The four pixels of 32-bit words at `words` as their 12 bytes in `order`, the last four bytes
// of the register zero.
__attribute__((target("ssse3"))) inline __m128i shuffled_four(const unsigned char* words,
                                                              __m128i order) {
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words)), order);
}

// Pixels of 32-bit words to three bytes each by byte shuffles: sixteen pixels make three whole
// 16-byte stores; then four at a time, each 16-byte store's last four bytes overwritten by the
// next, while 18 bytes of the row are left. Answers the pixels done.
__attribute__((target("ssse3"))) int three_bytes_by_shuffles(const unsigned char* words, int count,
                                                             unsigned char* out, bool red_first) {
    // Each entry picks the source byte for its place in the result; -1 makes the shuffle write
    // zero there. The joins by OR below need those four zero bytes.
    const __m128i order =
        red_first ? _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1)
                  : _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int col = 0;
    for (; col + 16 <= count; col += 16) {
        const unsigned char* from = words + 4 * static_cast<std::size_t>(col);
        const __m128i a = shuffled_four(from, order), b = shuffled_four(from + 16, order);
        const __m128i c = shuffled_four(from + 32, order), d = shuffled_four(from + 48, order);
        auto* to = reinterpret_cast<__m128i*>(out + 3 * static_cast<std::size_t>(col));
        // Four groups of 12 bytes fill 48 without a gap: all of a with 4 bytes of b, the other 8
        // of b with 8 of c, the last 4 of c with all of d.
        _mm_storeu_si128(to, _mm_or_si128(a, _mm_slli_si128(b, 12)));
        _mm_storeu_si128(to + 1, _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
        _mm_storeu_si128(to + 2, _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(d, 4)));
    }
    // Six pixels left are 18 bytes, enough for a 16-byte store. Five would be 15, and the store
    // would run past the row. With 22 pixels, 16 go above, 4 here, and 2 are left to the caller.
    for (; col + 6 <= count; col += 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * static_cast<std::size_t>(col)),
                         shuffled_four(words + 4 * static_cast<std::size_t>(col), order));
    }
    return col;
}

// The shuffle functions are compiled for SSSE3 whatever the rest of the build targets, so they may
// run only after this answers true. The static keeps the processor's answer after the first call.
bool shuffles_available() {
    static const bool available = __builtin_cpu_supports("ssse3") != 0;
    return available;
}
#endif
}  // namespace

void imgw_three_byte_row(const PixelFetch& fetch, int row, unsigned char* out, bool red_first) {
    // Grey pixels also lie in 32-bit words but must first become a luminance, which for_row does.
    // Only word32 rows can be read straight from the buffer.
    if (fetch.kind() != FetchKind::word32) {
        fetch.for_row(row, [out, red_first](int col, std::uint32_t v) {
            if (red_first) v = __builtin_bswap32(v) >> 8;
            unsigned char* at = out + 3 * static_cast<std::size_t>(col);
            at[0] = static_cast<unsigned char>(v);
            at[1] = static_cast<unsigned char>(v >> 8);
            at[2] = static_cast<unsigned char>(v >> 16);
        });
        return;
    }
    const unsigned char* words = fetch.line(row);
    int done = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (shuffles_available()) done = three_bytes_by_shuffles(words, fetch.width(), out, red_first);
#endif
    // Finishes the row from the first pixel the shuffles left, or makes all of it when `done` is
    // still 0.
    three_bytes_each(words, done, fetch.width(), out, red_first);
}

void ImgwOutput::put_bytes(const void* bytes, std::size_t count) {
    const auto* from = static_cast<const unsigned char*>(bytes);
    while (count > 0) {
        // A full buffer goes out only when another byte arrives, so fill_ may rest at kBlockSize
        // between calls. After this check there is room for at least one byte and the loop always
        // advances. With 8190 bytes pending, 5 new ones split into 2, a flush, and 3.
        if (fill_ == kBlockSize) flush();
        const std::size_t part = count < kBlockSize - fill_ ? count : kBlockSize - fill_;
        std::memcpy(buffer_ + fill_, from, part);
        fill_ += part;
        from += part;
        count -= part;
    }
}

bool ImgwOutput::flush() {
    if (fill_ > 0) sink_.put(buffer_, fill_);
    // Emptied even when the sink refused the bytes, so later puts still stay inside buffer_; what
    // they add is dropped by the failed sink.
    fill_ = 0;
    return !sink_.failed();
}

void ImgwOutput::write_at(std::size_t at, const void* bytes, std::size_t count) {
    // The flush comes first because the replaced range may still be pending here, and the sink can
    // replace only what it has received. Nothing is answered; a failure shows in failed().
    if (flush()) sink_.put_at(at, static_cast<const unsigned char*>(bytes), count);
}

void ImgwOutput::put_u16_be(std::uint32_t value) {
    put_byte(static_cast<int>(value >> 8 & 0xFF));
    put_byte(static_cast<int>(value & 0xFF));
}
void ImgwOutput::put_u32_be(std::uint32_t value) {
    // High half first, each half high byte first: 0x12345678 goes out as 12, 34, 56, 78.
    put_u16_be(value >> 16);
    put_u16_be(value & 0xFFFF);
}
void ImgwOutput::put_u16_le(std::uint32_t value) {
    put_byte(static_cast<int>(value & 0xFF));
    put_byte(static_cast<int>(value >> 8 & 0xFF));
}
void ImgwOutput::put_u32_le(std::uint32_t value) {
    put_u16_le(value & 0xFFFF);
    put_u16_le(value >> 16);
}

void ImgwOutput::put_zeros(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) put_byte(0);
}

void ImgwOutput::put_text(const char* text) {
    // The terminator is not written.
    put_bytes(text, std::strlen(text));
}

void ImgwOutput::put_format(const char* format, ...) {
    char line[kTextLineLimit + 1];
    std::va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    // vsnprintf answers the length the whole text would have had, even when it cut it. A text of
    // 400 characters therefore writes its first 330, and an error (negative) or an empty text
    // writes nothing.
    if (length > 0)
        put_bytes(line, static_cast<std::size_t>(length) < sizeof line ? length : kTextLineLimit);
}

void imgw_put_fields(ImgwOutput& out, ByteOrder order, std::initializer_list<HeaderField> fields) {
    for (const HeaderField& field : fields) {
        // The width alone decides how much of the value is kept: 0x12345 in 2 bytes is written as
        // 0x2345. A width other than 1 or 2 takes four bytes.
        switch (field.width) {
            case 1:
                out.put_byte(static_cast<int>(field.value & 0xFF));
                break;
            case 2:
                order == ByteOrder::big ? out.put_u16_be(field.value) : out.put_u16_le(field.value);
                break;
            default:
                order == ByteOrder::big ? out.put_u32_be(field.value) : out.put_u32_le(field.value);
                break;
        }
    }
}

WriterError imgw_check_size(int width, int height) {
    return width < 1 || width > kImageSizeLimit || height < 1 || height > kImageSizeLimit
               ? WriterError::size
               : WriterError::none;
}

bool imgw_fetch_fits_depth(FetchKind kind, int depth) {
    switch (depth) {
        case 1:
            return kind == FetchKind::bit;
        case 8:
            return kind == FetchKind::byte || kind == FetchKind::grey;
        case 16:
            return kind == FetchKind::word16;
        case 24:
        case 32:
            return kind == FetchKind::word32;
        default:
            return false;
    }
}

WriterError imgw_finish(ImgwOutput& out) {
    // The sink remembers a failure, so this last flush also reports one from an earlier block,
    // even with nothing pending. A writer may thus leave its puts unchecked until here.
    return out.flush() ? WriterError::none : WriterError::write;
}

// Reads no pixel and writes nothing, so a refusal leaves the output untouched. The first rule
// broken names the error: a bad size hides a bad depth. The palette arrays are only tested for
// null; their length is the caller's duty.
WriterError imgw_check_image(const PixelFetch& fetch, int depth, std::initializer_list<int> depths,
                             bool needs_palette, const ImagePalette& palette) {
    if (imgw_check_size(fetch.width(), fetch.height()) != WriterError::none)
        return WriterError::size;
    bool known = false;
    for (int allowed : depths) known = known || allowed == depth;
    if (!known) return WriterError::depth;
    if (!imgw_fetch_fits_depth(fetch.kind(), depth)) return WriterError::fetch;
    if (needs_palette &&
        (palette.red == nullptr || palette.green == nullptr || palette.blue == nullptr)) {
        return WriterError::palette;
    }
    return WriterError::none;
}

std::size_t imgw_pack_bits(const PixelFetch& fetch, int row, unsigned char* bytes, bool invert) {
    const std::uint32_t flip = invert ? 1u : 0u;
    std::size_t at = 0;
    unsigned bits = 0;
    int count = 0;
    for (int col = 0; col < fetch.width(); ++col) {
        // The flip touches real pixels only, so the filling of the last byte stays zero in
        // inverted rows too. For kinds other than bit, just the value's lowest bit counts.
        bits = bits << 1 | ((fetch.pixel(col, row) & 1u) ^ flip);
        if (++count == 8) {
            bytes[at++] = static_cast<unsigned char>(bits);
            bits = 0;
            count = 0;
        }
    }
    // Moves a partial group up to the top bits: ten white pixels, not inverted, give 0xFF, then
    // bits 3 shifted by 6, 0xC0, and the answer 2. `bytes` needs room for (width + 7) / 8.
    if (count > 0) bytes[at++] = static_cast<unsigned char>(bits << (8 - count));
    return at;
}

// `out` must hold width x `bytes` bytes; no padding is added, so a format with aligned rows has to
// add its own.
void imgw_little_endian_row(const PixelFetch& fetch, int row, int bytes, unsigned char* out) {
    switch (bytes) {
        case 1:
            fetch.for_row(
                row, [out](int col, std::uint32_t v) { out[col] = static_cast<unsigned char>(v); });
            break;
        case 2:
            fetch.for_row(row, [out](int col, std::uint32_t v) {
                out[2 * col] = static_cast<unsigned char>(v);
                out[2 * col + 1] = static_cast<unsigned char>(v >> 8);
            });
            break;
        case 3:
            // Shares the three-byte path, with its shuffles for word32 rows; false keeps the
            // lowest byte first.
            imgw_three_byte_row(fetch, row, out, false);
            break;
        // Any count other than 1, 2 or 3 lands here and writes four bytes a pixel.
        default:
            fetch.for_row(row, [out](int col, std::uint32_t v) {
                unsigned char* p = out + 4 * static_cast<std::size_t>(col);
                p[0] = static_cast<unsigned char>(v);
                p[1] = static_cast<unsigned char>(v >> 8);
                p[2] = static_cast<unsigned char>(v >> 16);
                p[3] = static_cast<unsigned char>(v >> 24);
            });
            break;
    }
}
