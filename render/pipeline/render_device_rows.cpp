// The core's finished rows onto the output device: red and blue swapped into the device's
// order, dithered to the colour cube on a palette device, each pixel and row repeated by the
// sub-sampling factor, and the progress printed every 16th row. Under the MERGE preference the
// image shown serves as background: each row starts as the device's row beneath it.
#include <algorithm>
#include <vector>

#include "render/data/pref_items.h"
#include "render/data/render_config.h"
#include "render/output/device_layer.h"
#include "render/pipeline/render_front.h"

namespace {
constexpr int kDitherClamp = 127;
constexpr int kBlueGreenRed = 1;
constexpr int kProgressEvery = 16;
constexpr int kMergeItem = 8;

struct DeviceRows {
    int bytes = 0;  // of a device pixel: 1, 3 or 4
    std::vector<unsigned char> pixels;   // the image row, blue, green, red and a mark byte
    std::vector<unsigned char> indices;  // palette indices of a dithered row
    std::vector<unsigned char> device;   // one device row
    // The colour cube, which the dithering reads while the rows go out.
    unsigned char red[256] = {}, green[256] = {}, blue[256] = {};
    // While the image shown serves as background: the device row read back (four bytes a
    // pixel in the device's order, blue first) and the device palette in that order.
    RowBuffer* read_back = nullptr;
    std::vector<unsigned char> shown;
    unsigned char shown_palette[3][256] = {};
};

DeviceRows& rows() {
    static DeviceRows state;
    return state;
}

// The image shown as the background of the rows: the row source over the device palette,
// blue first as the device's own rows are.
void read_back_open(int width) {
    DeviceRows& state = rows();
    int red[256] = {}, green[256] = {}, blue[256] = {};
    rdev_palette_read(255, red, green, blue);
    for (int i = 0; i < 256; ++i) {
        state.shown_palette[0][i] = static_cast<unsigned char>(blue[i]);
        state.shown_palette[1][i] = static_cast<unsigned char>(green[i]);
        state.shown_palette[2][i] = static_cast<unsigned char>(red[i]);
    }
    state.shown.assign(static_cast<std::size_t>(width) * 4, 0);
    state.read_back = rdev_rowbuf_new(width, state.shown.data(), state.shown_palette[0],
                                      state.shown_palette[1], state.shown_palette[2]);
}

void read_back_close() {
    DeviceRows& state = rows();
    if (state.read_back != nullptr) rdev_rowbuf_free(state.read_back);
    state.read_back = nullptr;
}

// The row buffer before image row `row` (1 the top) is rendered: the background pixel, or the
// device's row beneath it while the image shown serves as background (after one failed read,
// the background pixel from then on).
void prepare_row(const ScanImage& image, int row) {
    DeviceRows& state = rows();
    const FrontState& front = front_state();
    if (state.read_back != nullptr) {
        const int factor = front.subsample;
        if (rdev_read_rows((image.height - row) * factor, state.read_back, rdev_current_info(),
                           true) != 0) {
            for (int x = 0; x < image.width; ++x) {
                const unsigned char* p = &state.shown[static_cast<std::size_t>(x) * factor * 4];
                front.row[x] = static_cast<std::uint32_t>(p[2]) | p[1] << 8 | p[0] << 16;
            }
            return;
        }
        read_back_close();
    }
    std::fill(front.row, front.row + image.width, front.background);
}

// The colour cube as the device palette, and dithering to it.
int prepare_palette(int width) {
    unsigned char* red = rows().red;
    unsigned char* green = rows().green;
    unsigned char* blue = rows().blue;
    pal_load_cube(red, green, blue);
    const DeviceInfo* info = rdev_current_info();
    const int m = info->max_value;
    rdev_palette_begin();
    for (int i = 0; i < 256; ++i) {
        rdev_palette_set(i, pal_cube_device_level(0, red[i], m),
                         pal_cube_device_level(1, green[i], m),
                         pal_cube_device_level(2, blue[i], m));
    }
    rdev_palette_end();
    return dith_prepare(256, width, red, green, blue, kDitherClamp, kBlueGreenRed, true, nullptr,
                        false);
}

void print_progress(int percent, int row, int total) {
    qel_printf(rnd_message(20, 1), front_spin(), percent, row, total);
}
}  // namespace

void front_device_order(const std::uint32_t* row, int width, unsigned char* pixels) {
    for (int x = 0; x < width; ++x) {
        const std::uint32_t pixel = row[x];
        unsigned char* out = pixels + static_cast<std::size_t>(x) * 4;
        out[0] = static_cast<unsigned char>(pixel >> 16);
        out[1] = static_cast<unsigned char>(pixel >> 8);
        out[2] = static_cast<unsigned char>(pixel);
        out[3] = 0;
    }
}

int front_open_rows(ScanImage* image) {
    DeviceRows& state = rows();
    const DeviceInfo* info = rdev_current_info();
    state.bytes = info != nullptr ? rdev_pixel_bytes(info->flags) : 0;
    if (state.bytes == 0) return -1;
    const int factor = front_state().subsample;
    state.pixels.assign(static_cast<std::size_t>(image->width) * 4, 0);
    state.indices.assign(image->width, 0);
    state.device.assign(static_cast<std::size_t>(image->width) * factor * state.bytes, 0);
    rdev_close();
    if (pref_short(kMergeItem) != 0) {
        read_back_open(image->width * factor);
    } else {
        rdev_release_viewport();
    }
    if (state.bytes == 1 && prepare_palette(image->width) == 0) {
        read_back_close();
        return -1;
    }
    prepare_row(*image, 1);
    return 0;
}

int front_put_row(ScanImage* image, int row, int height) {
    DeviceRows& state = rows();
    const FrontState& front = front_state();
    const int width = image->width;
    const int factor = front.subsample;
    front_device_order(front.row, width, state.pixels.data());
    const unsigned char* source = state.pixels.data();
    int source_bytes = 4;
    if (state.bytes == 1) {
        dith_map_row(state.pixels.data(), state.indices.data(), width);
        source = state.indices.data();
        source_bytes = 1;
    }
    const DeviceInfo* info = rdev_current_info();
    const int shown = std::min(width * factor, static_cast<int>(info->width));
    for (int x = 0; x < shown; ++x) {
        const unsigned char* from = source + static_cast<std::ptrdiff_t>(x / factor) * source_bytes;
        std::copy(from, from + state.bytes, &state.device[static_cast<std::size_t>(x) * state.bytes]);
    }
    for (int k = 0; k < factor; ++k) {
        const int device_row = (height - row) * factor + k;
        if (device_row < info->height) {
            rdev_write_row(0, device_row, 1, shown * state.bytes, state.device.data(),
                           state.bytes == 1);
        }
    }
    if (row % kProgressEvery == 0 && !rcfg_progress_quiet()) {
        print_progress(100 - (height - row) * 100 / height, row, height);
    }
    if (row == height) return 0;
    if (rnd_user_break() != 0) return -1;
    prepare_row(*image, row + 1);
    return 0;
}

int front_close_rows(ScanImage* image) {
    rdev_end_image(false);
    if (!rcfg_progress_quiet()) {
        print_progress(100, image->height, image->height);
        qel_printf("\n");
    }
    DeviceRows& state = rows();
    if (state.bytes == 1) dith_free();
    read_back_close();
    state = DeviceRows{};
    return 0;
}
