// The image writers' write buffer, header layouts and shared input rules.
#include "render/output/image_output.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "render/output/image_writers.h"

namespace {
constexpr std::size_t kTextLineLimit = 330;
}  // namespace

void ImgwOutput::put_bytes(const void* bytes, std::size_t count) {
    const auto* from = static_cast<const unsigned char*>(bytes);
    while (count > 0) {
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
    fill_ = 0;
    return !sink_.failed();
}

void ImgwOutput::write_at(std::size_t at, const void* bytes, std::size_t count) {
    if (flush()) sink_.put_at(at, static_cast<const unsigned char*>(bytes), count);
}

void ImgwOutput::put_u16_be(std::uint32_t value) {
    put_byte(static_cast<int>(value >> 8 & 0xFF));
    put_byte(static_cast<int>(value & 0xFF));
}
void ImgwOutput::put_u32_be(std::uint32_t value) {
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
    put_bytes(text, std::strlen(text));
}

void ImgwOutput::put_format(const char* format, ...) {
    char line[kTextLineLimit + 1];
    std::va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    if (length > 0)
        put_bytes(line, static_cast<std::size_t>(length) < sizeof line ? length : kTextLineLimit);
}

void imgw_put_fields(ImgwOutput& out, ByteOrder order, std::initializer_list<HeaderField> fields) {
    for (const HeaderField& field : fields) {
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
    return out.flush() ? WriterError::none : WriterError::write;
}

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
        bits = bits << 1 | ((fetch.pixel(col, row) & 1u) ^ flip);
        if (++count == 8) {
            bytes[at++] = static_cast<unsigned char>(bits);
            bits = 0;
            count = 0;
        }
    }
    if (count > 0) bytes[at++] = static_cast<unsigned char>(bits << (8 - count));
    return at;
}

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
            imgw_three_byte_row(fetch, row, out, [](std::uint32_t v) { return v; });
            break;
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
