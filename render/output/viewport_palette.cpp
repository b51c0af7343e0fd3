// The palette of an image shown in the host's viewport: the image's entries are recorded while
// it loads its palette, then either dithered onto the display's own palette (mode 10) or merged
// into the display's palette after its 16 fixed entries (modes 20 and 30); the rows written are
// translated on their way out. The 16 palette handle slots hold the handles the display gave.
#include <algorithm>
#include <cstring>

#include "render/data/pref_items.h"
#include "render/frame/rnd.h"
#include "render/output/device_layer.h"

namespace {
// Colours recorded from the image wait in one shared ViewportPalette until pal_viewport_realise
// reads the mode and the display's entries, then merges or prepares for dithering. From then on
// pal_viewport_translate rewrites rows in place, by the merge's map or through a dither that is
// set up at the first row needing it. The display is asked through the device layer's single
// request block, so a reply has to be read before the next request is filled in.
// pal_viewport_release drops the dither and its rows, while the handles stay in their slots until
// pal_release_slots.
constexpr int kHandleSlots = 16;
constexpr int kFixedEntries = 16;

struct ViewportPalette {
    unsigned char recorded[256][3] = {};
    int highest = -1;
    bool cleared = true;  // the next record starts a new table
    // The same display colours are held twice: interleaved here for pal_merge, and split by
    // channel below for dith_init.
    unsigned char fixed[256][3] = {};
    int fixed_count = 0;
    unsigned char fixed_red[256] = {}, fixed_green[256] = {}, fixed_blue[256] = {};
    unsigned char merged[256][3] = {};
    unsigned char map[256] = {};
    int mode = 30;
    bool translation_ready = false;
    unsigned char* index_row = nullptr;
    unsigned char* colour_row = nullptr;
    // -1 marks an empty slot, so a handle of 0 counts as held.
    std::int32_t slots[kHandleSlots] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                        -1, -1, -1, -1, -1, -1, -1, -1};
};

ViewportPalette& vp_palette() {
    static ViewportPalette palette;
    return palette;
}

// Reads display entries 0..count-1 into the fixed entries.
void read_fixed(int count) {
    ViewportPalette& p = vp_palette();
    unsigned char* request = rdev_request();
    p.fixed_count = std::clamp(count, 0, 256);
    for (int i = 0; i < p.fixed_count; ++i) {
        drq_set_word(request, 2, i);
        drq_set_word(request, 10, 2);
        rdev_send(DRQ_PALETTE_GET, true);
        p.fixed[i][0] = p.fixed_red[i] = static_cast<unsigned char>(drq_word(request, 4));
        p.fixed[i][1] = p.fixed_green[i] = static_cast<unsigned char>(drq_word(request, 6));
        p.fixed[i][2] = p.fixed_blue[i] = static_cast<unsigned char>(drq_word(request, 8));
    }
}

// Index -1 asks for the number of entries instead of a colour; the answer comes in the word that
// otherwise holds red. The clamp keeps it within the 256-entry tables.
int display_entry_count() {
    unsigned char* request = rdev_request();
    drq_set_word(request, 2, -1);
    drq_set_word(request, 10, 2);
    rdev_send(DRQ_PALETTE_GET, true);
    return std::clamp<int>(drq_word(request, 4), 0, 256);
}

// Null for a viewport number outside 0 to 15; the handle is then still made and published, but not
// remembered.
std::int32_t* viewport_slot() {
    const int number = rdev_layer().viewport.number;
    return number >= 0 && number < kHandleSlots ? &vp_palette().slots[number] : nullptr;
}

// Gives back the viewport's handle, has the display make one by `flags`, holds it for the
// viewport and publishes it in "PHANDLE".
void renew_viewport_handle(int flags) {
    std::int32_t* slot = viewport_slot();
    // The old handle goes back before the slot is overwritten, as afterwards nothing here would
    // know its value.
    if (slot != nullptr && *slot != -1) {
        pal_send_handle(0, *slot);
    }
    pal_send_handle(flags, 0);
    // The reply overwrites the long in which the handle was sent, so it is read before another
    // request uses the block.
    const std::int32_t handle = drq_long(rdev_request(), 4);
    if (slot != nullptr) {
        *slot = handle;
    }
    QelItem value{};
    value.type = RV_LONG;
    value.value.int32 = handle;
    qel_setvar("PHANDLE", &value);
}

// The dither onto the display's entries and its two rows, on first use; false after (52,1).
bool set_up_translation() {
    ViewportPalette& p = vp_palette();
    if (p.translation_ready) {
        return true;
    }
    if (dith_init(p.fixed_count, p.fixed_red, p.fixed_green, p.fixed_blue,
                  static_cast<int>(kDeviceDataSize), 127, 0, nullptr, nullptr, nullptr,
                  false) == 0) {
        rnd_print(rnd_message(52, 1));
        return false;
    }
    // One byte a pixel for the dithered indices and three for the colours, both for the longest
    // row a request can carry.
    p.index_row = static_cast<unsigned char*>(rdev_alloc_quiet(kDeviceDataSize));
    p.colour_row = static_cast<unsigned char*>(rdev_alloc_quiet(3 * kDeviceDataSize));
    if (p.index_row == nullptr || p.colour_row == nullptr) {
        rnd_print(rnd_message(52, 1));
        pal_viewport_release();
        return false;
    }
    p.translation_ready = true;
    return true;
}
}  // namespace

std::int32_t pal_send_handle(int sub_function, std::int32_t handle) {
    unsigned char* request = rdev_request();
    drq_set_word(request, 2, sub_function);
    drq_set_long(request, 4, handle);
    rdev_send(DRQ_PALETTE_HANDLE, true);
    return drq_long(request, 4);
}

// Indices outside 0 to 255 are ignored. Entries skipped in between stay black: after records of 0
// and 5 alone, highest is 5 and six entries go to the merge.
void pal_viewport_record(int index, int red, int green, int blue) {
    ViewportPalette& p = vp_palette();
    if (index < 0 || index > 255) {
        return;
    }
    // Release only sets the flag, so the old colours stay readable until the first record of the
    // next palette wipes them.
    if (p.cleared) {
        std::memset(p.recorded, 0, sizeof p.recorded);
        p.highest = -1;
        p.cleared = false;
    }
    p.recorded[index][0] = static_cast<unsigned char>(red);
    p.recorded[index][1] = static_cast<unsigned char>(green);
    p.recorded[index][2] = static_cast<unsigned char>(blue);
    p.highest = std::max(p.highest, index);
}

// Needs the image's palette recorded beforehand. rdev_send is given no buffer, so `request` has to
// be the block that rdev_request returns.
void pal_viewport_realise(unsigned char* request) {
    ViewportPalette& p = vp_palette();
    p.mode = pref_short(12);
    const int recorded = p.highest + 1;
    p.translation_ready = false;
    if (p.mode == 10) {
        pal_send_handle(3, 0);
        read_fixed(display_entry_count());
    } else {
        display_entry_count();
        read_fixed(kFixedEntries);
        const DeviceInfo* info = rdev_host_display_info();
        const int size = info != nullptr ? info->palette_size : 256;
        const int count = pal_merge(&p.fixed[0][0], p.fixed_count, &p.recorded[0][0], recorded,
                                    size, pal_background_index(), &p.merged[0][0], p.map);
        // The image's entries were recorded on the display's scale, as its own are read.
        rdev_send(DRQ_PALETTE_BEGIN, true);
        // Only entries after the fixed ones are sent: a count of 20 sets 16 to 19, and a count of
        // 16 sets none.
        for (int i = kFixedEntries; i < count; ++i) {
            drq_set_word(request, 2, i);
            drq_set_word(request, 4, p.merged[i][0]);
            drq_set_word(request, 6, p.merged[i][1]);
            drq_set_word(request, 8, p.merged[i][2]);
            drq_set_word(request, 10, 1);
            rdev_send(DRQ_PALETTE_SET, true);
        }
        rdev_send(DRQ_PALETTE_END, true);
    }
    renew_viewport_handle(p.mode == 10 ? 3 : 1);
}

void pal_claim_display_slot() {
    if (rdev_viewport_output()) {
        renew_viewport_handle(1);
    }
}

void pal_viewport_translate(unsigned char* request) {
    ViewportPalette& p = vp_palette();
    // The clamp keeps both loops inside the request's data and the two translation rows.
    const int count = std::clamp<int>(drq_word(request, 10), 0, static_cast<int>(kDeviceDataSize));
    unsigned char* bytes = request + kDeviceDataAt;
    if (p.mode != 10) {
        // Until pal_viewport_realise has filled the map it is all zeros, and each byte would
        // become 0.
        for (int i = 0; i < count; ++i) bytes[i] = p.map[bytes[i]];
        return;
    }
    // A failed setup leaves the row as it came, and the next row tries again.
    if (!set_up_translation()) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        // A byte of 7 at pixel 2 puts recorded[7] into bytes 6 to 8 of the colour row.
        std::memcpy(p.colour_row + 3 * i, p.recorded[bytes[i]], 3);
    }
    dith_map_row(p.colour_row, p.index_row, count);
    std::memcpy(bytes, p.index_row, static_cast<std::size_t>(count));
}

void pal_viewport_release() {
    ViewportPalette& p = vp_palette();
    p.cleared = true;
    if (p.translation_ready || p.index_row != nullptr || p.colour_row != nullptr) {
        dith_free();
    }
    p.translation_ready = false;
    rnd_free_ptr(reinterpret_cast<void**>(&p.index_row));
    rnd_free_ptr(reinterpret_cast<void**>(&p.colour_row));
}

// Each held handle goes back with sub-function 0, and one closing request with sub-function 3
// follows only if there was any. With slots 0 and 3 held that makes three requests and a result of
// 1; a second call sends nothing and returns 0.
int pal_release_slots() {
    bool any = false;
    for (std::int32_t& slot : vp_palette().slots) {
        if (slot != -1) {
            pal_send_handle(0, slot);
            slot = -1;
            any = true;
        }
    }
    if (any) {
        pal_send_handle(3, 0);
    }
    return any ? 1 : 0;
}
