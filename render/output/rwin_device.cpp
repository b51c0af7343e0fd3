// The render window device: renderings drawn into the render window's children, as a
// device-independent bitmap (bitmap mode) or as a metafile (metafile mode).
#include <algorithm>
#include <cstring>

#include "platform/draw/device_caps.h"
#include "platform/draw/device_context.h"
#include "render/data/render_records.h"
#include "render/frame/rnd.h"
#include "render/output/rout.h"
#include "render/output/rwin.h"
#include "render/output/rwin_device.h"
#include "render/output/rwin_frame.h"
#include "render/output/rwin_maths.h"
#include "render/output/rwin_settings.h"

namespace {

constexpr int kReplayCode = 104;
constexpr std::uint16_t kDeviceFlags = 0x50;

struct MdiDevice {
    RenderChild* target = nullptr;       // the child of the image in progress
    RenderChild* last_bitmap = nullptr;  // the last bitmap child drawn into
    bool bitmap_mode = false;
    bool failed = false;
    bool resolution_reported = false;
    int colour_bits = 8;
    int width = 0, height = 0;
};
MdiDevice& mdi() {
    static MdiDevice device;
    return device;
}

bool preference_on(int item) {
    PrefValue value;
    return pref_get(item, &value) == RTNORM && value.int16 != 0;
}

bool bitmap_renderer() {
    PrefValue value;
    if (pref_get(5, &value) != RTNORM) return false;
    return value.int16 == 30 || value.int16 == 40 || value.int16 == 50 || value.int16 == 60;
}

int bits_per_pixel() {
    return rwin_settings().colours == 307 ? 24 : 8;
}

std::uint8_t blank_byte() {
    return bits_per_pixel() == 24 ? 0xFF : 0x00;
}

std::size_t pixel_bytes(const RenderChild& child) {
    return static_cast<std::size_t>(child.bytes_per_row) * static_cast<std::size_t>(child.height);
}

// The viewport's size, asked of the host display privately.
void viewport_size(int& width, int& height) {
    unsigned char query[kDeviceRequestSize] = {};
    drq_set_word(query, 0, DRQ_QUERY_DISPLAY);
    drq_set_word(query, 2, 0x74);
    drq_set_word(query, 60, 1);
    drq_set_word(query, 62, 1);
    hostdrv_request(query);
    width = drq_word(query, 60);
    height = drq_word(query, 62);
}

int open_device(unsigned char* request, bool size_only) {
    MdiDevice& device = mdi();
    device.colour_bits = mdidev_probe_screen();
    device.bitmap_mode = bitmap_renderer() || preference_on(7) ||
                         rnd_dispatch_state().current_code == kReplayCode;
    int view_width = 1, view_height = 1;
    viewport_size(view_width, view_height);
    const RwinSettings& settings = rwin_settings();
    if (!device.bitmap_mode) {
        mdidev_metafile_size(view_width, view_height, device.width, device.height);
    } else if (settings.bitmap_choice == 3 && view_width > 1 && view_height > 1) {
        device.width = view_width;
        device.height = view_height;
    } else {
        device.width = settings.bitmap_width;
        device.height = settings.bitmap_height;
    }
    const int levels = 1 << device.colour_bits;
    const bool eight_bits = settings.colours != 307 || (size_only && !device.bitmap_mode);
    std::uint16_t depth = eight_bits ? kDepth8 : kDepth24;
    if (device.bitmap_mode) depth |= 0x800;
    drq_set_word(request, 2, drq_word(request, 2) | kDeviceFlags | depth);
    drq_set_word(request, 4, device.width);
    drq_set_word(request, 6, device.height);
    drq_set_word(request, 8, 1);
    drq_set_word(request, 10, 1);
    drq_set_word(request, 12, eight_bits ? 256 : 0);
    drq_set_word(request, 14, levels - 1);
    drq_set_word(request, 16, eight_bits ? levels : 0);
    return drq_put_device_name(request, "Windows MDI Rendering driver") + 1;
}

void fail(int string_id) {
    rwin_message_box(0, string_id, {});
    mdi().failed = true;
}

void begin_image() {
    MdiDevice& device = mdi();
    device.failed = false;
    rwin_frame().rendering = true;
    RenderChild* reused = device.last_bitmap;
    if (preference_on(8) && reused != nullptr && reused->bits_per_pixel == 24 &&
        rwin_settings().colours == 307) {
        device.target = reused;
        return;
    }
    device.target = rwin_new_child(device.bitmap_mode ? kRwinBitmapChild : kRwinMetafileChild,
                                   nullptr);
    if (device.target == nullptr) return fail(rwin_string_id::kNoResources);
    RenderChild& child = *device.target;
    child.width = device.width;
    child.height = device.height;
    if (!device.bitmap_mode) return;  // metafiles are not recorded yet: the child has none
    device.last_bitmap = device.target;
    child.bits_per_pixel = bits_per_pixel();
    child.bytes_per_row = rwin_bytes_per_row(child.width, child.bits_per_pixel);
    child.header = {};
    child.header.size = kRwinBitmapHeaderSize;
    child.header.width = child.width;
    child.header.height = child.height;
    child.header.planes = 1;
    child.header.bit_count = static_cast<std::uint16_t>(child.bits_per_pixel);
    child.pixels = static_cast<unsigned char*>(rnd_alloc_if_room(pixel_bytes(child)));
    if (child.pixels == nullptr) return fail(rwin_string_id::kNoMemory);
    std::memset(child.pixels, blank_byte(), pixel_bytes(child));
}

void end_image() {
    MdiDevice& device = mdi();
    RenderChild* child = device.target;
    if (child != nullptr && (!device.bitmap_mode || child->pixels == nullptr)) {
        if (!device.bitmap_mode) rwin_message_box(0, rwin_string_id::kNoMemory, {});
        rwin_destroy_child(child);
    }
    device.target = nullptr;
    rwin_frame().rendering = false;
}

// Where the request's row piece (+4 x, +6 y, +10 bytes) lies in the child's pixels; null
// when it would run past them.
unsigned char* row_piece(const RenderChild* child, const unsigned char* request) {
    if (child == nullptr || child->pixels == nullptr) return nullptr;
    const int x = drq_word(request, 4), y = drq_word(request, 6);
    const int count = std::clamp<int>(drq_word(request, 10), 0, kDeviceDataSize);
    if (x < 0 || y < 0) return nullptr;
    const std::size_t at = static_cast<std::size_t>(y) * child->bytes_per_row +
                           static_cast<std::size_t>(x) * child->bits_per_pixel / 8;
    if (at + static_cast<std::size_t>(count) > pixel_bytes(*child)) return nullptr;
    return child->pixels + at;
}

void write_line(const unsigned char* request) {
    if (!mdi().bitmap_mode) return;
    unsigned char* piece = row_piece(mdi().target, request);
    if (piece != nullptr) {
        std::memcpy(piece, request + kDeviceDataAt,
                    static_cast<std::size_t>(std::clamp<int>(drq_word(request, 10), 0,
                                                             kDeviceDataSize)));
    }
}

void read_line(unsigned char* request) {
    const unsigned char* piece = row_piece(mdi().last_bitmap, request);
    if (piece != nullptr) {
        std::memcpy(request + kDeviceDataAt, piece,
                    static_cast<std::size_t>(std::clamp<int>(drq_word(request, 10), 0,
                                                             kDeviceDataSize)));
    }
}

void palette_begin() {
    RenderChild* child = mdi().target;
    if (child == nullptr) return;
    child->palette = {};
    for (int i = 0; i < 256; ++i) child->colour_slots[i] = static_cast<std::uint16_t>(i);
}

void palette_set(const unsigned char* request) {
    RenderChild* child = mdi().target;
    const int index = drq_word(request, 2);
    if (child == nullptr || index < 0 || index > 255) return;
    const int shift = 8 - mdi().colour_bits;
    child->palette.entries[index] = {static_cast<std::uint8_t>(drq_word(request, 4) << shift),
                                     static_cast<std::uint8_t>(drq_word(request, 6) << shift),
                                     static_cast<std::uint8_t>(drq_word(request, 8) << shift), 0};
    child->palette.count = static_cast<std::uint16_t>(index + 1);
}

void palette_get(unsigned char* request) {
    const RenderChild* child = mdi().last_bitmap;
    if (child == nullptr) return;
    const int index = drq_word(request, 2);
    const int shift = 8 - mdi().colour_bits;
    if (index == -1) {
        for (const std::size_t at : {4u, 6u, 8u}) drq_set_word(request, at, 256);
        return;
    }
    if (index < 0) {
        drq_set_word(request, 2, 0);
        for (const std::size_t at : {4u, 6u, 8u}) drq_set_word(request, at, 255 >> shift);
        return;
    }
    const RwinPaletteEntry& entry = child->palette.entries[std::min(index, 255)];
    drq_set_word(request, 4, entry.red >> shift);
    drq_set_word(request, 6, entry.green >> shift);
    drq_set_word(request, 8, entry.blue >> shift);
}

void info(unsigned char* request) {
    std::memset(request + 2, 0, 50);
    drq_set_long(request, 6, 1);
}

}  // namespace

int mdidev_probe_screen() {
    auto screen = platform::get_dc(0);
    if (!screen.ok()) return 8;
    int bits = 8;
    const auto caps = platform::device_caps(screen.value(), platform::device_cap::kRasterCaps);
    if (caps.ok() && (caps.value() & platform::kRcPalette) != 0) {
        const auto resolution =
            platform::device_caps(screen.value(), platform::device_cap::kColorResolution);
        const int value = resolution.ok() ? resolution.value() : 0;
        if (value == 0 && !mdi().resolution_reported) {
            mdi().resolution_reported = true;
            rwin_message_box(0, rwin_string_id::kNoColourResolution, {});
        }
        if (value != 0) bits = value / 3;
    }
    (void)platform::release_dc(0, screen.value());
    return bits;
}

void mdidev_forget_child(const RenderChild* child) {
    if (mdi().target == child) mdi().target = nullptr;
    if (mdi().last_bitmap == child) mdi().last_bitmap = nullptr;
}

int mdidev_request(unsigned char* request) {
    const int opcode = drq_word(request, 0);
    if (opcode == DRQ_OPEN || opcode == DRQ_SIZE) return open_device(request, opcode == DRQ_SIZE);
    if (opcode == DRQ_INFO) {
        info(request);
        return 0;
    }
    if (opcode == DRQ_BEGIN_IMAGE) {
        begin_image();
        return 0;
    }
    if (mdi().failed && opcode != DRQ_END_IMAGE) return 0;
    switch (opcode) {
        case DRQ_END_IMAGE: end_image(); break;
        case DRQ_END_VIEWPORT:
            if (mdi().target != nullptr && mdi().target->pixels != nullptr) {
                std::memset(mdi().target->pixels, blank_byte(), pixel_bytes(*mdi().target));
            }
            break;
        case DRQ_PALETTE_BEGIN: palette_begin(); break;
        case DRQ_PALETTE_SET: palette_set(request); break;
        case DRQ_PALETTE_END:
            if (mdi().target != nullptr) mdi().target->palette.version = 0x300;
            break;
        case DRQ_WRITE_LINE: write_line(request); break;
        case DRQ_READ_LINE: read_line(request); break;
        case DRQ_PALETTE_GET: palette_get(request); break;
        default: break;
    }
    return 0;
}
