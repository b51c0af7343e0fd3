// PNG output through libpng, writing to a memory sink.
#include "platform/draw/png_file.h"

#include <png.h>

#include <csetjmp>

#include "platform/draw/gdi_table.h"
#include "platform/draw/pixel_colors.h"
#include "platform/file.h"
#include "platform/os_failure.h"

namespace platform {
namespace {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // red, green, blue; rows top to bottom
};

// Where libpng's output goes. The vector belongs to encode_png and must outlive the encoding.
struct Sink {
    std::vector<std::uint8_t>* bytes;
    bool failed;
};

// An exception must not pass through libpng's C frames, so a failed insert is only noted in the
// catch block. png_error is called after that block has ended, since it leaves by longjmp and does
// not return.
void write_to_sink(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    try {
        sink->bytes->insert(sink->bytes->end(), data, data + length);
    } catch (...) {
        sink->failed = true;
    }
    if (sink->failed) png_error(png, "out of memory");
}

// The bytes are already in the vector, so there is nothing to flush. It is still passed because
// libpng may replace a null flush function with its stdio default, which would treat the sink as a
// FILE.
void flush_sink(png_structp) {}

// libpng reports errors by longjmp to the setjmp below; this function therefore holds no
// object with a destructor, and the sink lives in the caller.
bool encode_rows(const RgbImage* image, Sink* sink) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    // setjmp runs only once both structs exist. Any later libpng error returns here with a nonzero
    // value, and as neither pointer has changed since, both structs can be released.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, sink, write_to_sink, flush_sink);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image->width),
                 static_cast<png_uint_32>(image->height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image->height; ++y) {
        // Rows are packed without padding: at width 850, row 2 starts at byte 2 * 850 * 3 = 5100.
        // Casting y first does the product in size_t rather than int.
        png_write_row(png, image->pixels.data() + static_cast<std::size_t>(y) * image->width * 3);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

Result<std::vector<std::uint8_t>> encode_png(DeviceContext handle) {
    RgbImage image;
    {
        // The pixels are copied out under the lock, as value_color may read the system palette
        // from the state. The scope ends before the compression, so other drawing calls need not
        // wait for it.
        detail::GdiLock state;
        detail::DcData* dc = detail::find_dc(*state, handle);
        if (dc == nullptr) return detail::invalid_handle("encode_png");
        const detail::Surface& surface = *dc->surface;
        image.width = surface.width();
        image.height = surface.height();
        image.pixels.reserve(static_cast<std::size_t>(image.width) * image.height * 3);
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const detail::Rgb color = detail::value_color(*state, surface, surface.pixel(x, y));
                image.pixels.insert(image.pixels.end(), {color.red, color.green, color.blue});
            }
        }
    }
    std::vector<std::uint8_t> bytes;
    Sink sink{&bytes, false};
    if (!encode_rows(&image, &sink)) {
        return detail::record_failure("encode_png", "", Win32Error::kNotEnoughMemory,
                                      "the PNG encoder failed");
    }
    return bytes;
}

Win32Error write_png(DeviceContext dc, std::string_view path) {
    // Encoding comes before opening, so a bad context or a failed encoding leaves an existing file
    // at the path untouched.
    auto bytes = encode_png(dc);
    if (!bytes) return bytes.error();
    auto file = File::open(path, FileAccess::kReadWrite, Disposition::kCreateAlways);
    if (!file) return file.error();
    auto written = file.value().write(bytes.value().data(), bytes.value().size());
    if (!written) return written.error();
    // The result of closing is passed on so that an error reported only then still reaches the
    // caller.
    return file.value().close();
}

}  // namespace platform
