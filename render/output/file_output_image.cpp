// The file-output device's image: the buffer, the scan-line stores by render depth (the 1-bit
// store an ordered dither), the device palette and the pixel fetch the writers read.
#include <cstring>
#include <limits>

#include "render/frame/rnd.h"
#include "render/output/file_output_state.h"
#include "render/output/rout.h"

namespace {
// The standard 8 x 8 ordered-dither matrix, values 0..63.
constexpr unsigned char kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

// A 640 x 480 Targa image at 32 bits with square pixels. The tag stays 0 here; fout_setup_image
// sets it once the defaults are in place.
constexpr ImageFileOptions default_options() {
    ImageFileOptions options;
    options.format = kFileFormatTga;
    options.width = 640;
    options.height = 480;
    options.aspect = 10000;
    options.stored = 3;
    options.render_depth = 32;
    options.file_depth = 32;
    return options;
}

// Bytes of one buffer row of the render depth, rounded up to 4.
std::uint64_t row_bytes(int render_depth, int width) {
    const auto w = static_cast<std::uint64_t>(width);
    std::uint64_t bytes = 4 * w;
    if (render_depth == 1) bytes = (w + 7) / 8;
    if (render_depth == 8) bytes = w;
    if (render_depth == 16) bytes = 2 * w;
    // The rounding keeps rows on four-byte boundaries: 641 pixels at 1 bit take 81 bytes, stored
    // as 84.
    return (bytes + 3) / 4 * 4;
}

// Whether the fetch of the file depth reads what the store of the render depth writes.
bool depths_agree(const FileDepths& d) {
    switch (d.file) {
        case 1:
            return d.render == 1;
        case 8:
            // An 8-bit grey file is fetched from 32-bit colour pixels, while an 8-bit palette file
            // needs the indices as rendered.
            return d.grey ? d.render == 32 : d.render == 8;
        case 16:
            return d.render == 16;
        case 24:
        case 32:
            return d.render == 32;
        default:
            return false;
    }
}

void store_pixel(FileOutput& out, unsigned char* line, int y, int x, const unsigned char* bgrx) {
    switch (out.depths.render) {
        case 1: {
            // The mean of the three colours is scaled to 0..63 and compared with the matrix cell.
            // A grey of 128 gives level 31, which sets the 31 cells holding 0 to 30, nearly half
            // of each 8 x 8 block; black sets none.
            const int level = (bgrx[0] + bgrx[1] + bgrx[2]) / 3 * 63 / 255;
            const auto bit = static_cast<unsigned char>(0x80 >> (x & 7));
            if (kBayer[y & 7][x & 7] < level) {
                line[x >> 3] |= bit;
            } else {
                // The bit is cleared explicitly because the row may still hold an earlier pixel.
                line[x >> 3] &= static_cast<unsigned char>(~bit);
            }
            break;
        }
        case 8:
            // At this depth the source has one byte a pixel, so nothing past bgrx[0] may be read.
            line[x] = bgrx[0];
            break;
        case 16: {
            // Five bits a colour with red highest: red 255, green 128, blue 0 give 31, 16, 0, or
            // 0x7E00, stored low byte first.
            const unsigned word = (bgrx[2] / 8u) << 10 | (bgrx[1] / 8u) << 5 | bgrx[0] / 8u;
            line[2 * x] = static_cast<unsigned char>(word);
            line[2 * x + 1] = static_cast<unsigned char>(word >> 8);
            break;
        }
        default:
            std::memcpy(line + 4 * x, bgrx, 4);
            break;
    }
}
}  // namespace

FileOutput& fout_state() {
    static FileOutput state;
    return state;
}

ImageFileOptions& image_file_options() {
    static ImageFileOptions options;
    return options;
}

FileDepths fout_depths(const ImageFileOptions& options) {
    // FITS and fax ignore the depth options: FITS is grey made from a 32-bit rendering, fax is 1
    // bit throughout. The options themselves are not changed.
    if (options.format == kFileFormatFits) return {32, 8, true};
    if (options.format == kFileFormatFax) return {1, 1, true};
    return {options.render_depth, options.file_depth, options.grey != 0};
}

bool fout_setup_image() {
    ImageFileOptions& options = image_file_options();
    if (options.tag != kImageFileOptionsTag) {
        options = default_options();
        options.tag = kImageFileOptionsTag;
    }
    FileOutput& out = fout_state();
    const FileDepths depths = fout_depths(options);
    // Sizes and depths are checked before the state is touched, so a refusal leaves the previous
    // image as it was.
    if (imgw_check_size(options.width, options.height) != WriterError::none ||
        !depths_agree(depths)) {
        return false;
    }
    const std::uint64_t stride = row_bytes(depths.render, options.width);
    // Four spare rows follow the image. The product is formed in 64 bits so that the next line can
    // refuse what size_t cannot hold.
    const std::uint64_t size = stride * (static_cast<std::uint64_t>(options.height) + 4);
    if (size > std::numeric_limits<std::size_t>::max()) return false;
    // A buffer of the same size is kept with its contents; only a new one is zeroed.
    if (out.buffer == nullptr || out.size != size) {
        fout_free_image();
        out.buffer = static_cast<unsigned char*>(rnd_alloc_if_room(static_cast<std::size_t>(size)));
        if (out.buffer == nullptr) return false;
        out.size = static_cast<std::size_t>(size);
        std::memset(out.buffer, 0, out.size);
    }
    // Stored even when the buffer is kept, since equal sizes can hide different shapes: at 32
    // bits, 640 x 480 and 1280 x 238 both need 1239040 bytes.
    out.stride = static_cast<std::size_t>(stride);
    out.width = options.width;
    out.height = options.height;
    out.depths = depths;
    return true;
}

void fout_free_image() {
    FileOutput& out = fout_state();
    rnd_free_ptr(reinterpret_cast<void**>(&out.buffer));
    out.size = 0;
}

// Stores a run of pixels `repeat` times side by side, starting at x in line y, and clips whatever
// falls outside the image.
void fout_store_run(const unsigned char* request) {
    FileOutput& out = fout_state();
    if (out.buffer == nullptr) return;
    const int x = drq_word(request, 4), y = drq_word(request, 6);
    const int repeat = drq_word(request, 8);
    int bytes = drq_word(request, 10);
    if (bytes < 0) return;
    // The length is limited to the data area of the request, so the reads stay inside it.
    if (bytes > static_cast<int>(kDeviceDataSize)) bytes = static_cast<int>(kDeviceDataSize);
    const int row = out.height - y - 1;
    if (row < 0 || row >= out.height) return;
    const int pixel_bytes = out.depths.render == 8 ? 1 : 4;
    const int count = bytes / pixel_bytes;
    const unsigned char* pixels = request + kDeviceDataAt;
    unsigned char* line = out.buffer + static_cast<std::size_t>(row) * out.stride;
    for (int copy = 0; copy < repeat; ++copy) {
        // With x 10 and a run of 4 pixels, the copies start at 10, 14, 18 and so on.
        const long start = static_cast<long>(x) + static_cast<long>(copy) * count;
        if (start >= out.width) break;
        for (int i = 0; i < count; ++i) {
            const long col = start + i;
            if (col >= out.width) break;
            // A column left of the image is skipped instead of ending the loop, as later pixels of
            // the run may lie inside.
            if (col >= 0)
                store_pixel(out, line, y, static_cast<int>(col), pixels + i * pixel_bytes);
        }
    }
}

void fout_reset_palette() {
    FileOutput& out = fout_state();
    // Only the count is reset for a colour palette; its old entries stay until overwritten. The
    // 1-bit and grey tables below are fixed ones and also count 0 entries.
    out.palette_entries = 0;
    if (out.depths.file == 1) {
        out.red[0] = out.green[0] = out.blue[0] = 0;
        out.red[1] = out.green[1] = out.blue[1] = 255;
    } else if (out.depths.file == 8 && out.depths.grey) {
        for (int i = 0; i < 256; ++i) {
            out.red[i] = out.green[i] = out.blue[i] = static_cast<unsigned char>(i);
        }
    }
}

PixelFetch fout_fetch() {
    const FileOutput& out = fout_state();
    // File depths 24 and 32 both keep this kind. The fetch is given the live buffer, so it must
    // not be used after fout_free_image.
    FetchKind kind = FetchKind::word32;
    if (out.depths.file == 1) kind = FetchKind::bit;
    if (out.depths.file == 8) kind = out.depths.grey ? FetchKind::grey : FetchKind::byte;
    if (out.depths.file == 16) kind = FetchKind::word16;
    return PixelFetch(kind, out.buffer, out.stride, out.width, out.height);
}
