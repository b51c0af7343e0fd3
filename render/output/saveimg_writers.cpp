// The three writers of save image: the rectangle read back from the host viewport row by row
// (in pieces that fit the request block), with the device palette on one-byte devices, written
// as Targa, TIFF (through libtiff) or GIF (a median-cut palette and dithering for true colour).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <tiffio.h>

#include "render/frame/rnd.h"
#include "render/output/device_layer.h"
#include "render/output/gif_writer.h"
#include "render/output/targa_writer.h"

namespace {
// Saves a rectangle of the host's viewport to disk. The three entry points add their extension to
// the name and pull pixels through read_device_row, which uses the one shared device request
// block. Targa and GIF write through a FileSink over the output handle kept in the shared save
// request, between open_output and close_output; TIFF leaves its file to libtiff. The writers
// return nothing, so a failure shows a message and sets the request's failed flag. On the GIF
// path, GifRows::build_palette must succeed before image or row is used.
constexpr int kWriterMessages = 87;
constexpr int kSaveClamp = 127;
constexpr int kSaveBlueGreenRed = 1;

void writer_alert(int number) {
    rnd_alert(rnd_message(kWriterMessages, number));
}

// The message text is itself the format and takes the file name as its one string argument;
// snprintf cuts the result at 399 characters.
void alert_name(int number, const std::string& file) {
    char text[400];
    std::snprintf(text, sizeof text, rnd_message(kWriterMessages, number), file.c_str());
    rnd_alert(text);
}

void set_failed(int number) {
    writer_alert(number);
    saveimg_request().failed = true;
}

int device_bytes() {
    return rdev_pixel_bytes(rdev_current_info()->flags);
}

// Row y (device coordinates) of `width` pixels from x, in device form, into `out`.
void read_device_row(int x, int y, int width, int bytes, unsigned char* out) {
    unsigned char* request = rdev_request();
    const int total = width * bytes;
    // Progress is counted in bytes but the request wants a pixel position, hence done / bytes: if
    // a piece held 300 bytes of 3-byte pixels, the second request would start at x + 100.
    for (int done = 0; done < total;) {
        const int piece = std::min(total - done, static_cast<int>(kDeviceDataSize));
        drq_set_word(request, 2, 4);
        drq_set_word(request, 4, x + done / bytes);
        drq_set_word(request, 6, y);
        drq_set_word(request, 8, 0);
        // Word 10 goes out as the number of bytes wanted and is read back below as the number
        // delivered.
        drq_set_word(request, 10, piece);
        rdev_send(DRQ_READ_LINE, true);
        // The count is clamped to the piece so that the copy stays inside `out` whatever comes
        // back. Bytes that did not arrive become 0, and the loop still moves on by the whole
        // piece, so a short reply does not shift the rest of the row.
        const int got = std::clamp<int>(drq_word(request, 10), 0, piece);
        std::memcpy(out + done, request + kDeviceDataAt, static_cast<std::size_t>(got));
        std::memset(out + done + got, 0, static_cast<std::size_t>(piece - got));
        done += piece;
    }
}

// The device palette's entries scaled to 0..`scale`; their count, 0 after `message`.
int read_device_palette(int scale, std::vector<int>& red, std::vector<int>& green,
                        std::vector<int>& blue, int message) {
    // The tables start as 256 zeros because the TIFF and GIF writers copy all 256 entries,
    // whatever count the device reports.
    red.assign(256, 0), green.assign(256, 0), blue.assign(256, 0);
    const int count = rdev_palette_read(scale, red.data(), green.data(), blue.data());
    if (count < 1) set_failed(message);
    return count;
}

// Opens the output file of the request; false after its message.
bool open_output(const std::string& file, int message) {
    SaveImageRequest& r = saveimg_request();
    // A handle still held from an earlier save is closed before it is replaced.
    if (r.output != nullptr) {
        std::fclose(r.output);
    }
    r.output = std::fopen(file.c_str(), "wb");
    if (r.output == nullptr) {
        r.failed = true;
        alert_name(message, file);
        return false;
    }
    return true;
}

void close_output() {
    SaveImageRequest& r = saveimg_request();
    if (r.output != nullptr) {
        std::fclose(r.output);
        // Cleared so that the next open_output does not close the same handle again.
        r.output = nullptr;
    }
}

// The rectangle's palette indices on a one-byte device, or its pixels dithered to a palette
// built from them by median cut.
class GifRows {
  public:
    // Holds one row at a time: `pixels_` as the device sends it, `indices_` as one palette index
    // per pixel. The palette tables are zero until build_palette fills them.
    GifRows(int x, int y, int width, int height, int bytes)
        : x_(x),
          y_(y),
          width_(width),
          height_(height),
          bytes_(bytes),
          pixels_(static_cast<std::size_t>(width) * bytes),
          indices_(width) {}

    // The palette: the device's, or built from the rectangle's pixels; false after a failure.
    bool build_palette() {
        // Device pixels are already palette indices here, so the palette is copied as it stands
        // and neither the quantiser nor the dither is set up; row() makes the same test.
        if (bytes_ == 1) {
            std::vector<int> r, g, b;
            if (read_device_palette(255, r, g, b, 67) == 0) return false;
            for (int i = 0; i < 256; ++i) red_[i] = r[i], green_[i] = g[i], blue_[i] = b[i];
            return true;
        }
        GammaTables gamma;
        gamma_build_tables(gamma);
        const unsigned char* forward = gamma.forward;
        if (quant_init(256, forward, forward, forward, kSaveBlueGreenRed, bytes_ == 4 ? 1 : 0) ==
            0) {
            rdev_end_image(false);
            set_failed(18);
            return false;
        }
        // First pass over the rectangle: the pixels only feed the quantiser and are not kept, so
        // row() has to read them from the device again.
        for (int row = 0; row < height_; ++row) {
            read_device_row(x_, y_ + row, width_, bytes_, pixels_.data());
            quant_add_row(pixels_.data(), width_);
        }
        if (quant_build(red_, green_, blue_, QUANT_RESERVE_BLACK | QUANT_RESERVE_GREYS) < 1) {
            rdev_end_image(false);
            set_failed(19);
            return false;
        }
        // The palette is built in the forward table's terms: pixels are dithered in the same
        // terms, and the file takes the colours back through the inverse table.
        std::memcpy(forward_red_, red_, sizeof red_);
        std::memcpy(forward_green_, green_, sizeof green_);
        std::memcpy(forward_blue_, blue_, sizeof blue_);
        // The copies above must come first: this loop overwrites the three tables with the file's
        // colours, while dith_init below needs the forward ones.
        for (int i = 0; i < 256; ++i) {
            red_[i] = gamma.inverse[red_[i]];
            green_[i] = gamma.inverse[green_[i]];
            blue_[i] = gamma.inverse[blue_[i]];
        }
        // `gamma` ends with this function, so its forward table is copied into a member that lasts
        // as long as the rows do.
        std::memcpy(forward_map_, gamma.forward, sizeof forward_map_);
        dith_init(256, forward_red_, forward_green_, forward_blue_, width_, kSaveClamp,
                  kSaveBlueGreenRed, forward_map_, forward_map_, forward_map_, bytes_ == 4);
        return true;
    }

    // Image row `row`, 0 the top.
    const unsigned char* row(int row) {
        // Device y grows upwards while GIF rows start at the top. With y_ = 10 and height_ = 4,
        // row 0 reads device row 13 and row 3 reads device row 10.
        const int y = y_ + height_ - 1 - row;
        if (bytes_ == 1) {
            read_device_row(x_, y, width_, 1, indices_.data());
        } else {
            read_device_row(x_, y, width_, bytes_, pixels_.data());
            dith_map_row(pixels_.data(), indices_.data(), width_);
        }
        // The same buffer is handed out for each row, so the result holds only until the next
        // call.
        return indices_.data();
    }

    // The image refers to this object's palette tables instead of owning them, so the GifRows must
    // outlive it and build_palette must have run.
    GifImage image() const {
        GifImage image;
        image.width = width_, image.height = height_;
        image.red = red_, image.green = green_, image.blue = blue_;
        return image;
    }

  private:
    int x_, y_, width_, height_, bytes_;
    std::vector<unsigned char> pixels_, indices_;
    unsigned char red_[256] = {}, green_[256] = {}, blue_[256] = {};
    unsigned char forward_red_[256] = {}, forward_green_[256] = {}, forward_blue_[256] = {};
    unsigned char forward_map_[256] = {};
};
}  // namespace

void saveimg_tga(const char* name, int x, int y, int width, int height) {
    SaveImageRequest& r = saveimg_request();
    const std::string file = std::string(name) + ".tga";
    if (!open_output(file, 61)) return;
    rnd_print(rnd_message(kWriterMessages, 7));
    TgaImage image;
    image.width = width, image.height = height;
    image.pixel_bytes = device_bytes();
    // Only the exact option text "rle" turns packets on; with anything else the rows are stored
    // plain.
    image.run_length = std::strcmp(r.options, "rle") == 0;
    std::vector<unsigned char> map;
    if (image.pixel_bytes == 1) {
        std::vector<int> red, green, blue;
        image.map_entries = read_device_palette(255, red, green, blue, 65);
        if (image.map_entries == 0) return;
        // The file stores map entries as blue, green, red, so the three tables are interleaved in
        // that order.
        for (int i = 0; i < image.map_entries; ++i) {
            map.insert(map.end(),
                       {static_cast<unsigned char>(blue[i]), static_cast<unsigned char>(green[i]),
                        static_cast<unsigned char>(red[i])});
        }
        image.map = map.data();
    }
    // Stops two-byte devices and sizes that do not fit the header's 16-bit fields before the
    // header is written.
    if (!tga_image_ok(image)) {
        set_failed(9);
        return;
    }
    FileSink sink(r.output);
    if (!tga_write_header(sink, image)) {
        set_failed(50);
        return;
    }
    const std::size_t row_bytes = static_cast<std::size_t>(width) * image.pixel_bytes;
    // `packets` is sized for the worst case of tga_rle_encode: a packet holding a single one-byte
    // pixel takes two bytes, so a row can double in length. A 640-pixel row of one byte each gets
    // 1282 bytes.
    std::vector<unsigned char> row(row_bytes), packets(2 * row_bytes + 2);
    for (int n = 0; n < height; ++n) {
        // Targa rows go bottom first, which is the device's own order, so y simply rises; TIFF and
        // GIF have to flip.
        read_device_row(x, y + n, width, image.pixel_bytes, row.data());
        if (!tga_write_row(sink, image, row.data(), packets.data())) {
            set_failed(52);
            return;
        }
    }
    // The sink writes to r.output, so it is flushed, and the result checked, before close_output
    // closes that handle.
    if (!tga_write_footer(sink) || !sink.flush()) {
        set_failed(53);
        return;
    }
    close_output();
}

void saveimg_tiff(const char* name, int x, int y, int width, int height) {
    SaveImageRequest& r = saveimg_request();
    rnd_print(rnd_message(kWriterMessages, 13));
    const std::string file = std::string(name) + ".tif";
    // The result is ignored because having no earlier file of that name is a normal case.
    std::remove(file.c_str());
    TIFF* tiff = TIFFOpen(file.c_str(), "w");
    if (tiff == nullptr) {
        alert_name(63, file);
        r.failed = true;
        return;
    }
    const int bytes = device_bytes();
    std::vector<std::uint16_t> red(256, 0), green(256, 0), blue(256, 0);
    if (bytes == 1) {
        std::vector<int> pr, pg, pb;
        // TIFF colour-map entries are 16 bits wide, so the palette is scaled to 65535 where the
        // other writers use 255.
        if (read_device_palette(65535, pr, pg, pb, 66) == 0) {
            // Once TIFFOpen has succeeded, each way out of this function has to close the handle
            // itself.
            TIFFClose(tiff);
            return;
        }
        for (int i = 0; i < 256; ++i) {
            red[i] = static_cast<std::uint16_t>(pr[i]);
            green[i] = static_cast<std::uint16_t>(pg[i]);
            blue[i] = static_cast<std::uint16_t>(pb[i]);
        }
    } else if (bytes != 3 && bytes != 4) {
        TIFFClose(tiff);
        set_failed(14);
        return;
    }
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, bytes == 1 ? PHOTOMETRIC_PALETTE : PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    // Must be set before the colour map: libtiff takes the number of map entries, 256 here, from
    // the bits per sample.
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    // Any option text other than "lzw" or "pac" leaves the tag unset, and libtiff then stores the
    // rows uncompressed.
    if (std::strcmp(r.options, "lzw") == 0) {
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    } else if (std::strcmp(r.options, "pac") == 0) {
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
    }
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (bytes == 4) {
        TIFFSetField(tiff, TIFFTAG_MATTEING, 1);
    }
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, bytes);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_XPOSITION, 0.0f);
    TIFFSetField(tiff, TIFFTAG_YPOSITION, 0.0f);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
    if (bytes == 1) {
        TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * bytes);
    for (int n = 0; n < height; ++n) {
        // Row 0 of the file is the top one, so the device is read from the highest y down, as in
        // GifRows::row.
        read_device_row(x, y + height - 1 - n, width, bytes, row.data());
        // Device pixels come as blue, green, red and TIFF wants red first, so bytes 0 and 2 of
        // each pixel trade places; a fourth byte stays where it is. Palette rows fail the bytes >
        // 1 test and are written untouched.
        for (int i = 0; bytes > 1 && i < width; ++i) {
            std::swap(row[static_cast<std::size_t>(i) * bytes],
                      row[static_cast<std::size_t>(i) * bytes + 2]);
        }
        if (TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(n), 0) < 0) {
            TIFFClose(tiff);
            set_failed(16);
            return;
        }
    }
    TIFFClose(tiff);
}

void saveimg_gif(const char* name, int x, int y, int width, int height) {
    SaveImageRequest& r = saveimg_request();
    rnd_print(rnd_message(kWriterMessages, 71));
    const std::string file = std::string(name) + ".gif";
    if (!open_output(file, 64)) return;
    GifRows rows(x, y, width, height, device_bytes());
    if (!rows.build_palette()) return;
    const GifImage image = rows.image();
    FileSink sink(r.output);
    // The check runs first, so an image it refuses never reaches gif_write. The callback makes
    // gif_write pull the rows from the device as it asks for them.
    const bool written =
        gif_image_ok(image) && gif_write(sink, image, [&rows](int row) { return rows.row(row); });
    // Called before the result is examined, so that a failed write releases the dither state as
    // well.
    dith_free();
    if (!written || !sink.flush()) {
        rnd_print(rnd_message(86, 1));
        r.failed = true;
        return;
    }
    close_output();
}
