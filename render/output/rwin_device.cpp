// The render window device: each image drawn into a bitmap child of the render window (a
// device-independent bitmap in memory), or recorded polygon by polygon into a metafile child.
#include <algorithm>
#include <cstring>
#include <span>

#include "platform/cursors.h"
#include "platform/draw/device_caps.h"
#include "platform/draw/device_context.h"
#include "platform/mdi.h"
#include "platform/palette_messages.h"
#include "platform/window.h"
#include "platform/window_family.h"
#include "platform/window_paint.h"
#include "platform/window_state.h"
#include "render/data/pref_items.h"
#include "render/frame/rnd.h"
#include "render/output/rout.h"
#include "render/output/rwin.h"
#include "render/output/rwin_frame.h"
#include "render/output/rwin_maths.h"
#include "render/output/rwin_metafile.h"
#include "render/output/rwin_settings.h"

namespace {

// While the dispatcher runs this command, bitmap_mode() answers true whatever preference 7 says.
constexpr int kReplayCommand = 104;
// The same number as rwin_item::kColours24: the colours setting holds the id of a dialog item, not
// a bit count.
constexpr int kColours24 = 307;
constexpr std::uint16_t kDeviceFlags = 0x50;
// Ten words of x fill offsets 8 to 27, so y starts at 28; a larger count would read y values as x.
constexpr int kPolygonVertices = 10;  // x words from +8, y words from +28

// State kept between requests. An open or size request sets the mode, size and colour bits;
// begin_image picks the target; the drawing requests then work on that target until end_image
// clears it.
struct WindowDevice {
    bool bitmap_mode = false;
    int colour_bits = 8;          // a component's bits, from the screen
    bool warned_resolution = false;
    // Set by begin_image when there is no child or no pixel memory, and cleared by the next
    // begin_image.
    bool failed = false;          // the current image is ignored
    RenderChild* target = nullptr;
    // Outlives the image, unlike target: read_line and palette_get answer from it, and begin_image
    // may draw over it. mdidev_forget_child must clear it when the child goes.
    RenderChild* last_bitmap = nullptr;
    int width = 0, height = 0;
};

WindowDevice& device() {
    static WindowDevice state;
    return state;
}

// A failed query reads as 0, which probe_screen takes as a screen without a palette or without a
// known colour resolution.
int caps_or_zero(platform::DeviceContext dc, int item) {
    auto value = platform::device_caps(dc, item);
    return value ? *value : 0;
}

bool bitmap_mode() {
    return pref_short(7) != 0 || rnd_dispatch_state().current_code == kReplayCommand;
}

// A component's bits: 8, or a third of the colour resolution of a palette screen.
int probe_screen() {
    auto screen = platform::get_dc(0);
    // Without a screen context the answer is 8 bits, the same as for a screen without a palette.
    if (!screen) return 8;
    int bits = 8;
    const int caps = caps_or_zero(*screen, platform::device_cap::kRasterCaps);
    if ((caps & platform::kRcPalette) != 0) {
        const int resolution = caps_or_zero(*screen, platform::device_cap::kColorResolution);
        if (resolution == 0) {
            // The screen is probed at each open and size request, so the flag keeps the message
            // from coming up again each time.
            if (!device().warned_resolution) {
                rwin_message_box(0, rwin_string_id::kNoColourResolution, {});
                device().warned_resolution = true;
            }
        } else {
            // The resolution covers red, green and blue together: 18 bits give 6 for each
            // component.
            bits = resolution / 3;
        }
    }
    platform::release_dc(0, *screen);
    return bits;
}

// The viewport's size from the host display, through a request block of its own.
void viewport_size(int& width, int& height) {
    unsigned char query[kDeviceRequestSize] = {};
    drq_set_word(query, 0, DRQ_QUERY_DISPLAY);
    drq_set_word(query, 2, 0x74);
    // Both sizes start at 1, so a request that leaves these words alone yields 1 by 1, which
    // answer_open does not take as a usable bitmap size.
    drq_set_word(query, 60, 1);
    drq_set_word(query, 62, 1);
    hostdrv_request(query);
    width = drq_word(query, 60);
    height = drq_word(query, 62);
}

// Settles mode, size and colour depth for the images that follow and writes them into the request.
// It must run before begin_image, which reads the mode and size kept here.
void answer_open(unsigned char* request, bool size_only) {
    WindowDevice& d = device();
    d.colour_bits = probe_screen();
    d.bitmap_mode = bitmap_mode();
    int view_width = 1, view_height = 1;
    viewport_size(view_width, view_height);
    const RwinSettings& s = rwin_settings();
    if (d.bitmap_mode) {
        d.width = s.bitmap_width;
        d.height = s.bitmap_height;
        // The viewport's size replaces the configured one only if both sides exceed 1; otherwise
        // the configured width and height stand.
        if (s.bitmap_choice == 3 && view_width > 1 && view_height > 1) {
            d.width = view_width;
            d.height = view_height;
        }
    } else {
        mdidev_metafile_size(view_width, view_height, d.width, d.height);
    }
    const int levels = 1 << d.colour_bits;
    // A size request in metafile mode is answered as not deep even when 24-bit colour is chosen;
    // an open request in the same mode is answered as deep.
    const bool deep = s.colours == kColours24 && !(size_only && !d.bitmap_mode);
    // The four values are built alike: 0x200 is in each of them, 0x800 is added for bitmap mode
    // and 0x100 for deep colour.
    const int depth = deep ? (d.bitmap_mode ? 0xB00 : 0x300) : (d.bitmap_mode ? 0xA00 : 0x200);
    // The bits already in this word are kept and the device's are added to them.
    drq_set_word(request, 2, drq_word(request, 2) | kDeviceFlags | depth);
    drq_set_word(request, 4, d.width);
    drq_set_word(request, 6, d.height);
    drq_set_word(request, 8, 1);
    drq_set_word(request, 10, 1);
    drq_set_word(request, 12, deep ? 0 : 256);
    // The highest component value: 6 bits give 64 levels and 63 here. palette_set and palette_get
    // use the same scale.
    drq_set_word(request, 14, levels - 1);
    drq_set_word(request, 16, deep ? 0 : levels);
    rdev_put_device_name(request, "Windows MDI Rendering driver");
}

void set_wait_cursor(bool waiting) {
    auto cursor = platform::load_cursor(platform::ModuleHandle{}, waiting
                                                                      ? platform::system_cursor::kWait
                                                                      : platform::system_cursor::kArrow);
    if (cursor) platform::set_cursor(*cursor);
}

void fill_pixels(const RenderChild& child) {
    // For 24 bits, bytes of 0xFF make white pixels; for 8 bits, 0 makes each pixel palette index
    // 0.
    std::memset(child.pixels, child.bits_per_pixel == 24 ? 0xFF : 0,
                static_cast<std::size_t>(child.bytes_per_row) * child.height);
}

void close_child(RenderChild* child) {
    if (child != nullptr) {
        (void)platform::send_message(rwin_frame().client, platform::message::kMdiDestroy,
                                     child->windows.window, 0);
    }
}

// Chooses the child to draw into and prepares its pixels or its recording. On failure the window
// stays in its rendering state until end_image, so an end request has to follow in that case too.
void begin_image() {
    WindowDevice& d = device();
    RwinFrame& f = rwin_frame();
    d.failed = false;
    set_wait_cursor(true);
    f.rendering = true;
    rwin_redraw_status();
    if (platform::is_iconic(f.frame)) {
        (void)platform::show_window(f.frame, platform::show_command::kRestore);
    } else {
        (void)platform::bring_window_to_top(f.frame);
    }
    const bool deep = rwin_settings().colours == kColours24;
    RenderChild* child = nullptr;
    // Drawing over the last bitmap needs preference 8 and 24-bit colour both in that bitmap and in
    // the present setting; in other cases a child is asked for anew.
    if (d.bitmap_mode && pref_short(8) != 0 && d.last_bitmap != nullptr &&
        d.last_bitmap->bits_per_pixel == 24 && deep) {
        child = d.last_bitmap;
    } else {
        child = rwin_new_child(d.bitmap_mode ? kRwinBitmapChild : kRwinMetafileChild, nullptr);
    }
    d.target = child;
    if (child == nullptr) {
        rwin_message_box(0, rwin_string_id::kNoResources, {});
        d.failed = true;
        return;
    }
    if (!d.bitmap_mode) {
        // A metafile that cannot be made is reported at the end of the image.
        (void)rwin_metafile_begin(*child, d.width, d.height);
        return;
    }
    // A child that already has pixels keeps its picture, size and header, and the new image is
    // drawn on top.
    if (child->pixels != nullptr) return;
    child->width = d.width;
    child->height = d.height;
    child->bits_per_pixel = deep ? 24 : 8;
    child->bytes_per_row = rwin_bytes_per_row(d.width, child->bits_per_pixel);
    child->pixels = static_cast<unsigned char*>(
        rnd_alloc_if_room(static_cast<std::size_t>(child->bytes_per_row) * d.height));
    if (child->pixels == nullptr) {
        rwin_message_box(0, rwin_string_id::kNoMemory, {});
        // The child remains the target, so that end_image finds it without pixels and closes it.
        d.failed = true;
        return;
    }
    fill_pixels(*child);
    // The header is cleared first, so the fields not set here are 0. The colour counts are filled
    // in later, for instance by copy_bitmap.
    child->header = {};
    child->header.size = kRwinBitmapHeaderSize;
    child->header.width = d.width;
    child->header.height = d.height;
    child->header.planes = 1;
    child->header.bit_count = static_cast<std::uint16_t>(child->bits_per_pixel);
    d.last_bitmap = child;
}

// Shows a finished child or closes one that came to nothing, then undoes what begin_image set: the
// target, the rendering flag, the status text and the cursor. With no child only that second part
// runs.
void end_image() {
    WindowDevice& d = device();
    RenderChild* child = d.target;
    if (child != nullptr && d.bitmap_mode && child->pixels != nullptr) {
        // The layout comes before the repaint, so that the view is drawn at its new size.
        rwin_layout_bitmap(*child);
        platform::invalidate_rect(child->windows.view, nullptr, false);
    } else if (child != nullptr && !d.bitmap_mode && rwin_metafile_end(*child)) {
        platform::invalidate_rect(child->windows.window, nullptr, true);
    } else if (child != nullptr) {
        // In bitmap mode begin_image has already reported the lack of memory, so only a failed
        // metafile is reported here.
        if (!d.bitmap_mode) rwin_message_box(0, rwin_string_id::kNoMemory, {});
        // The pointer is dropped before the window is destroyed, so that no later read request can
        // reach the closed child.
        if (d.last_bitmap == child) d.last_bitmap = nullptr;
        close_child(child);
    }
    d.target = nullptr;
    (void)platform::send_message(rwin_frame().frame, platform::message::kQueryNewPalette, 0, 0);
    rwin_frame().rendering = false;
    rwin_redraw_status();
    set_wait_cursor(false);
}

void palette_begin() {
    RenderChild* child = device().target;
    if (child == nullptr) return;
    child->palette = RwinPalette{};
    // Each colour starts in the slot of its own number.
    for (int at = 0; at < 256; ++at) child->colour_slots[at] = static_cast<std::uint16_t>(at);
}

void palette_set(const unsigned char* request) {
    RenderChild* child = device().target;
    const int index = drq_word(request, 2);
    if (child == nullptr || index < 0 || index > 255) return;
    // Scales a component up to 8 bits: with 6-bit components the shift is 2 and 63 becomes 252;
    // with 8 bits nothing changes.
    const int shift = 8 - device().colour_bits;
    const auto component = [&](std::size_t at) {
        return static_cast<std::uint8_t>(drq_word(request, at) << shift);
    };
    child->palette.entries[index] = {component(4), component(6), component(8), 0};
    // The count follows the last index set, not the highest, so the entries have to arrive in
    // rising order for it to cover them all.
    child->palette.count = static_cast<std::uint16_t>(index + 1);
}

void palette_end() {
    RenderChild* child = device().target;
    if (child == nullptr) return;
    if (child->kind == kRwinMetafileChild) {
        rwin_metafile_palette(*child, rwin_settings().use_palette != 0);
        return;
    }
    // A bitmap child always has a palette object.
    child->palette.version = 0x300;
    // The object from an earlier palette is deleted before its handle is overwritten, or it would
    // leak.
    if (child->palette_object != platform::GdiObject{}) {
        platform::delete_object(child->palette_object);
    }
    child->palette_object = rwin_palette_object(child->palette);
}

// The byte range of row `y` (from the top) at pixel `x`, `bytes` long, inside the pixels; null
// when it would run past them.
unsigned char* row_bytes(const RenderChild& child, int x, int y, int bytes) {
    if (child.pixels == nullptr || x < 0 || y < 0 || y >= child.height || bytes < 0) return nullptr;
    // Rows are stored bottom up. With 480 rows of 640 bytes, y = 0 starts at 479 * 640 = 306560
    // and y = 479 at 0. At 24 bits per pixel, x counts 3 bytes each.
    const std::size_t at = static_cast<std::size_t>(child.height - 1 - y) * child.bytes_per_row +
                           static_cast<std::size_t>(x) * child.bits_per_pixel / 8;
    const std::size_t size = static_cast<std::size_t>(child.bytes_per_row) * child.height;
    if (at + static_cast<std::size_t>(bytes) > size) return nullptr;
    return child.pixels + at;
}

int line_length(const unsigned char* request) {
    // The length in the request is capped at the request's data area. A negative length passes
    // through here and is refused by row_bytes.
    return std::min<int>(drq_word(request, 10), static_cast<int>(kDeviceDataSize));
}

void write_line(const unsigned char* request) {
    const RenderChild* child = device().target;
    if (child == nullptr || !device().bitmap_mode) return;
    const int bytes = line_length(request);
    if (unsigned char* at = row_bytes(*child, drq_word(request, 4), drq_word(request, 6), bytes)) {
        std::memcpy(at, request + kDeviceDataAt, static_cast<std::size_t>(bytes));
    }
}

void read_line(unsigned char* request) {
    // Reads the last bitmap rather than the target, so it also works between images. If there is
    // no such bitmap or the range does not fit, the request's data stays as it came.
    const RenderChild* child = device().last_bitmap;
    if (child == nullptr) return;
    const int bytes = line_length(request);
    if (const unsigned char* at = row_bytes(*child, drq_word(request, 4), drq_word(request, 6), bytes)) {
        std::memcpy(request + kDeviceDataAt, at, static_cast<std::size_t>(bytes));
    }
}

void palette_get(unsigned char* request) {
    const RenderChild* child = device().last_bitmap;
    const int index = drq_word(request, 2);
    const int shift = 8 - device().colour_bits;
    // Index -1 asks for the size of the palette, not for an entry: 256 for each component.
    if (index == -1) {
        for (std::size_t at : {4u, 6u, 8u}) drq_set_word(request, at, 256);
        return;
    }
    if (index < 0 || index > 255 || child == nullptr) {
        if (index < 0) drq_set_word(request, 2, 0);
        // An index without an entry is answered with full white on the device's scale, such as 63
        // for 6-bit components.
        for (std::size_t at : {4u, 6u, 8u}) drq_set_word(request, at, 255 >> shift);
        return;
    }
    const RwinPaletteEntry& entry = child->palette.entries[index];
    // Undoes the shift of palette_set: a stored 252 goes back as 63.
    drq_set_word(request, 4, entry.red >> shift);
    drq_set_word(request, 6, entry.green >> shift);
    drq_set_word(request, 8, entry.blue >> shift);
}

void answer_info(unsigned char* request) {
    drq_set_long(request, 2, 0);
    drq_set_long(request, 6, 1);
    drq_set_long(request, 10, 0);
    drq_set_long(request, 14, 0);
    std::memset(request + 18, 0, 16);  // the two doubles, 0.0
    for (std::size_t at = 34; at <= 50; at += 2) drq_set_word(request, at, 0);
}

}  // namespace

void mdidev_polygon(const unsigned char* request, int colour) {
    RenderChild* child = device().target;
    // A bitmap child, or a metafile child whose recording could not start, has no recording
    // context, and the polygon is dropped.
    if (child == nullptr || child->record_dc == platform::DeviceContext{}) return;
    // Keeps the count within the local array and the request's two word tables.
    const int count = std::clamp<int>(drq_word(request, 6), 0, kPolygonVertices);
    platform::Point points[kPolygonVertices];
    for (int at = 0; at < count; ++at) {
        const std::size_t offset = 2 * static_cast<std::size_t>(at);
        points[at] = {drq_word(request, 8 + offset), drq_word(request, 28 + offset)};
    }
    // A colour of -1 means the request carries its own at offset 2, as for calls from
    // mdidev_request; other values override it.
    rwin_metafile_polygon(*child, colour == -1 ? drq_word(request, 2) : colour,
                          std::span<const platform::Point>(points, static_cast<std::size_t>(count)),
                          rwin_settings().use_palette != 0);
}

// Has to run before the child's memory is released. The child is only compared, never read, and
// later requests then find null and do nothing.
void mdidev_forget_child(const RenderChild* child) {
    if (device().target == child) device().target = nullptr;
    if (device().last_bitmap == child) device().last_bitmap = nullptr;
}

// The device's single entry: the first word selects the action, answers are written back into the
// same block, and the result is 0 throughout.
int mdidev_request(unsigned char* request) {
    const int opcode = drq_word(request, 0);
    if (opcode == DRQ_OPEN || opcode == DRQ_SIZE) {
        answer_open(request, opcode == DRQ_SIZE);
        return 0;
    }
    if (opcode == DRQ_INFO) {
        answer_info(request);
        return 0;
    }
    // Handled ahead of the test of the failed flag, because begin_image is what clears it.
    if (opcode == DRQ_BEGIN_IMAGE) {
        begin_image();
        return 0;
    }
    // Reads are answered even after a failed image, since they use the last bitmap and not the
    // target. They then fall through the switch without further effect.
    if (opcode == DRQ_READ_LINE) {
        read_line(request);
    } else if (opcode == DRQ_PALETTE_GET) {
        palette_get(request);
    }
    // The end request must pass even now, or the wait cursor and the rendering flag would stay on.
    if (device().failed && opcode != DRQ_END_IMAGE) return 0;
    switch (opcode) {
        case DRQ_END_IMAGE: end_image(); break;
        case DRQ_END_VIEWPORT:
            // Sets the pixels back to the background, dropping what was drawn so far; a metafile
            // target has no pixels and is left as it is.
            if (device().target != nullptr && device().target->pixels != nullptr) {
                fill_pixels(*device().target);
            }
            break;
        case DRQ_PALETTE_BEGIN: palette_begin(); break;
        case DRQ_PALETTE_SET: palette_set(request); break;
        case DRQ_PALETTE_END: palette_end(); break;
        case DRQ_POLYGON: mdidev_polygon(request, -1); break;
        case DRQ_WRITE_LINE: write_line(request); break;
        default: break;
    }
    return 0;
}
