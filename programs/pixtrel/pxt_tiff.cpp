// The TIFF reader on libtiff: the tags it needs, the palette, and the scanlines unpacked sample
// by sample.
//
// Messages of module 41: 1 open, 2-4 missing tags, 5 samples per pixel, 8 no memory, 13-14
// colour map, 16 RGB, 19 photometric, 20 too many bits, 21 scanline size, 23 scanline, 25 tiled.
#include <tiffio.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "hostlink/qel.h"
#include "platform/path.h"
#include "programs/pixtrel/pxt_decoders.h"
#include "programs/pixtrel/pxt_engine.h"
#include "programs/pixtrel/pxt_messages.h"

namespace {

constexpr int kMinIsWhite = 0;
constexpr int kMinIsBlack = 1;
constexpr int kRgb = 2;
constexpr int kPalette = 3;

void say_tiff(int number) {
    pxt_print(kPxtModuleTiff, number);
}

// A message printed as its own line ("%s\n").
void say_line(int number) {
    qel_printf("%s\n", pxt_text(kPxtModuleTiff, number));
}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// Maps entries 0..maxval of a grey ramp scaled to 0..255.
void map_grey_ramp(int maxval) {
    std::uint8_t grey[256];
    for (int i = 0; i <= maxval; ++i) grey[i] = static_cast<std::uint8_t>(i * 255 / maxval);
    pxt_map_palette(maxval + 1, grey, grey, grey);
}

// Maps the ColorMap's entries 0..maxval. False after a message.
bool map_colour_map(TIFF* tiff, int entries) {
    std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue)) {
        say_line(13);
        return false;
    }
    std::uint8_t r[256], g[256], b[256];
    for (int i = 0; i < entries; ++i) {
        r[i] = static_cast<std::uint8_t>(red[i] * 255 / 65535);
        g[i] = static_cast<std::uint8_t>(green[i] * 255 / 65535);
        b[i] = static_cast<std::uint8_t>(blue[i] * 255 / 65535);
    }
    pxt_map_palette(entries, r, g, b);
    return true;
}

}  // namespace

int pxt_tiff_read(const char* path) {
    // libtiff's own reports would go to the standard error; the reader prints its messages.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    const std::unique_ptr<TIFF, TiffCloser> tiff(
        TIFFOpen(platform::native_path(path).c_str(), "r"));
    if (!tiff) {
        pxt_print(kPxtModuleTiff, 1, path);
        return 1;
    }
    if (TIFFIsTiled(tiff.get())) {
        say_line(25);
        return 1;
    }
    std::uint16_t bits = 0, samples = 0, photometric = 0;
    if (!TIFFGetField(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits) || bits == 0) {
        say_line(2);
        return 1;
    }
    if (!TIFFGetField(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples)) {
        say_line(3);
        return 1;
    }
    if (!TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric)) {
        say_line(4);
        return 1;
    }
    if (samples != 1 && samples != 3 && samples != 4) {
        say_tiff(5);
        return 1;
    }
    std::uint32_t width = 0, length = 0;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &length);
    pxt_set_aspect(1.0);
    if (!pxt_matrix_alloc(width, length)) {
        say_tiff(8);
        return 1;
    }
    // Only images of up to 8 bits fit the byte-wide matrix and the 256-entry palette.
    const std::uint32_t maxval = bits < 32 ? (std::uint32_t{1} << bits) - 1 : UINT32_MAX;
    if (photometric == kMinIsWhite || photometric == kMinIsBlack) {
        if (maxval >= 256) {
            say_line(20);
            return 1;
        }
        map_grey_ramp(static_cast<int>(maxval));
    } else if (photometric == kRgb) {
        say_tiff(16);
        return 1;
    } else if (photometric == kPalette) {
        if (maxval >= 256) {
            say_line(14);
            return 1;
        }
        if (!map_colour_map(tiff.get(), static_cast<int>(maxval) + 1)) return 1;
    } else {
        pxt_print(kPxtModuleTiff, 19, photometric);
        return 1;
    }

    const std::size_t needed = (std::size_t{width} * bits + 7) / 8;
    const tmsize_t scanline = TIFFScanlineSize(tiff.get());
    if (scanline <= 0 || static_cast<std::size_t>(scanline) < needed) {
        say_tiff(21);
        return 1;
    }
    std::vector<std::uint8_t> line(static_cast<std::size_t>(scanline));
    const unsigned mask = maxval;
    for (std::uint32_t row = 0; row < length; ++row) {
        if (TIFFReadScanline(tiff.get(), line.data(), row, 0) < 0) {
            pxt_print(kPxtModuleTiff, 23, static_cast<long>(row));
            return 1;
        }
        for (std::uint32_t col = 0; col < width; ++col) {
            // A sample of up to 8 bits lies within two bytes, most significant bits first.
            const std::size_t bit = std::size_t{col} * bits, at = bit / 8;
            const unsigned window = line[at] << 8 | (at + 1 < line.size() ? line[at + 1] : 0);
            const unsigned sample = (window >> (16 - bits - bit % 8)) & mask;
            const unsigned pixel = photometric == kMinIsWhite ? maxval - sample : sample;
            pxt_set_pixel(static_cast<int>(row), static_cast<int>(col), static_cast<int>(pixel));
        }
    }
    return 0;
}
