// A built palette fitted behind the 16 palette entries that belong to the host.
#include <algorithm>
#include <vector>

#include "render/output/rout.h"

int pal_merge_reserved(unsigned char* red, unsigned char* green, unsigned char* blue, int count,
                       int palette_size) {
    count = std::clamp(count, 0, 256 - kReservedEntries);
    const int room = std::clamp(palette_size - kReservedEntries, 0, 256 - kReservedEntries);
    std::vector<bool> dropped(static_cast<std::size_t>(count), false);
    if (count > room) {
        // The smallest distance of each entry to a later one; the last entry keeps the start.
        std::vector<int> nearest(static_cast<std::size_t>(count), 0x30000);
        for (int i = 0; i < count; ++i) {
            for (int j = i + 1; j < count; ++j) {
                const int dr = red[i] - red[j], dg = green[i] - green[j], db = blue[i] - blue[j];
                nearest[i] = std::min(nearest[i], dr * dr + dg * dg + db * db);
            }
        }
        for (int excess = count - room; excess > 0; --excess) {
            int victim = -1;
            for (int i = 0; i < count; ++i) {
                if (!dropped[i] && (victim < 0 || nearest[i] < nearest[victim])) {
                    victim = i;
                }
            }
            dropped[victim] = true;
        }
    }
    // The survivors move behind the reserved entries, last first so that none is overwritten.
    int survivors = 0;
    for (int i = 0; i < count; ++i) {
        survivors += dropped[i] ? 0 : 1;
    }
    int to = kReservedEntries + survivors - 1;
    for (int i = count - 1; i >= 0; --i) {
        if (!dropped[i]) {
            red[to] = red[i];
            green[to] = green[i];
            blue[to] = blue[i];
            --to;
        }
    }
    return survivors + kReservedEntries;
}
