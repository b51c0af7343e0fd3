// The palettes of true-colour replays on one-byte devices: the prepared palette (a median cut
// of the image behind the host's 16 entries, or the display's own palette) and the colour
// cube, whose first pass shows the image while it is counted and whose second pass shows it
// again in the palette built from that count.
#include <algorithm>
#include <vector>

#include "render/data/pref_items.h"
#include "render/frame/rnd.h"
#include "render/output/device_layer.h"
#include "render/output/replay_rows.h"

namespace {
constexpr int kCubeLevels8[8] = {0, 36, 73, 109, 146, 182, 219, 255};
constexpr int kCubeLevels4[4] = {0, 85, 170, 255};
// What the device receives for each level, on a scale of 63.
constexpr int kCubeResponse8[8] = {0, 29, 36, 41, 45, 49, 54, 63};
constexpr int kCubeResponse4[4] = {0, 38, 48, 63};
constexpr int kReplayClamp = 127;
constexpr int kBlueGreenRed = 1;

int max_value() {
    const DeviceInfo* info = rdev_current_info();
    return info != nullptr && info->max_value > 0 ? info->max_value : 255;
}

// Entries first..first+count-1 of the current device's palette, scaled to 0..255.
void read_palette(int first, int count, unsigned char* red, unsigned char* green,
                  unsigned char* blue) {
    unsigned char* request = rdev_request();
    const int m = max_value();
    for (int i = first; i < first + count; ++i) {
        drq_set_word(request, 2, i);
        drq_set_word(request, 10, 2);
        rdev_send(DRQ_PALETTE_GET);
        red[i] = static_cast<unsigned char>(std::clamp(drq_word(request, 4) * 255 / m, 0, 255));
        green[i] = static_cast<unsigned char>(std::clamp(drq_word(request, 6) * 255 / m, 0, 255));
        blue[i] = static_cast<unsigned char>(std::clamp(drq_word(request, 8) * 255 / m, 0, 255));
    }
}

// One pass over the image: each row feeds the histogram when asked, and is dithered and sent
// when asked.
bool run_pass(ReplayImage& image, bool histogram, bool show, std::vector<unsigned char>& indices) {
    const ReplayPlacement& p = image.placement();
    const int shown = std::clamp(std::min(p.window_width, p.source_width), 0,
                                 std::max(0, image.width() - p.source_x));
    for (int n = 0; n < image.rows(); ++n) {
        const unsigned char* row = image.read_row(histogram && !show);
        if (row == nullptr) {
            return false;
        }
        if (histogram) {
            quant_add_row(row, image.width());
        }
        const int device_row = image.device_row(n);
        if (show && device_row >= 0) {
            dith_map_row(row, indices.data(), image.width());
            replay_send_row(p.window_x, device_row, indices.data() + p.source_x, shown, 1, false);
        }
    }
    return true;
}

bool palette_fail(int group, int number) {
    quant_free();
    dith_free();
    rdev_end_image(false);
    rnd_alert(rnd_message(group, number));
    return false;
}

bool show_prepared(ReplayImage& image, const GammaTables& gamma,
                   const ReplayPaletteMessages& messages, std::vector<unsigned char>& indices) {
    unsigned char red[256] = {}, green[256] = {}, blue[256] = {};
    int count = 256;
    // The display's own palette is dithered to as it is; a built one in the forward table's
    // terms, the ones its histogram counted.
    const unsigned char* maps = nullptr;
    if (pref_short(12) == 10) {
        read_palette(0, 256, red, green, blue);
    } else {
        maps = gamma.forward;
        rdev_send(DRQ_PALETTE_BEGIN);
        if (quant_init(256, gamma.forward, gamma.forward, gamma.forward, kBlueGreenRed,
                       image.four_bytes() ? 1 : 0) == 0) {
            return palette_fail(messages.group, messages.histogram);
        }
        if (!run_pass(image, true, false, indices)) {
            quant_free();
            return false;
        }
        const int built = quant_build(red, green, blue, QUANT_RESERVE_BLACK | QUANT_RESERVE_GREYS);
        if (built < 1) {
            return palette_fail(messages.group, messages.no_colours);
        }
        const DeviceInfo* info = rdev_current_info();
        count = pal_merge_reserved(red, green, blue, built, info->palette_size);
        read_palette(0, kReservedEntries, red, green, blue);
        if (!image.rewind()) {
            return false;
        }
        // The device shows each built colour through the inverse table, on its own scale; the
        // host's entries join the dither palette in the built colours' terms.
        const int m = max_value();
        auto level = [&](int c) { return gamma.inverse[c] * m / 255; };
        for (int i = kReservedEntries; i < count; ++i) {
            rdev_send_palette_entry(i, level(red[i]), level(green[i]), level(blue[i]));
        }
        rdev_send(DRQ_PALETTE_END);
        for (int i = 0; i < kReservedEntries; ++i) {
            red[i] = gamma.forward[red[i]];
            green[i] = gamma.forward[green[i]];
            blue[i] = gamma.forward[blue[i]];
        }
    }
    pal_claim_display_slot();
    dith_init(count, red, green, blue, image.width(), kReplayClamp, kBlueGreenRed, maps, maps,
              maps, image.four_bytes());
    const bool shown = run_pass(image, false, true, indices);
    dith_free();
    if (rdev_viewport_output()) {
        pal_viewport_release();
    }
    return shown;
}

bool show_through_cube(ReplayImage& image, const GammaTables& gamma,
                       const ReplayPaletteMessages& messages, std::vector<unsigned char>& indices) {
    unsigned char red[256] = {}, green[256] = {}, blue[256] = {};
    pal_load_cube(red, green, blue);
    const int m = max_value();
    rdev_send(DRQ_PALETTE_BEGIN);
    for (int i = 0; i < 256; ++i) {
        rdev_send_palette_entry(i, pal_cube_device_level(0, red[i], m),
                                pal_cube_device_level(1, green[i], m),
                                pal_cube_device_level(2, blue[i], m));
    }
    rdev_send(DRQ_PALETTE_END);
    pal_claim_display_slot();
    if (dith_prepare(256, image.width(), red, green, blue, kReplayClamp, kBlueGreenRed,
                     image.four_bytes(), gamma.forward, true) == 0) {
        return palette_fail(77, 12);
    }
    // A hard copy is only counted in the first pass.
    const bool hardcopy = (rdev_current_info()->flags & kDeviceHardCopy) != 0;
    if (!run_pass(image, true, !hardcopy, indices)) {
        quant_free();
        dith_free();
        return false;
    }
    dith_free();
    std::fill(std::begin(red), std::end(red), 0);
    std::fill(std::begin(green), std::end(green), 0);
    std::fill(std::begin(blue), std::end(blue), 0);
    if (quant_build(red, green, blue, QUANT_RESERVE_BLACK | QUANT_RESERVE_GREYS) < 1) {
        return palette_fail(messages.group, messages.cube_colours);
    }
    // The built colours are in the forward table's terms; the device shows them through the
    // inverse table, on its own scale (a full inverse entry would reach past the maximum).
    const double scale = m / 63.0 * 0.25;
    auto level = [&](int c) { return std::min(m, static_cast<int>(gamma.inverse[c] * scale)); };
    rdev_send(DRQ_PALETTE_BEGIN);
    for (int i = 0; i < 256; ++i) {
        rdev_send_palette_entry(i, level(red[i]), level(green[i]), level(blue[i]));
    }
    rdev_send(DRQ_PALETTE_END);
    if (!image.rewind()) {
        return false;
    }
    dith_init(256, red, green, blue, image.width(), kReplayClamp, kBlueGreenRed, gamma.forward,
              gamma.forward, gamma.forward, image.four_bytes());
    const bool shown = run_pass(image, false, true, indices);
    dith_free();
    pal_viewport_release();
    return shown;
}
}  // namespace

void pal_load_cube(unsigned char* red, unsigned char* green, unsigned char* blue) {
    for (int i = 0; i < 256; ++i) {
        red[i] = static_cast<unsigned char>(kCubeLevels8[(i >> 5) & 7]);
        green[i] = static_cast<unsigned char>(kCubeLevels8[(i >> 2) & 7]);
        blue[i] = static_cast<unsigned char>(kCubeLevels4[i & 3]);
    }
}

int pal_cube_device_level(int component, int level_value, int max_value) {
    const int* levels = component == 2 ? kCubeLevels4 : kCubeLevels8;
    const int* response = component == 2 ? kCubeResponse4 : kCubeResponse8;
    const int n = component == 2 ? 4 : 8;
    for (int k = 0; k < n; ++k) {
        if (levels[k] == level_value) {
            return static_cast<unsigned char>(response[k] * (max_value / 63.0));
        }
    }
    return 0;
}

int dith_prepare(int count, int width, const unsigned char* red, const unsigned char* green,
                 const unsigned char* blue, int clamp, int order, bool four_bytes,
                 const unsigned char* forward, bool histogram) {
    dith_init(count, red, green, blue, width, clamp, order, nullptr, nullptr, nullptr, four_bytes);
    if (histogram && quant_init(count, forward, forward, forward, order, four_bytes ? 1 : 0) == 0) {
        return 0;
    }
    return 1;
}

bool replay_true_colour(ReplayImage& image, bool prepared, const ReplayPaletteMessages& messages) {
    GammaTables gamma;
    gamma_build_tables(gamma);
    std::vector<unsigned char> indices(static_cast<std::size_t>(std::max(image.width(), 1)));
    return prepared ? show_prepared(image, gamma, messages, indices)
                    : show_through_cube(image, gamma, messages, indices);
}
