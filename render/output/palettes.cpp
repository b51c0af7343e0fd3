// The renderer's standard palette for eight-bit devices, the display's background colour and
// the merge of an image palette into the display's palette.
#include <algorithm>
#include <cstring>

#include "render/frame/rnd.h"
#include "render/output/device_layer.h"

namespace {
// The index from the latest background query, or -1 before the first one and after a failed one;
// rdev_get_background alone sets it.
int background_index = -1;

void put(unsigned char* red, unsigned char* green, unsigned char* blue, int i, int r, int g,
         int b) {
    red[i] = static_cast<unsigned char>(r);
    green[i] = static_cast<unsigned char>(g);
    blue[i] = static_cast<unsigned char>(b);
}

int squared_distance(const unsigned char* a, const unsigned char* b) {
    const int dr = a[0] - b[0], dg = a[1] - b[1], db = a[2] - b[2];
    return dr * dr + dg * dg + db * db;
}
}  // namespace

// Fills entries 1 to 39 with colour ramps and 40 to 255 with a colour cube; entry 0 keeps what the
// caller put there. The arrays must hold 256 entries.
void pal_fill_standard(unsigned char* red, unsigned char* green, unsigned char* blue) {
    const int six[6] = {26, 77, 128, 179, 230, 243};
    for (int i = 0; i < 6; ++i) {
        put(red, green, blue, 1 + i, six[i], 0, 0);
        put(red, green, blue, 7 + i, 0, six[i], 0);
        put(red, green, blue, 13 + i, 0, 0, six[i]);
        put(red, green, blue, 34 + i, six[i], six[i], six[i]);
    }
    for (int i = 0; i < 5; ++i) {
        put(red, green, blue, 19 + i, six[i], six[i], 0);
        put(red, green, blue, 24 + i, 0, six[i], six[i]);
        put(red, green, blue, 29 + i, six[i], 0, six[i]);
    }
    // The colour r, g, b lands at 40 + 36r + 6g + b, so 5, 0, 0 is entry 220 and the last one is
    // 40 + 215 = 255.
    int entry = 40;
    for (int r = 0; r < 6; ++r) {
        for (int g = 0; g < 6; ++g) {
            for (int b = 0; b < 6; ++b) {
                put(red, green, blue, entry++, 51 * r, 51 * g, 51 * b);
            }
        }
    }
    int index, r, g, b;
    rdev_get_background(&index, &r, &g, &b);
    // The background takes over the lightest grey, entry 39, only if no entry equals it. A failed
    // query gives black, which entry 40 already holds, so the palette then stays as built.
    for (int i = 0; i < 256; ++i) {
        if (red[i] == r && green[i] == g && blue[i] == b) {
            return;
        }
    }
    put(red, green, blue, 39, r, g, b);
}

int rdev_get_background(int* index, int* red, int* green, int* blue) {
    unsigned char* request = rdev_request();
    drq_set_word(request, 2, -2);
    drq_set_word(request, 10, 2);
    rdev_send(DRQ_PALETTE_GET, true);
    // The reply overwrites the request in the same buffer: a negative word means failure,
    // otherwise it is the index and the colour follows.
    const int reply = drq_word(request, 2);
    if (reply < 0) {
        background_index = -1;
        *index = *red = *green = *blue = 0;
        return -1;
    }
    background_index = reply;
    *index = reply;
    *red = drq_word(request, 4);
    *green = drq_word(request, 6);
    *blue = drq_word(request, 8);
    return reply;
}

int pal_background_index() {
    return background_index;
}

void rdev_background_rgb(float* red, float* green, float* blue) {
    int index, r, g, b;
    rdev_get_background(&index, &r, &g, &b);
    const DeviceInfo* info = rdev_host_display_info();
    const float max = info != nullptr && info->max_value > 0 ? info->max_value : 255.0f;
    *red = r / max;
    *green = g / max;
    *blue = b / max;
}

// Puts the recorded colours behind the fixed ones and fills map with the merged place of each
// recorded entry. If they don't fit, the entries closest to an earlier one are dropped. With 2
// fixed, 4 recorded and size 5, one is dropped and 5 is returned. With any recorded entry the
// result is at least one more than the fixed count, even above size.
int pal_merge(const unsigned char* fixed, int fixed_count, const unsigned char* recorded,
              int recorded_count, int size, int background, unsigned char* merged,
              unsigned char* map) {
    const int k = std::clamp(recorded_count, 0, 256);
    // Leaves a place for recorded entry 0, which is never dropped.
    const int n = std::clamp(fixed_count, 0, k > 0 ? 255 : 256);
    size = std::clamp(size, 0, 256);
    std::memcpy(merged, fixed, static_cast<std::size_t>(3 * n));
    // Entries to drop; entry 0 is always kept and the merged palette never exceeds 256.
    const int drop = std::clamp(std::max(n + k - size, n + k - 256), 0, std::max(k - 1, 0));
    int nearest[256] = {};
    int noted[256] = {};
    bool dropped[256] = {};
    if (drop > 0) {
        for (int i = k - 1; i >= 1; --i) {
            // Above the greatest possible distance, 3 x 255 x 255 = 195075, so the first
            // comparison always sets nearest.
            int best = 196608;
            for (int j = i - 1; j >= 0; --j) {
                const int distance = squared_distance(recorded + 3 * i, recorded + 3 * j);
                if (distance < best) {
                    best = distance;
                    nearest[i] = j;
                }
            }
            noted[i] = best;
        }
        for (int d = 0; d < drop; ++d) {
            int chosen = -1;
            int best = 0x7FFFFFFF;
            for (int i = k - 1; i >= 1; --i) {
                if (!dropped[i] && noted[i] < best) {
                    best = noted[i];
                    chosen = i;
                }
            }
            // At most k - 1 entries are dropped, so a candidate is always left and chosen is not
            // -1 here.
            dropped[chosen] = true;
        }
    }
    int below = 0;
    for (int i = 0; i < k; ++i) {
        if (dropped[i]) {
            ++below;
            continue;
        }
        const int at = n + i - below;
        map[i] = static_cast<unsigned char>(at);
        std::memcpy(merged + 3 * at, recorded + 3 * i, 3);
    }
    for (int i = 0; i < k; ++i) {
        // nearest points to a lower index, so the chain ends at a kept entry, at the latest entry
        // 0.
        int kept = i;
        while (dropped[kept]) kept = nearest[kept];
        map[i] = map[kept];
    }
    // Comes last, so that entries folded into entry 0 keep its merged colour and only index 0
    // itself becomes the background.
    if (background >= 0 && k > 0) {
        map[0] = static_cast<unsigned char>(background);
    }
    return n + k - drop;
}
