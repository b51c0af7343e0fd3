// The FLI/FLC/CEL map reader: the first frame of an animation, or a cel, delivered row by row as
// 8-bit palette indices with a 256-entry palette, top row first. The files come from outside:
// every chunk size is checked against its header and the file's end, palette packets stop at
// entry 255, and byte-run packets never write past the row.
//
// FLI/FLC header (128 bytes): u32 file size, u16 magic (0xAF11 FLI, 0xAF12 FLC), u16 frames,
// u16 width, u16 height, ...; the chunks follow it (a prefix chunk before the first frame).
// Chunks: u32 size (header included), u16 type, data. Frame 0xF1FA: u16 sub-chunk count and 8
// further bytes, then sub-chunks 4 (8-bit palette), 11 (6-bit palette), 13 black, 15 byte run,
// 16 uncompressed. Prefix 0xF100 (the same 10 header bytes): sub-chunk 3 holds the image
// centre x, y.
// CEL header (32 bytes): u16 0x9119, u16 width, height, x, y, u8 depth 8, u8 compression 0,
// u32 image size; the palette (256 × 6-bit red, green, blue) at 32, the rows after it.
#include <cstdio>
#include <cstring>

#include "render/modelx/xch.h"
#include "render/output/maps/maps.h"

namespace {

constexpr std::uint16_t kMagicFli = 0xAF11;
constexpr std::uint16_t kMagicFlc = 0xAF12;
constexpr std::uint16_t kMagicCel = 0x9119;
constexpr std::uint16_t kChunkPrefix = 0xF100;
constexpr std::uint16_t kChunkFrame = 0xF1FA;
constexpr long kFliHeaderSize = 128;
constexpr long kCelPalette = 32;
constexpr std::uint32_t kChunkHeaderBytes = 6;

struct FliState {
    std::uint64_t file_size;
    bool flc;
};

FliState& fli_state() {
    static FliState state;
    return state;
}

void describe(MapReader& reader, std::uint16_t width, std::uint16_t height) {
    if (width == 0 || height == 0) xch_raise(kMapNotValid, nullptr);
    MapImageInfo& info = reader.info;
    info = {};
    info.width = width;
    info.height = height;
    info.bits_per_pixel = 8;
    info.samples_per_pixel = 1;
    info.bits_per_sample = 8;
    info.palette_size = 256;
    info.row_bytes = width;
}

std::uint8_t widen(std::uint8_t component) {
    return static_cast<std::uint8_t>((component << 2) | (component >> 4));
}

void set_entry(MapReader& reader, int index, std::uint8_t red, std::uint8_t green,
               std::uint8_t blue) {
    unsigned char* entry = reader.info.palette + 8 * index;
    entry[0] = blue;
    entry[1] = green;
    entry[2] = red;
}

void copy_row(MapReader& reader, unsigned char* row) {
    bin_read_bytes(reader.file, row, reader.info.width);
}

void black_row(MapReader& reader, unsigned char* row) {
    std::memset(row, 0, reader.info.width);
}

void brun_row(MapReader& reader, unsigned char* row) {
    const int width = reader.info.width;
    bin_read_byte(reader.file);  // the packet count, not relied on
    for (int x = 0; x < width;) {
        const auto count = static_cast<std::int8_t>(bin_read_byte(reader.file));
        if (count < 0) {
            const int n = -count;
            if (n > width - x) xch_raise(kMapUnsupported, nullptr);
            bin_read_bytes(reader.file, row + x, static_cast<std::size_t>(n));
            x += n;
        } else {
            const int n = count;
            if (n > width - x) xch_raise(kMapUnsupported, nullptr);
            std::memset(row + x, bin_read_byte(reader.file), static_cast<std::size_t>(n));
            x += n;
        }
    }
}

// A chunk header at the file's position; sizes below the header or past `end` raise 51.
struct Chunk {
    long start;
    long end;
    std::uint16_t type;
};
Chunk read_chunk(std::FILE* file, long end) {
    Chunk chunk{};
    chunk.start = std::ftell(file);
    const std::uint32_t size = bin_read_ulong(file);
    chunk.type = bin_read_ushort(file);
    if (size < kChunkHeaderBytes || size > static_cast<std::uint64_t>(end - chunk.start)) {
        xch_raise(kMapUnsupported, nullptr);
    }
    chunk.end = chunk.start + static_cast<long>(size);
    return chunk;
}

void palette_chunk(MapReader& reader, bool six_bit) {
    const int packets = bin_read_ushort(reader.file);
    int index = 0;
    for (int packet = 0; packet < packets && index < 256; ++packet) {
        index += bin_read_byte(reader.file);
        int count = bin_read_byte(reader.file);
        if (count == 0) count = 256;
        for (int i = 0; i < count && index < 256; ++i, ++index) {
            std::uint8_t rgb[3];
            for (std::uint8_t& c : rgb) {
                c = bin_read_byte(reader.file);
                if (six_bit) c = widen(c);
            }
            set_entry(reader, index, rgb[0], rgb[1], rgb[2]);
        }
    }
}

// The sub-chunk count and 8 further header bytes of a frame or prefix chunk.
void skip_chunk_fields(std::FILE* file) {
    bin_read_ushort(file);
    bin_seek(file, 8, SEEK_CUR);
}

void prefix_chunk(MapReader& reader, const Chunk& prefix) {
    skip_chunk_fields(reader.file);
    while (std::ftell(reader.file) + static_cast<long>(kChunkHeaderBytes) <= prefix.end) {
        const Chunk sub = read_chunk(reader.file, prefix.end);
        if (sub.type == 3 && sub.end - sub.start >= 10) {
            const int x = bin_read_short(reader.file);
            const int y = bin_read_short(reader.file);
            reader.info.x_origin = static_cast<std::int16_t>(x - reader.info.width / 2);
            reader.info.y_origin = static_cast<std::int16_t>(y - reader.info.height / 2);
        }
        bin_seek(reader.file, sub.end, SEEK_SET);
    }
}

void fli_start(MapReader& reader) {
    const auto end = static_cast<long>(fli_state().file_size);
    bin_seek(reader.file, kFliHeaderSize, SEEK_SET);
    for (;;) {
        if (std::ftell(reader.file) + static_cast<long>(kChunkHeaderBytes) > end) {
            xch_raise(kMapUnsupported, nullptr);
        }
        const Chunk chunk = read_chunk(reader.file, end);
        if (chunk.type == kChunkFrame) {
            skip_chunk_fields(reader.file);
            while (std::ftell(reader.file) + static_cast<long>(kChunkHeaderBytes) <= chunk.end) {
                const Chunk sub = read_chunk(reader.file, chunk.end);
                switch (sub.type) {
                    case 4:
                    case 11:
                        palette_chunk(reader, sub.type == 11);
                        break;
                    case 13:
                        reader.ops.read_row = black_row;
                        return;
                    case 15:
                        reader.ops.read_row = brun_row;
                        return;
                    case 16:
                        reader.ops.read_row = copy_row;
                        return;
                    default:
                        break;
                }
                bin_seek(reader.file, sub.end, SEEK_SET);
            }
            xch_raise(kMapUnsupported, nullptr);
        }
        if (chunk.type == kChunkPrefix) {
            prefix_chunk(reader, chunk);
        }
        bin_seek(reader.file, chunk.end, SEEK_SET);
    }
}

void cel_start(MapReader& reader) {
    bin_seek(reader.file, kCelPalette, SEEK_SET);
    for (int index = 0; index < 256; ++index) {
        std::uint8_t rgb[3];
        for (std::uint8_t& c : rgb) c = widen(bin_read_byte(reader.file) & 0x3F);
        set_entry(reader, index, rgb[0], rgb[1], rgb[2]);
    }
}

int probe_cel(MapReader& reader) {
    bin_read_ushort(reader.file);
    const std::uint16_t width = bin_read_ushort(reader.file);
    const std::uint16_t height = bin_read_ushort(reader.file);
    const std::int16_t x = bin_read_short(reader.file);
    const std::int16_t y = bin_read_short(reader.file);
    const int depth = bin_read_byte(reader.file);
    const int compression = bin_read_byte(reader.file);
    if (depth != 8 || compression != 0) {
        return kMapNotValid;
    }
    describe(reader, width, height);
    reader.info.x_origin = x;
    reader.info.y_origin = y;
    reader.ops.start = cel_start;
    reader.ops.read_row = copy_row;
    return 0;
}

int probe_fli(MapReader& reader) {
    FliState& state = fli_state();
    state.file_size = bin_file_size(reader.file);
    const std::uint32_t size = bin_read_ulong(reader.file);
    const std::uint16_t magic = bin_read_ushort(reader.file);
    const std::uint16_t frames = bin_read_ushort(reader.file);
    const std::uint16_t width = bin_read_ushort(reader.file);
    const std::uint16_t height = bin_read_ushort(reader.file);
    if (magic != kMagicFli && magic != kMagicFlc) {
        return kMapNotValid;
    }
    state.flc = magic == kMagicFlc;
    if (!state.flc && (width != 320 || height != 200)) {
        return kMapNotValid;
    }
    if (std::fseek(reader.file, kFliHeaderSize, SEEK_SET) != 0) {
        return kMapUnsupported;
    }
    if (size != state.file_size || frames == 0) {
        return kMapNotValid;
    }
    describe(reader, width, height);
    reader.ops.start = fli_start;
    return 0;
}

int fli_probe(MapReader& reader) {
    const bool cel = map_extension_is(reader, 124, 1);
    if (!cel && !map_extension_is(reader, 124, 3) && !map_extension_is(reader, 124, 4)) {
        return kMapNotMine;
    }
    if (cel) {
        if (bin_read_ushort(reader.file) == kMagicCel) {
            bin_seek(reader.file, 0, SEEK_SET);
            return probe_cel(reader);
        }
        bin_seek(reader.file, 0, SEEK_SET);
    }
    return probe_fli(reader);
}

}  // namespace

void fli_init(MapReaderOps& ops) {
    ops.probe = fli_probe;
}
