// The TIFF writer: little-endian baseline TIFF, one strip a row, uncompressed or LZW.
//
//   0    "II", 42, offset of the directory 8
//   8    the directory: entry count (15 up to depth 8, 14 above), entries of tag, type (3 SHORT,
//        4 LONG), count and value or offset (a value of at most 4 bytes stands in place), then
//        0 for no further directory
//   then the colour map (depth 1 and 8: all red, all green, all blue, palette byte x 257) or
//        the bits-per-sample array (depth 24 and 32: three or four 8s)
//   then the strip offsets and byte counts (height LONGs each), then the rows top first,
//        ((width x depth + 31) / 32) x 4 bytes each: bits, bytes, or red, green, blue [, fourth]
// The two strip arrays are written first as the uncompressed layout gives them and written
// again at the end with the sizes the strips took.
#include <vector>

#include "platform/endian.h"
#include "render/output/image_writers.h"
#include "render/output/tiff_lzw.h"

namespace {
constexpr std::uint32_t kShort = 3, kLong = 4;
constexpr std::uint32_t kDirectoryAt = 8;

struct TiffEntry {
    const char* name;
    std::uint16_t tag;
    std::uint32_t type, count, value;
};

void put_entry(ImgwOutput& out, const TiffEntry& entry) {
    imgw_put_fields(out, ByteOrder::little,
                    {{entry.name, 2, entry.tag},
                     {"type", 2, entry.type},
                     {"count", 4, entry.count},
                     {"value", entry.type == kShort && entry.count == 1 ? 2 : 4, entry.value}});
    if (entry.type == kShort && entry.count == 1) out.put_u16_le(0);
}

// The strip array of `count` values at `at`, or the one value in place.
std::uint32_t array_field(std::uint32_t at, const std::vector<std::uint32_t>& values) {
    return values.size() == 1 ? values[0] : at;
}

std::vector<unsigned char> le_array(const std::vector<std::uint32_t>& values) {
    std::vector<unsigned char> bytes(4 * values.size());
    for (std::size_t i = 0; i < values.size(); ++i) platform::store_le32(&bytes[4 * i], values[i]);
    return bytes;
}

// One row of the image in TIFF's sample order, padded with zeros to the row size.
void tiff_row(const PixelFetch& fetch, int row, int depth, std::vector<unsigned char>& bytes) {
    std::fill(bytes.begin(), bytes.end(), 0);
    if (depth == 1) {
        imgw_pack_bits(fetch, row, bytes.data(), false);
        return;
    }
    const int samples = depth / 8;
    for (int col = 0; col < fetch.width(); ++col) {
        const std::uint32_t value = fetch.pixel(col, row);
        unsigned char* p = &bytes[static_cast<std::size_t>(col) * samples];
        if (samples == 1) {
            p[0] = static_cast<unsigned char>(value);
            continue;
        }
        p[0] = static_cast<unsigned char>(value >> 16);
        p[1] = static_cast<unsigned char>(value >> 8);
        p[2] = static_cast<unsigned char>(value);
        if (samples == 4) p[3] = static_cast<unsigned char>(value >> 24);
    }
}
}  // namespace

WriterError imgw_tiff(ImgwOutput& out, bool lzw, int depth, int colours,
                      const ImagePalette& palette, const PixelFetch& fetch) {
    const bool mapped = depth <= 8;
    const WriterError refused = imgw_check_image(fetch, depth, {1, 8, 24, 32}, mapped, palette);
    if (refused != WriterError::none) return refused;
    if (mapped && colours != 1 << depth) return WriterError::colours;
    const auto width = static_cast<std::uint32_t>(fetch.width());
    const auto height = static_cast<std::uint32_t>(fetch.height());
    const std::size_t row_bytes = (static_cast<std::size_t>(width) * depth + 31) / 32 * 4;
    const std::uint32_t entries = mapped ? 15 : 14;
    const std::uint32_t extra_at = kDirectoryAt + 2 + 12 * entries + 4;
    const std::uint32_t extra_bytes =
        mapped ? 6u * static_cast<std::uint32_t>(colours) : 2u * (depth / 8);
    const std::uint32_t offsets_at = extra_at + extra_bytes;
    const std::uint32_t counts_at = offsets_at + 4 * height;
    const std::uint32_t first_strip = counts_at + 4 * height;
    const std::size_t strip_room = lzw ? TiffLzwEncoder::worst_case(row_bytes) : row_bytes;
    if (first_strip + static_cast<std::uint64_t>(strip_room) * height > 0xFFFFFFFFu) {
        return WriterError::file_too_large;
    }
    std::vector<std::uint32_t> offsets(height),
        counts(height, static_cast<std::uint32_t>(row_bytes));
    for (std::uint32_t row = 0; row < height; ++row)
        offsets[row] = first_strip + row * static_cast<std::uint32_t>(row_bytes);

    imgw_put_fields(out, ByteOrder::little,
                    {{"byte order", 1, 'I'},
                     {"byte order", 1, 'I'},
                     {"magic", 2, 42},
                     {"directory offset", 4, kDirectoryAt},
                     {"entry count", 2, entries}});
    const std::uint32_t samples = mapped ? 1 : static_cast<std::uint32_t>(depth) / 8;
    const TiffEntry directory[] = {
        {"NewSubfileType", 254, kLong, 1, 0},
        {"ImageWidth", 256, kShort, 1, width},
        {"ImageLength", 257, kShort, 1, height},
        {"BitsPerSample", 258, kShort, samples,
         mapped ? static_cast<std::uint32_t>(depth) : extra_at},
        {"Compression", 259, kShort, 1, lzw ? 5u : 1u},
        {"PhotometricInterpretation", 262, kShort, 1, mapped ? 3u : 2u},
        {"StripOffsets", 273, kLong, height, array_field(offsets_at, offsets)},
        {"Orientation", 274, kShort, 1, 1},
        {"SamplesPerPixel", 277, kShort, 1, samples},
        {"RowsPerStrip", 278, kShort, 1, 1},
        {"StripByteCounts", 279, kLong, height, array_field(counts_at, counts)},
        {"MinSampleValue", 280, kShort, 1, 0},
        {"MaxSampleValue", 281, kShort, 1, mapped ? static_cast<std::uint32_t>(colours) - 1 : 255u},
        {"PlanarConfiguration", 284, kShort, 1, 1},
        {"ColorMap", 320, kShort, 3 * static_cast<std::uint32_t>(colours), extra_at},
    };
    for (std::uint32_t i = 0; i < entries; ++i) put_entry(out, directory[i]);
    out.put_u32_le(0);
    if (mapped) {
        for (const unsigned char* channel : {palette.red, palette.green, palette.blue}) {
            for (int i = 0; i < colours; ++i) out.put_u16_le(channel[i] * 257u);
        }
    } else {
        for (std::uint32_t i = 0; i < samples; ++i) out.put_u16_le(8);
    }
    const std::vector<unsigned char> offset_bytes = le_array(offsets),
                                     count_bytes = le_array(counts);
    out.put_bytes(offset_bytes.data(), offset_bytes.size());
    out.put_bytes(count_bytes.data(), count_bytes.size());

    std::vector<unsigned char> row(row_bytes), strip;
    TiffLzwEncoder encoder;
    std::uint32_t at = first_strip;
    for (std::uint32_t r = 0; r < height && !out.failed(); ++r) {
        tiff_row(fetch, static_cast<int>(r), depth, row);
        offsets[r] = at;
        if (lzw) {
            strip.clear();
            encoder.encode_strip(row.data(), row.size(), strip);
            out.put_bytes(strip.data(), strip.size());
            counts[r] = static_cast<std::uint32_t>(strip.size());
        } else {
            out.put_bytes(row.data(), row.size());
        }
        at += counts[r];
    }
    if (lzw && height > 1) {
        out.write_at(offsets_at, le_array(offsets).data(), 4 * height);
        out.write_at(counts_at, le_array(counts).data(), 4 * height);
    } else if (lzw) {
        // One strip: its offset and size stand in the directory entries.
        unsigned char value[4];
        platform::store_le32(value, counts[0]);
        out.write_at(kDirectoryAt + 2 + 12 * 10 + 8, value, 4);
    }
    return imgw_finish(out);
}
