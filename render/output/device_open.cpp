// The output-device layer: the request block, the three device slots, selecting a side,
// opening a device and describing it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/endian.h"
#include "render/frame/rnd.h"
#include "render/output/device_layer.h"

namespace {
// Keeps the single DeviceLayer and talks to the drivers through one shared request block: the
// opcode goes in word 0, the arguments follow it, and the reply comes back in the same bytes. A
// side is selected first, then rdev_open stores its driver entry, sends DRQ_OPEN and turns the
// reply into a DeviceInfo and a scan-line buffer. rdev_query_display asks the host about its own
// display and fills host_info and the viewport, which stand in for the display slot while output
// goes to the host viewport. The request block must be attached before anything is sent.
constexpr std::size_t kNameAt = 18;
constexpr std::size_t kNameLimit = 69;

// Combines the pixel grid with the pixel shape: 640 x 480 with aspect 1:1 gives 1.333. A zero
// height or aspect_y, as in a reply left blank, gives 0.0 instead of a division by zero.
double image_aspect(const DeviceInfo& info) {
    if (info.height == 0 || info.aspect_y == 0) {
        return 0.0;
    }
    return (static_cast<double>(info.width) / info.height) *
           (static_cast<double>(info.aspect_x) / info.aspect_y);
}

// The block comes from rnd_alloc, and placement new sets the member defaults, so it must go back
// through rnd_free_ptr and never through delete.
DeviceInfo* new_info() {
    return new (rnd_alloc(sizeof(DeviceInfo))) DeviceInfo{};
}

// Flags, size, aspect and colour fields of a DRQ_OPEN or DRQ_SIZE reply.
void fill_from_reply(DeviceInfo& info, const unsigned char* request) {
    // drq_word sign-extends, so bit fields are cast to 16 bits unsigned to keep bit 15 from
    // spreading upwards.
    info.flags = static_cast<std::uint16_t>(drq_word(request, 2));
    info.width = drq_word(request, 4);
    info.height = drq_word(request, 6);
    info.aspect_x = static_cast<std::uint16_t>(drq_word(request, 8));
    info.aspect_y = static_cast<std::uint16_t>(drq_word(request, 10));
    info.palette_size = drq_word(request, 12);
    info.max_value = drq_word(request, 14);
    info.third_colour = drq_word(request, 16);
    info.image_aspect = image_aspect(info);
}

// The device name from +18 (flag 0x10), at most 69 characters; `terminated` adds CR LF 0x1A.
void take_name(DeviceInfo& info, const unsigned char* request, bool terminated) {
    // Clearing the whole field first ends the copied name with a zero and leaves an empty name
    // when the device reports none.
    std::memset(info.name, 0, sizeof info.name);
    if ((info.flags & kDeviceNamed) == 0) {
        return;
    }
    std::size_t length = 0;
    while (length < kNameLimit && request[kNameAt + length] != 0) {
        ++length;
    }
    std::memcpy(info.name, request + kNameAt, length);
    if (terminated) {
        info.name[length] = '\r';
        info.name[length + 1] = '\n';
        info.name[length + 2] = 0x1A;
    }
}

// Bytes of one line, for example 1920 for 640 pixels at 24 bits. A negative width counts as 0, and
// an unknown depth gives 0, which tells rdev_open to allocate no buffer.
std::size_t line_bytes(const DeviceInfo& info) {
    const int width = info.width > 0 ? info.width : 0;
    switch (info.flags & kDepthMask) {
        case kDepth1:
            return static_cast<std::size_t>(width / 8);
        case kDepth8:
            return static_cast<std::size_t>(width);
        case kDepth24:
            return 3u * static_cast<std::size_t>(width);
        case kDepth32:
            return 4u * static_cast<std::size_t>(width);
        default:
            return 0;
    }
}

// Both bits must be set, 0x20 or 0x40 alone is not enough; this gates each query of the host
// display.
bool both_capability_bits() {
    return (rst_state().capability & 0x60) == 0x60;
}
}  // namespace

// Reads little-endian and signed, so 0xFFFF comes back as -1; callers that want bits or large
// values cast the result to unsigned.
std::int16_t drq_word(const unsigned char* request, std::size_t at) {
    return static_cast<std::int16_t>(platform::load_le16(request + at));
}
// Only the low 16 bits are stored, so -1 goes out as 0xFFFF.
void drq_set_word(unsigned char* request, std::size_t at, int value) {
    platform::store_le16(request + at, static_cast<std::uint16_t>(value));
}
std::int32_t drq_long(const unsigned char* request, std::size_t at) {
    return static_cast<std::int32_t>(platform::load_le32(request + at));
}
void drq_set_long(unsigned char* request, std::size_t at, std::int32_t value) {
    platform::store_le32(request + at, static_cast<std::uint32_t>(value));
}

DeviceLayer& rdev_layer() {
    // Built on first use, so static initialisers elsewhere can call this without depending on the
    // order of initialisation.
    static DeviceLayer layer;
    return layer;
}
DeviceSlot& rdev_slot(DeviceSide side) {
    // The numeric value of the side is the array index, so DeviceSide must stay within the three
    // slots.
    return rdev_layer().slots[static_cast<int>(side)];
}

int rdev_pixel_bytes(std::uint16_t flags) {
    switch (flags & kDepthMask) {
        case kDepth8:
            return 1;
        case kDepth24:
            return 3;
        case kDepth32:
            return 4;
        // One bit per pixel lands here too, since its pixels are smaller than a byte; callers must
        // handle 0 before dividing by the result.
        default:
            return 0;
    }
}

// The request block comes with the library's load and goes with its unload, and so do
// libtiff's handlers.
void rdev_attach_request(unsigned char* request) {
    // Only the pointer is kept and this layer does not free the block. rdev_shutdown sends no
    // release without it, so shutting down has to come before detaching with null.
    rdev_layer().request = request;
    if (request != nullptr) {
        tiff_handlers_install();
    } else {
        tiff_handlers_remove();
    }
}
unsigned char* rdev_request() {
    return rdev_layer().request;
}

// The flags have no effect until the next DRQ_OPEN, where they become bits 1 and 2 of the request;
// flag_b also changes the DRQ_SIZE request.
void rdev_set_config_flags(bool flag_a, bool flag_b) {
    rdev_layer().flag_a = flag_a;
    rdev_layer().flag_b = flag_b;
}
// Set this before rdev_open, which uses it for the open flags and for the choice of the option
// bit.
void rdev_set_host_path(bool on) {
    rdev_layer().host_path = on;
}
bool rdev_host_path() {
    return rdev_layer().host_path;
}
void rdev_force_capability(std::int32_t bits) {
    // Bits are only added here, but rdev_query_display replaces the whole value with the host's
    // reply, so forced bits last until the next query that goes through.
    rst_state().capability |= bits;
}
void rdev_on_unconfigured(void (*forget)()) {
    // rdev_open calls this when a driver reports failure, just before the fatal message; null
    // means nobody is told.
    rdev_layer().forget_configuration = forget;
}

void rdev_select_display() {
    DeviceLayer& layer = rdev_layer();
    layer.current = DeviceSide::display;
    layer.hardcopy_flag = false;
    layer.file_flag = false;
}
void rdev_select_hardcopy() {
    DeviceLayer& layer = rdev_layer();
    layer.current = DeviceSide::hardcopy;
    layer.hardcopy_flag = true;
    layer.file_flag = false;
}
void rdev_select_file() {
    DeviceLayer& layer = rdev_layer();
    layer.current = DeviceSide::file;
    // File output counts as hard copy as well, so rdev_open asks for and expects a hard-copy
    // driver on both sides.
    layer.hardcopy_flag = true;
    layer.file_flag = true;
}
DeviceSide rdev_current_side() {
    return rdev_layer().current;
}
DeviceEntry rdev_slot_entry(DeviceSide side) {
    return rdev_slot(side).entry;
}
void rdev_set_slot_entry(DeviceSide side, DeviceEntry entry) {
    rdev_slot(side).entry = entry;
}
const DeviceInfo* rdev_slot_info(DeviceSide side) {
    return rdev_slot(side).info;
}
const DeviceInfo* rdev_host_display_info() {
    return rdev_layer().host_info;
}
// Needs both the host path and the display side: selecting hard copy or file turns viewport
// handling off while host_path stays set.
bool rdev_viewport_output() {
    const DeviceLayer& layer = rdev_layer();
    return layer.host_path && layer.current == DeviceSide::display;
}
bool rdev_host_display_gated() {
    return rdev_viewport_output();
}
// The host's description wins during viewport output once a query has made one, otherwise the
// slot's own is used. The result is null before the side is opened and stays owned by the layer,
// which frees it at shutdown.
const DeviceInfo* rdev_current_info() {
    const DeviceLayer& layer = rdev_layer();
    if (rdev_viewport_output() && layer.host_info != nullptr) {
        return layer.host_info;
    }
    return rdev_slot(layer.current).info;
}
bool rdev_option_flag() {
    return rdev_layer().option;
}

// Arguments must be in the block before the call, because this writes only the opcode and the
// reply overwrites them. `host` goes to the host driver whatever side is current. With no entry
// nothing is sent, and the block still holds the caller's arguments.
void rdev_send(int opcode, bool host) {
    DeviceLayer& layer = rdev_layer();
    drq_set_word(layer.request, 0, opcode);
    const DeviceEntry entry = host ? hostdrv_request : rdev_slot(layer.current).entry;
    if (entry != nullptr) {
        entry(layer.request);
    }
}

// The entry and the opened mark are left alone; rdev_shutdown resets those itself after the
// drivers are released.
void rdev_free_slot(DeviceSide side) {
    DeviceSlot& slot = rdev_slot(side);
    rnd_free_ptr(reinterpret_cast<void**>(&slot.info));
    rnd_free_ptr(reinterpret_cast<void**>(&slot.lines));
    // The capacity must fall with the buffer, since rdev_open compares it with the line size and
    // rdev_read_rows limits its reads by it.
    slot.line_capacity = 0;
}
void rdev_free_host_info() {
    rnd_free_ptr(reinterpret_cast<void**>(&rdev_layer().host_info));
}

// Opens the side selected beforehand. It returns 1 on success, and 0 when a hard-copy or file
// driver turns out to be a display driver or when the line buffer can't be had; the other failures
// end in rnd_fatal.
int rdev_open(DeviceEntry entry) {
    DeviceLayer& layer = rdev_layer();
    const DeviceSide side = layer.current;
    DeviceSlot& slot = rdev_slot(side);
    // Stored before sending, because rdev_send looks the driver up in the current slot.
    slot.entry = entry;
    unsigned char* request = layer.request;
    int flags = 0;
    if (layer.hardcopy_flag) {
        flags = kDeviceHardCopy;
    } else {
        // With host_path and flag_b set and flag_a clear this gives 1 | 2 = 3.
        flags = (layer.flag_a || layer.host_path ? 1 : 0) | (layer.flag_b ? 2 : 0);
    }
    drq_set_word(request, 2, flags);
    // An empty name is put in first, so that text left by an earlier request isn't taken for this
    // device's name.
    request[kNameAt] = 0;
    rdev_send(DRQ_OPEN);
    slot.opened = true;
    // The driver answers in the same word that carried the open flags.
    const auto reply = static_cast<std::uint16_t>(drq_word(request, 2));
    const char* kind = rnd_message(74, layer.hardcopy_flag ? 2 : 3);
    char text[300];
    if ((reply & kDeviceFailed) != 0) {
        std::snprintf(text, sizeof text, rnd_message(74, 1), kind);
        if (layer.forget_configuration != nullptr) {
            // Has to run ahead of rnd_fatal, which must not return: the code further down treats
            // the device as opened.
            layer.forget_configuration();
        }
        rnd_fatal(text);
    }
    // The driver's hard-copy bit must agree with the selected side. A mismatch is fatal for the
    // display, while hard copy and file fall back to the null device.
    if (((reply & kDeviceHardCopy) != 0) != layer.hardcopy_flag) {
        std::snprintf(text, sizeof text, rnd_message(74, 4),
                      rnd_message(74, layer.hardcopy_flag ? 5 : 6));
        if (!layer.hardcopy_flag) {
            rnd_fatal(text);
        }
        rnd_print(text);
        rnd_print(rnd_message(74, 16));
        rdev_free_slot(side);
        // The side keeps a working entry, so later requests to it are answered by the null device.
        slot.entry = nulldev_request;
        return 0;
    }
    // An existing DeviceInfo is refilled in place, so pointers from rdev_slot_info stay valid when
    // the side is opened again.
    if (slot.info == nullptr) {
        slot.info = new_info();
    }
    fill_from_reply(*slot.info, request);
    take_name(*slot.info, request, true);
    const std::size_t bytes = line_bytes(*slot.info);
    slot.line_bytes = bytes;
    if (slot.lines != nullptr && slot.line_capacity < bytes) {
        rnd_free_ptr(reinterpret_cast<void**>(&slot.lines));  // a wider device than before
    }
    if (bytes > 0 && slot.lines == nullptr) {
        // The buffer holds at least one line of the device, so a row read back fits it.
        const std::size_t capacity = std::max(bytes, kScanLineBufferSize);
        slot.lines = static_cast<unsigned char*>(rdev_alloc_quiet(capacity));
        // The quiet allocation returns null instead of unwinding, so the failure can be reported
        // here and passed back as 0.
        if (slot.lines == nullptr) {
            rnd_alert(rnd_message(74, 7));
            return 0;
        }
        slot.line_capacity = capacity;
    }
    drq_set_long(request, 2, 0);
    rdev_send(DRQ_INFO);
    slot.info->capability = static_cast<std::uint32_t>(drq_long(request, 14));
    if (side == DeviceSide::display) {
        // The option is bit 2 of the capability on the host path and bit 1 otherwise;
        // rdev_shutdown_side tests the same pair.
        const std::uint32_t bit = layer.host_path ? 2u : 1u;
        layer.option = (slot.info->capability & bit) != 0;
    } else {
        layer.option = false;
    }
    // Only the first open queries the host by itself; once host_info exists, refreshing it takes a
    // direct call to rdev_query_display.
    if (both_capability_bits() && layer.host_info == nullptr) {
        rdev_query_display();
    }
    return 1;
}

// Does nothing unless both capability bits are set and a request block is attached, so callers
// need not check. It can be repeated, and host_info is then updated in place.
void rdev_query_display() {
    if (!both_capability_bits()) {
        return;
    }
    DeviceLayer& layer = rdev_layer();
    unsigned char* request = layer.request;
    if (request == nullptr) {
        return;
    }
    // These fields are cleared so that any the host doesn't fill read as 0 and not as remains of
    // an earlier request.
    for (std::size_t at : {4u, 6u, 20u, 58u, 60u, 62u}) {
        drq_set_word(request, at, 0);
    }
    drq_set_long(request, 14, 0);
    drq_set_long(request, 78, 0);
    rdev_send(DRQ_QUERY_DISPLAY, true);
    if (layer.host_info == nullptr) {
        layer.host_info = new_info();
    }
    DeviceInfo& info = *layer.host_info;
    const auto colour = static_cast<std::uint32_t>(drq_long(request, 14));
    std::uint16_t flags = 0;
    // The three depth tests overwrite one another, so the highest bit wins, and the tests after
    // them add bits. A colour word of 0x1A8 gives 0xB00, then 0x4000 and 0x80, in all 0x4B80; a
    // word of 0x04 gives 0xA00 | 0x1000 = 0x1A00.
    if ((colour & 0x04) != 0) flags = 0xA00;
    if ((colour & 0x08) != 0) flags = 0xB00;
    if ((colour & 0x10) != 0) flags = 0xC00;
    if ((colour & 0x100) != 0) flags |= 0x4000;
    if ((colour & 0xA0) == 0xA0) flags |= 0x80;
    if ((colour & 0xE0) == 0) flags |= 0x1000;
    info.flags = flags;
    // Replaces the capability outright: a reply without both 0x60 bits makes later queries return
    // early.
    rst_state().capability = drq_word(request, 20);
    HostViewport& viewport = layer.viewport;
    viewport.screen_width = drq_word(request, 4);
    viewport.screen_height = drq_word(request, 6);
    viewport.area_width = drq_word(request, 38);
    viewport.area_height = drq_word(request, 40);
    viewport.number = drq_word(request, 58);
    viewport.width = drq_word(request, 60);
    viewport.height = drq_word(request, 62);
    viewport.origin_x = drq_word(request, 64);
    viewport.origin_y = drq_word(request, 66);
    viewport.top_offset = drq_word(request, 68);
    info.width = static_cast<std::int16_t>(viewport.width);
    info.height = static_cast<std::int16_t>(viewport.height);
    info.aspect_x = static_cast<std::uint16_t>(drq_word(request, 54));
    info.aspect_y = static_cast<std::uint16_t>(drq_word(request, 56));
    info.palette_size = drq_word(request, 30);
    info.max_value = drq_word(request, 32);
    info.third_colour = drq_word(request, 34);
    info.capability = static_cast<std::uint32_t>(drq_long(request, 78));
    // Outside viewport output the earlier image_aspect is kept.
    if (rdev_viewport_output()) {
        info.image_aspect = image_aspect(info);
    }
}

// Refreshes the current description from a reply laid out like that of DRQ_OPEN. The capability
// and the scan-line buffer stay as rdev_open left them, and the name is stored without its CR LF
// 0x1A ending. Without a description to fill, the reply is dropped.
void rdev_query_size() {
    DeviceLayer& layer = rdev_layer();
    DeviceSlot& slot = rdev_slot(layer.current);
    drq_set_word(layer.request, 2, layer.flag_b ? 0x42 : 0x40);
    rdev_send(DRQ_SIZE);
    DeviceInfo* info =
        rdev_viewport_output() && layer.host_info != nullptr ? layer.host_info : slot.info;
    if (info == nullptr) {
        return;
    }
    fill_from_reply(*info, layer.request);
    take_name(*info, layer.request, false);
}

void* rdev_alloc_quiet(std::size_t size) {
    // The flag covers just this one allocation and is false afterwards, whatever it was before.
    rnd_flags().quiet_alloc = true;
    void* block = rnd_alloc(size);
    rnd_flags().quiet_alloc = false;
    return block;
}
