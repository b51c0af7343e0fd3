// A test build of the rendering library with two exports more: rnd_probe_gradient writes a
// gradient through the output-device layer into the host's viewport, the way the pipeline's
// flush will, and reads every row back; rnd_probe_set_pref sets a preference item the output
// reads.
#include <cstdio>
#include <vector>

#include "render/data/pref_items.h"
#include "render/frame/rnd.h"
#include "render/output/rout.h"

namespace {
constexpr int kClamp = 127;

void gradient_pixel(int x, int y, int width, int height, unsigned char* rgb) {
    rgb[0] = static_cast<unsigned char>(x * 255 / (width - 1));
    rgb[1] = static_cast<unsigned char>(y * 255 / (height - 1));
    rgb[2] = 128;
}

// The display's palette, read on its scale and widened to 0..255, for reading eight-bit rows
// back.
void read_display_palette(int max, unsigned char* red, unsigned char* green, unsigned char* blue) {
    unsigned char* request = rdev_request();
    for (int i = 0; i < 256; ++i) {
        drq_set_word(request, 2, i);
        drq_set_word(request, 10, 2);
        rdev_send(DRQ_PALETTE_GET, true);
        red[i] = static_cast<unsigned char>(drq_word(request, 4) * 255 / max);
        green[i] = static_cast<unsigned char>(drq_word(request, 6) * 255 / max);
        blue[i] = static_cast<unsigned char>(drq_word(request, 8) * 255 / max);
    }
}

int write_and_read(int width, int height, const char* ppm_path) {
    rdev_select_display();
    const std::uint16_t depth = rdev_current_info()->flags & kDepthMask;
    const bool eight_bit = depth == kDepth8;
    const int max = rdev_current_info()->max_value;
    rdev_close();
    rdev_release_viewport();
    unsigned char red[256] = {}, green[256] = {}, blue[256] = {};
    if (eight_bit) {
        pal_fill_standard(red, green, blue);
        rdev_palette_begin();
        for (int i = 0; i < 256; ++i) {
            rdev_palette_set(i, red[i] * max / 255, green[i] * max / 255, blue[i] * max / 255);
        }
        rdev_palette_end();
        dith_init(256, red, green, blue, width, kClamp, 0, nullptr, nullptr, nullptr, false);
    }
    std::vector<unsigned char> rgb(3 * static_cast<std::size_t>(width));
    std::vector<unsigned char> line(3 * static_cast<std::size_t>(width));
    int mismatches = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) gradient_pixel(x, y, width, height, &rgb[3 * x]);
        if (eight_bit) {
            dith_map_row(rgb.data(), line.data(), width);
            rdev_write_row(0, y, 1, width, line.data(), true);
        } else {
            for (int x = 0; x < width; ++x) {  // blue, green, red
                line[3 * x] = rgb[3 * x + 2];
                line[3 * x + 1] = rgb[3 * x + 1];
                line[3 * x + 2] = rgb[3 * x];
            }
            rdev_write_row(0, y, 1, 3 * width, line.data(), false);
        }
    }
    if (eight_bit) dith_free();
    rdev_end_image(false);
    if (eight_bit) read_display_palette(max, red, green, blue);
    std::FILE* ppm = std::fopen(ppm_path, "wb");
    std::fprintf(ppm, "P6\n%d %d\n255\n", width, height);
    std::vector<unsigned char> pixels(4 * static_cast<std::size_t>(width));
    RowBuffer* row = rdev_rowbuf_new(width, pixels.data(), red, green, blue);
    for (int y = height - 1; y >= 0; --y) {
        rdev_read_rows(y, row, rdev_current_info(), false);
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = &pixels[4 * x];
            // Eight-bit rows come back as red, green, blue; 24-bit ones as they were written.
            const unsigned char out[3] = {eight_bit ? p[0] : p[2], p[1], eight_bit ? p[2] : p[0]};
            std::fwrite(out, 1, 3, ppm);
            unsigned char written[3];
            gradient_pixel(x, y, width, height, written);
            if (!eight_bit && (out[0] != written[0] || out[1] != written[1] || out[2] != written[2])) {
                ++mismatches;
            }
        }
    }
    rdev_rowbuf_free(row);
    std::fclose(ppm);
    return mismatches;
}
}  // namespace

// The number of 24-bit pixels read back unlike those written (0 on an eight-bit display), or
// -1 after an unwind; the rows read back are written to `ppm_path`, top row first.
extern "C" int rnd_probe_gradient(int width, int height, const char* ppm_path) {
    int result = -1;
    if (rnd_guard([&] { result = write_and_read(width, height, ppm_path); }) != 0) return -1;
    return result;
}

extern "C" void rnd_probe_set_pref(int item, int value) {
    pref_set_short(item, value);
}
