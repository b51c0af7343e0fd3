// The BMP and TIFF map probes: they recognise their maps and describe them; such a map is used
// as it is, so they deliver no rows.
//
// BMP: file header (14 bytes) u16 "BM", u32 size, two u16 reserved, u32 pixel offset; info
// header of 40 bytes (u32 width, height, u16 planes, bits, u32 compression, image size, two
// resolutions, colours used, colours important) or of 12 bytes (u16 width, height, planes, bits).
#include <tiffio.h>

#include "platform/path.h"
#include "render/modelx/xch.h"
#include "render/output/maps/maps.h"

namespace {

// Recognises BMP and TIFF maps by extension and then by header, and fills reader.info with size,
// pixel layout and row length. A probe answers 0 when it takes the map, kMapNotMine for a foreign
// extension and another code when the content is refused; info is written only after every check
// has passed. Both probes share describe_indices_or_rgb, where 24 bits mean three 8-bit samples
// without a palette, and fewer bits mean one index with 2 to that power entries, such as 16 for 4
// bits.
void describe_indices_or_rgb(MapImageInfo& info, int bits) {
    if (bits == 24) {
        info.true_colour = 1;
        info.samples_per_pixel = 3;
        info.bits_per_sample = 8;
    } else {
        info.samples_per_pixel = 1;
        info.bits_per_sample = bits;
        info.palette_size = static_cast<std::int16_t>(1 << bits);
    }
    info.bits_per_pixel = bits;
}

int bmp_probe(MapReader& reader) {
    if (!map_extension_is(reader, 122, 1)) {
        return kMapNotMine;
    }
    std::FILE* file = reader.file;
    const std::uint64_t length = bin_file_size(file);
    // The bytes "BM" read as 0x4D42 because the low byte comes first. The stored size must equal
    // the real length, so a truncated or extended file is refused.
    if (bin_read_ushort(file) != 0x4D42 || bin_read_ulong(file) != length) {
        return kMapNotValid;
    }
    bin_read_ushort(file);
    bin_read_ushort(file);
    bin_read_ulong(file);
    const std::uint32_t info_size = bin_read_ulong(file);
    // 64 bits wide, so that negating even the lowest 32-bit height below cannot overflow.
    std::int64_t width = 0, height = 0;
    int planes = 0, bits = 0;
    std::uint32_t compression = 0;
    if (info_size == 40) {
        width = bin_read_long(file);
        height = bin_read_long(file);
        planes = bin_read_ushort(file);
        bits = bin_read_ushort(file);
        compression = bin_read_ulong(file);
        for (int field = 0; field < 5; ++field) bin_read_ulong(file);
    } else if (info_size == 12) {
        width = bin_read_ushort(file);
        height = bin_read_ushort(file);
        planes = bin_read_ushort(file);
        bits = bin_read_ushort(file);
    } else {
        return kMapNotValid;
    }
    if (planes != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 24)) {
        return kMapNotValid;
    }
    // Run-length coding is accepted for 8-bit maps only. A 12-byte header has no such field and
    // leaves this 0.
    if (compression != 0 && !(compression == 1 && bits == 8)) {
        return kMapCompression;
    }
    // A bottom-up bitmap has a positive height, a top-down one a negative height.
    if (height < 0) height = -height;
    // The upper limit is what the 16-bit fields of info can hold.
    if (width <= 0 || width > 0xFFFF || height == 0 || height > 0xFFFF) {
        return kMapNotValid;
    }
    MapImageInfo& info = reader.info;
    info = {};
    info.width = static_cast<std::uint16_t>(width);
    info.height = static_cast<std::uint16_t>(height);
    describe_indices_or_rgb(info, bits);
    // Bits are rounded up to bytes, then to a multiple of 4: 5 pixels of 24 bits are 15 bytes,
    // stored as 16.
    info.row_bytes = static_cast<std::int32_t>(((bits * width + 7) / 8 + 3) / 4 * 4);
    return 0;
}

// The initial values count where a tag is absent, since TIFFGetField then leaves its target alone;
// a missing width or height stays 0 and is refused.
struct TiffFields {
    std::uint16_t orientation = 1, planar = 1, photometric = 0, samples = 1, bits = 1;
    std::uint32_t width = 0, height = 0;
    bool has_map = false;
};

int tiff_map_probe(MapReader& reader) {
    if (!map_extension_is(reader, 132, 1)) {
        return kMapNotMine;
    }
    // libtiff opens the file a second time by its path; reader.file stays open and is not read
    // here.
    TIFF* tiff = TIFFOpen(platform::native_path(reader.path).c_str(), "r");
    if (tiff == nullptr) {
        return kXchMapFile;
    }
    TiffFields f;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &f.orientation);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &f.planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &f.samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &f.bits);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &f.photometric);
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &f.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &f.height);
    std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    // The three tables belong to the TIFF handle and die with TIFFClose, so only their presence is
    // kept.
    f.has_map = TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) == 1;
    TIFFClose(tiff);

    // One of three layouts must match; an RGB map with a fourth sample, for instance, matches
    // none.
    const bool rgb = f.photometric == PHOTOMETRIC_RGB && f.samples == 3 && f.bits == 8;
    const bool grey =
        (f.photometric == PHOTOMETRIC_MINISWHITE || f.photometric == PHOTOMETRIC_MINISBLACK) &&
        f.samples == 1 && (f.bits == 1 || f.bits == 4 || f.bits == 8);
    const bool palette =
        f.photometric == PHOTOMETRIC_PALETTE && f.samples == 1 && f.bits == 8 && f.has_map;
    if (f.orientation != ORIENTATION_TOPLEFT || f.planar != PLANARCONFIG_CONTIG ||
        !(rgb || grey || palette) || f.width == 0 || f.width > 0xFFFF || f.height == 0 ||
        f.height > 0xFFFF) {
        return kMapNotValid;
    }
    MapImageInfo& info = reader.info;
    info = {};
    info.width = static_cast<std::uint16_t>(f.width);
    info.height = static_cast<std::uint16_t>(f.height);
    describe_indices_or_rgb(info, rgb ? 24 : f.bits);
    // Indexed rows get 4 bytes beyond the rounded-up length: 10 pixels of 1 bit give 2 + 4 = 6.
    info.row_bytes = rgb ? static_cast<std::int32_t>(f.width * 3)
                         : static_cast<std::int32_t>((f.width * f.bits + 7) / 8 + 4);
    return 0;
}

}  // namespace

// Only the probe is set: imgr_probe ends the conversion once it succeeds, so start and read_row
// are not called for these maps.
void bmp_init(MapReaderOps& ops) {
    ops.probe = bmp_probe;
}

void tiff_init(MapReaderOps& ops) {
    ops.probe = tiff_map_probe;
}
