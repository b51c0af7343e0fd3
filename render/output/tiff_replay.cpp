// The TIFF replay reader, through libtiff: grey (min-is-black and min-is-white), palette and
// RGB images, contiguous or in separate planes, converted to the device's pixel form; on a
// palette device grey ramps and colour maps are loaded, RGB goes through the palette
// strategies.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <tiffio.h>

#include "render/frame/rnd.h"
#include "render/output/device_layer.h"
#include "render/output/replay_rows.h"

namespace {
// Shows a TIFF file in a window of the device, or answers a query for its size. replay_tiff reads
// and checks the fields, places the picture, and lets TiffRows read scan lines and convert them to
// the pixel size it was given. One-sample images on a palette device load their palette before any
// row goes out, and their pixels are then sent as indices. RGB on such a device is handed as rows
// to replay_true_colour; the remaining cases go through show_rows.
constexpr int kTiffMessages = 78;
constexpr std::uint32_t kLargestSide = 32767;  // device coordinates are 16-bit

// The deleter closes the file on every way out of replay_tiff; TiffRows merely borrows the
// pointer.
struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// Ends the device's image as failed before the alert, and returns 0 so that callers can pass the
// result straight on.
int tiff_fail(int number) {
    rdev_end_image(false);
    rnd_alert(rnd_message(kTiffMessages, number));
    return 0;
}

// The initial values stand in for tags that are absent. The colour map pointers lead into
// libtiff's own storage and must not be used once the file is closed.
struct TiffFields {
    std::uint16_t bits = 1, samples = 1, photometric = 1, planar = 1;
    std::uint32_t width = 0, height = 0;
    std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;  // libtiff's colour map
};

// Reads and checks the fields; 0 when the image can be shown, else the message refusing it.
int read_fields(TIFF* tiff, TiffFields& f) {
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &f.bits);
    if (f.bits != 1 && f.bits != 2 && f.bits != 4 && f.bits != 8 && f.bits != 16) return 12;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &f.samples);
    if (f.samples != 1 && f.samples != 3 && f.samples != 4) return 14;
    // A missing size tag leaves the 0 from TiffFields, which the check of the sides below refuses.
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &f.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &f.height);
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &f.photometric)) {
        f.photometric = f.samples == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB;
    }
    if (f.photometric > PHOTOMETRIC_PALETTE) return 16;
    // Grey and palette images have one sample, RGB at least three of 8 or 16 bits.
    const bool rgb = f.photometric == PHOTOMETRIC_RGB;
    // Refuses RGB with one sample as well as grey or palette with several, so later code can take
    // one sample for granted unless the image is RGB.
    if (rgb != (f.samples > 1)) return 14;
    // Must come before the next test, which would otherwise give 16-bit palette images the message
    // for grey ones. After both, 16 bits occur with RGB alone.
    if (f.bits == 16 && f.photometric == PHOTOMETRIC_PALETTE) return 20;
    if (f.bits == 16 && !rgb) return 18;
    if (rgb && f.bits < 8) return 12;
    if (f.photometric == PHOTOMETRIC_PALETTE &&
        !TIFFGetField(tiff, TIFFTAG_COLORMAP, &f.red, &f.green, &f.blue)) {
        return 22;
    }
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &f.planar);
    if (f.width == 0 || f.height == 0 || f.width > kLargestSide || f.height > kLargestSide) {
        return 28;
    }
    return 0;
}

// The rows of an open TIFF file from the bottom of the source rectangle up, converted for the
// device (or, on a palette device, to blue-green-red pixels for dithering).
class TiffRows : public ReplayImage {
  public:
    TiffRows(TIFF* tiff, const TiffFields& fields, int out_bytes, const ReplayPlacement& p)
        : tiff_(tiff), f_(fields), out_bytes_(out_bytes) {
        placement_ = p;
    }

    // The scan-line and output buffers; the message refusing them, or 0.
    int allocate() {
        // The line size reported by libtiff has to cover what convert will read, or the conversion
        // would run past line_. For 10 RGB pixels of 16 bits that is 60 bytes contiguous, or 20
        // for one plane; 10 pixels of 4 bits need 5.
        const tmsize_t line = TIFFScanlineSize(tiff_);
        const std::size_t sample_bytes = f_.bits / 8 > 0 ? f_.bits / 8 : 1;
        const std::size_t needed = f_.bits < 8 ? (std::size_t{f_.width} * f_.bits + 7) / 8
                                   : f_.planar == PLANARCONFIG_SEPARATE
                                       ? f_.width * sample_bytes
                                       : f_.width * sample_bytes * f_.samples;
        if (line <= 0 || static_cast<std::size_t>(line) < needed) return 24;
        line_bytes_ = static_cast<std::size_t>(line);
        const std::size_t planes = f_.planar == PLANARCONFIG_SEPARATE ? f_.samples : 1;
        line_.assign(line_bytes_ * planes, 0);
        // Four bytes a pixel hold the widest output form, whichever out_bytes_ was chosen.
        out_.assign(std::size_t{f_.width} * 4, 0);
        return 0;
    }

    int width() const override { return static_cast<int>(f_.width); }
    int rows() const override { return placement_.source_height; }
    bool four_bytes() const override { return out_bytes_ == 4; }

    const unsigned char* read_row(bool histogram_pass) override {
        // source_y counts from the last row of the file: with height 100, source_y 10 and
        // source_height 50, the rows read are 40 to 89, in rising order.
        const std::uint32_t row = f_.height - placement_.source_y - placement_.source_height +
                                  static_cast<std::uint32_t>(next_++);
        const std::size_t planes = f_.planar == PLANARCONFIG_SEPARATE ? f_.samples : 1;
        // Separate planes are read one after another into line_, each at its own multiple of
        // line_bytes_, where rgb_sample looks for them.
        for (std::size_t plane = 0; plane < planes; ++plane) {
            if (TIFFReadScanline(tiff_, line_.data() + plane * line_bytes_, row,
                                 static_cast<std::uint16_t>(plane)) < 0) {
                // The failure is reported here, so a caller that gets null has only to stop.
                tiff_fail(histogram_pass ? 2 : 6);
                return nullptr;
            }
        }
        convert();
        return out_.data();
    }

    int device_row(int n) const override {
        const ReplayPlacement& p = placement_;
        // The first row read goes to the highest row number of the window: with window_y 20 and
        // height 50, n = 0 gives 69 and n = 49 gives 20. Rows beyond the window get -1.
        return n < p.window_height ? p.window_y + p.window_height - 1 - n : -1;
    }

    bool rewind() override {
        // Resetting the counter is enough, because read_row names the scan line it wants from
        // libtiff on each call.
        next_ = 0;
        return true;
    }

  private:
    // Sample `s` of pixel x, as 8 bits (the high byte of 16-bit samples).
    int rgb_sample(std::uint32_t x, int s) const {
        const bool separate = f_.planar == PLANARCONFIG_SEPARATE;
        const unsigned char* base = line_.data() + (separate ? s * line_bytes_ : 0);
        // Contiguous samples are interleaved: sample 2 of pixel 5 in a three-sample image is at
        // index 17. In a plane the index is the pixel's own.
        const std::size_t index = separate ? x : std::size_t{x} * f_.samples + s;
        if (f_.bits == 16) {
            std::uint16_t v;
            // libtiff delivers 16-bit samples in the host's byte order, so the shift finds the
            // high byte on any machine; memcpy avoids depending on alignment.
            std::memcpy(&v, base + 2 * index, 2);
            return v >> 8;
        }
        return base[index];
    }

    // The sample of a one-sample pixel, unpacked from the most significant bits.
    int index_sample(std::uint32_t x) const {
        if (f_.bits == 8) return line_[x];
        const std::size_t bit = std::size_t{x} * f_.bits;
        // The depths allowed below 8 divide 8, so a sample does not cross a byte. At 4 bits, pixel
        // 3 starts at bit 12 and is the low half of byte 1.
        return (line_[bit / 8] >> (8 - f_.bits - bit % 8)) & ((1 << f_.bits) - 1);
    }

    void convert() {
        // Converts the full width of the image; show_rows picks out the source columns afterwards.
        unsigned char* out = out_.data();
        const int max_sample = (1 << f_.bits) - 1;
        for (std::uint32_t x = 0; x < f_.width; ++x, out += out_bytes_) {
            if (f_.photometric == PHOTOMETRIC_RGB) {
                // RGB does not arrive with one output byte, since replay_tiff then asks for 3 or 4
                // and leaves the reduction to dithering.
                out[0] = static_cast<unsigned char>(rgb_sample(x, 2));
                out[1] = static_cast<unsigned char>(rgb_sample(x, 1));
                out[2] = static_cast<unsigned char>(rgb_sample(x, 0));
                if (out_bytes_ == 4) {
                    out[3] = static_cast<unsigned char>(f_.samples == 4 ? rgb_sample(x, 3) : 255);
                }
                continue;
            }
            const int sample = index_sample(x);
            if (f_.photometric == PHOTOMETRIC_PALETTE) {
                if (out_bytes_ == 1) {
                    out[0] = static_cast<unsigned char>(sample);
                } else {
                    // Colour map entries are 16-bit, and 257 takes 65535 to 255 and 32896 to 128.
                    out[0] = static_cast<unsigned char>(f_.blue[sample] / 257);
                    out[1] = static_cast<unsigned char>(f_.green[sample] / 257);
                    out[2] = static_cast<unsigned char>(f_.red[sample] / 257);
                }
            } else if (out_bytes_ == 1) {
                // On a palette device the sample is the index of the loaded grey ramp.
                const int v =
                    f_.photometric == PHOTOMETRIC_MINISWHITE ? max_sample - sample : sample;
                // The ramp rises with the index, so min-is-white samples are mirrored: at 4 bits,
                // 0 becomes 15.
                out[0] = static_cast<unsigned char>(v);
            } else {
                // Stretches the sample to the full 8 bits: at 2 bits, 1 of 3 becomes 85.
                int v = sample * 255 / max_sample;
                if (f_.photometric == PHOTOMETRIC_MINISWHITE) v = 255 - v;
                out[0] = out[1] = out[2] = static_cast<unsigned char>(v);
            }
            if (out_bytes_ == 4) out[3] = 255;
        }
    }

    TIFF* tiff_;
    TiffFields f_;
    int out_bytes_;
    std::size_t line_bytes_ = 0;
    std::vector<unsigned char> line_, out_;
    int next_ = 0;
};

// Loads the grey ramp or the colour map of a one-sample image; false when a grey image of
// its depth cannot be shown on a palette device.
bool load_index_palette(const TiffFields& f) {
    const int m = rdev_current_info()->max_value;
    if (f.photometric == PHOTOMETRIC_PALETTE) {
        // Black entries at the end of the map are not loaded: a 256-entry map with colours in the
        // first 16 sets 16 entries, and an entirely black one sets none.
        int n = 1 << f.bits;
        while (n > 0 && f.red[n - 1] == 0 && f.green[n - 1] == 0 && f.blue[n - 1] == 0) --n;
        rdev_palette_begin();
        for (int i = 0; i < n; ++i) {
            // Scales 0..65535 to 0..m. The product is formed in 64 bits, since 65535 times a large
            // m does not fit in 32.
            rdev_palette_set(i, static_cast<int>(f.red[i] * std::int64_t{m} / 65535),
                             static_cast<int>(f.green[i] * std::int64_t{m} / 65535),
                             static_cast<int>(f.blue[i] * std::int64_t{m} / 65535));
        }
        rdev_palette_end();
        return true;
    }
    // Grey ramps exist for 4 and 8 bits; other depths are turned down before the palette is
    // opened.
    if (f.bits != 4 && f.bits != 8) {
        return false;
    }
    const int levels = f.bits == 4 ? 16 : 256;
    rdev_palette_begin();
    for (int i = 1; i < levels; ++i) {
        const int grey = i * m / levels;
        rdev_palette_set(i, grey, grey, grey);
    }
    rdev_palette_end();
    return true;
}

int show_rows(TiffRows& rows, int bytes) {
    const ReplayPlacement& p = rows.placement();
    // The width is also cut at the image's right edge: window 200, source 150 and source_x 40 in
    // an image 160 wide show 120 pixels. The inner max keeps the upper bound from falling below 0,
    // which std::clamp does not allow.
    const int shown = std::clamp(std::min(p.window_width, p.source_width), 0,
                                 std::max(0, rows.width() - p.source_x));
    for (int n = 0; n < rows.rows(); ++n) {
        const unsigned char* row = rows.read_row(false);
        if (row == nullptr) {
            return 0;
        }
        // The row holds the whole image width, so the start moves on by source_x pixels of the
        // output size.
        replay_send_row(p.window_x, rows.device_row(n),
                        row + static_cast<std::ptrdiff_t>(p.source_x) * bytes, shown, bytes, true);
    }
    return 1;
}
}  // namespace

int replay_tiff(const char* name, int window_x, int window_y, int window_width, int window_height) {
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpen(replay_path(name, ".tif").c_str(), "r"));
    if (tiff == nullptr) {
        return tiff_fail(11);
    }
    TiffFields fields;
    if (const int refused = read_fields(tiff.get(), fields); refused != 0) {
        return tiff_fail(refused);
    }
    ReplayRequest& request = replay_request();
    // Answered after the checks, so a file that cannot be shown is refused here too, and before
    // anything is placed or sent to the device.
    if (request.size_query) {
        request.queried_width = fields.width;
        request.queried_height = fields.height;
        return 1;
    }
    const ReplayPlacement placement = replay_place(
        static_cast<int>(fields.width), static_cast<int>(fields.height),
        window_x == -1 ? 0 : window_x, window_y == -1 ? 0 : window_y, window_width, window_height);
    const int device_bytes = replay_pixel_bytes(rdev_current_info());
    // A one-byte device cannot take RGB pixels directly, so the rows are made in 3 or 4 bytes
    // according to the samples.
    const bool dither = device_bytes == 1 && fields.photometric == PHOTOMETRIC_RGB;
    TiffRows rows(tiff.get(), fields, dither ? (fields.samples == 4 ? 4 : 3) : device_bytes,
                  placement);
    // Done before the palette is loaded, so a refusal here leaves the device's palette as it was.
    if (const int refused = rows.allocate(); refused != 0) {
        return tiff_fail(refused);
    }
    if (device_bytes == 1 && !dither && !load_index_palette(fields)) {
        return 0;
    }
    replay_begin_rows();
    if (dither) {
        const ReplayPaletteMessages messages{kTiffMessages, 1, 4, 8};
        return replay_true_colour(rows, rdev_viewport_output(), messages) ? 1 : 0;
    }
    return show_rows(rows, device_bytes);
}
