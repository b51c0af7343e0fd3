// The Targa map: its header check (a Targa map is always used as it is), and the writer of the
// converted maps, which turns 8-bit palette indices into 24-bit blue, green, red pixels and
// stores the rows bottom row first by writing each one a row before the previous one.
//
// Header (18 bytes): id length, colour-map type, image type, map first entry (u16), map length
// (u16), map entry size, x origin (u16), y origin (u16), width (u16), height (u16), pixel depth,
// descriptor (bits 0-3 attribute bits, bit 5 top row first, bits 6-7 interleave).
#include <cstdio>
#include <cstring>

#include "render/modelx/xch.h"
#include "render/output/maps/maps.h"

namespace {

constexpr int kHeaderSize = 18;

int tga_map_probe(MapReader& reader) {
    if (!map_extension_is(reader, 131, 1)) {
        return kMapNotMine;
    }
    unsigned char header[kHeaderSize];
    bin_read_bytes(reader.file, header, sizeof header);
    const int map_type = header[1];
    const int type = header[2];
    const int depth = header[16];
    const int descriptor = header[17];
    const int attribute_bits = descriptor & 0x0F;
    if (map_type > 1 || (descriptor & 0xC0) != 0) {
        return kMapNotValid;
    }
    MapImageInfo& info = reader.info;
    info = {};
    switch (type) {
        case 1:
        case 3:
        case 9:
        case 11:
            if (depth != 8) return kMapUnsupported;
            if ((descriptor & 1) != 0) return kMapNotValid;
            info.bits_per_sample = 8;
            info.samples_per_pixel = 1;
            info.palette_size = 256;
            break;
        case 2:
        case 10:
            if (!(depth == 16 && attribute_bits <= 1) && !(depth == 24 && attribute_bits == 0) &&
                !(depth == 32 && attribute_bits == 8)) {
                return kMapNotValid;
            }
            info.true_colour = 1;
            info.samples_per_pixel = 3;
            info.bits_per_sample = (depth - attribute_bits) / 3;
            break;
        default:
            return kMapNotValid;
    }
    info.x_origin = static_cast<std::int16_t>(header[8] | header[9] << 8);
    info.y_origin = static_cast<std::int16_t>(header[10] | header[11] << 8);
    info.width = static_cast<std::uint16_t>(header[12] | header[13] << 8);
    info.height = static_cast<std::uint16_t>(header[14] | header[15] << 8);
    info.bits_per_pixel = depth;
    info.bottom_up = (descriptor & 0x20) == 0 ? 1 : 0;
    info.row_bytes = (info.width * depth + 7) / 8;
    return 0;
}

struct TgaWriter {
    unsigned char* row;
    long position;  // the start of the row written last
};

void tga_writer_start(MapReader& output) {
    const MapImageInfo& info = output.info;
    bin_seek(output.file, 0, SEEK_SET);
    const unsigned char header[kHeaderSize] = {0,
                                               0,
                                               2,
                                               0,
                                               0,
                                               0,
                                               0,
                                               0,
                                               static_cast<unsigned char>(info.x_origin),
                                               static_cast<unsigned char>(info.x_origin >> 8),
                                               static_cast<unsigned char>(info.y_origin),
                                               static_cast<unsigned char>(info.y_origin >> 8),
                                               static_cast<unsigned char>(info.width),
                                               static_cast<unsigned char>(info.width >> 8),
                                               static_cast<unsigned char>(info.height),
                                               static_cast<unsigned char>(info.height >> 8),
                                               24,
                                               0};
    bin_write_bytes(output.file, header, sizeof header);
    // One block holds the writer and its row, so that the context's data frees both.
    auto* writer = static_cast<TgaWriter*>(
        map_alloc(sizeof(TgaWriter) + static_cast<std::size_t>(info.row_bytes)));
    output.data = writer;
    writer->row = reinterpret_cast<unsigned char*>(writer + 1);
    writer->position = kHeaderSize + static_cast<long>(info.height) * info.row_bytes;
    bin_seek(output.file, writer->position, SEEK_SET);
}

void tga_writer_row(MapReader& output, const unsigned char* indices) {
    auto& writer = *static_cast<TgaWriter*>(output.data);
    for (int x = 0; x < output.info.width; ++x) {
        std::memcpy(writer.row + 3 * x, output.info.palette + 8 * indices[x], 3);
    }
    writer.position -= output.info.row_bytes;
    bin_seek(output.file, writer.position, SEEK_SET);
    bin_write_bytes(output.file, writer.row, static_cast<std::size_t>(output.info.row_bytes));
    bin_seek(output.file, writer.position, SEEK_SET);
}

void tga_writer_finish(MapReader& output) {
    rnd_free_ptr(&output.data);
}

}  // namespace

void tga_init(MapReaderOps& ops) {
    ops.probe = tga_map_probe;
}

void tga_writer_init(MapReader& source, MapReader& output) {
    const MapImageInfo& from = source.info;
    if (from.true_colour != 0 || from.bits_per_sample != 8 || from.palette_size != 256 ||
        from.width == 0 || from.height == 0) {
        xch_raise(kMapNotValid, nullptr);
    }
    output.info = {};
    output.info.width = from.width;
    output.info.height = from.height;
    output.info.x_origin = from.x_origin;
    output.info.y_origin = from.y_origin;
    output.info.true_colour = 1;
    output.info.bits_per_pixel = 24;
    output.info.samples_per_pixel = 3;
    output.info.bits_per_sample = 8;
    output.info.row_bytes = from.width * 3;
    output.ops = {};
    output.ops.start = tga_writer_start;
    output.ops.write_row = tga_writer_row;
    output.ops.finish = tga_writer_finish;
}
