// Scan lines in and out of the current device, in chunks that fit the request block, and the
// device palette.
#include <algorithm>
#include <cstring>
#include <new>

#include "render/frame/rnd.h"
#include "render/output/device_layer.h"

namespace {
// Pixels of one chunk of 1536 bytes by depth; lines of other depths never exceed one chunk.
int chunk_pixels(std::uint16_t flags) {
    const int bytes = rdev_pixel_bytes(flags);
    // Chunks are 1536, 512 or 384 pixels for 1, 3 or 4 bytes each. 1536 divides evenly by all
    // three, so a chunk border never splits a pixel, and the test for 0 avoids dividing by it.
    return bytes == 0 ? static_cast<int>(kDeviceDataSize)
                      : static_cast<int>(kDeviceDataSize) / bytes;
}

std::uint16_t current_flags() {
    const DeviceInfo* info = rdev_current_info();
    return info != nullptr ? info->flags : 0;
}
}  // namespace

// The buffer only borrows the pixel and palette pointers, so they must outlive it;
// rdev_rowbuf_free releases the small structure and nothing it points to.
RowBuffer* rdev_rowbuf_new(int count, unsigned char* pixels, const unsigned char* red,
                           const unsigned char* green, const unsigned char* blue) {
    return new (rnd_alloc(sizeof(RowBuffer))) RowBuffer{count, pixels, red, green, blue};
}

void rdev_rowbuf_free(RowBuffer* buffer) {
    rnd_free(buffer);
}

// A palette is sent as begin, one set per entry, then end. For viewport output nothing goes to the
// device here: the entries are recorded by rdev_palette_set and handed over together by
// rdev_palette_end.
void rdev_palette_begin() {
    if (!rdev_viewport_output()) {
        rdev_send(DRQ_PALETTE_BEGIN);
    }
}

void rdev_palette_set(int index, int red, int green, int blue) {
    if (rdev_viewport_output()) {
        pal_viewport_record(index, red, green, blue);
        return;
    }
    rdev_send_palette_entry(index, red, green, blue);
}

void rdev_send_palette_entry(int index, int red, int green, int blue) {
    unsigned char* request = rdev_request();
    drq_set_word(request, 2, index);
    drq_set_word(request, 4, red);
    drq_set_word(request, 6, green);
    drq_set_word(request, 8, blue);
    drq_set_word(request, 10, 1);
    rdev_send(DRQ_PALETTE_SET);
}

void rdev_palette_end() {
    if (rdev_viewport_output()) {
        pal_viewport_realise(rdev_request());
    } else {
        rdev_send(DRQ_PALETTE_END);
    }
}

// `x` and `y` are in pixels but `count` is in bytes. A 24-bit line of 640 pixels is 1920 bytes and
// goes out as 1536 bytes at x and 384 bytes at x + 512.
void rdev_write_row(int x, int y, int value, int count, const unsigned char* bytes,
                    bool translate) {
    DeviceLayer& layer = rdev_layer();
    unsigned char* request = layer.request;
    const bool viewport = rdev_viewport_output();
    // Viewport output goes to the host's screen, so the caller's coordinates are shifted by the
    // position found by the last display query.
    if (viewport) {
        x += layer.viewport.origin_x;
        y += layer.viewport.top_offset + layer.viewport.origin_y;
    }
    const int step = chunk_pixels(current_flags());
    int sent = 0;
    // The body runs at least once, so a count of 0 still sends one request carrying `value` and no
    // data; `bytes` isn't read then.
    do {
        const int chunk = std::min(count - sent, static_cast<int>(kDeviceDataSize));
        // The whole request is filled in again on each pass, because the driver may have written
        // its reply over the previous one.
        drq_set_word(request, 2, viewport ? 4 : 2);
        drq_set_word(request, 4, x);
        drq_set_word(request, 6, y);
        drq_set_word(request, 8, value);
        drq_set_word(request, 10, chunk);
        if (chunk > 0) {
            std::memcpy(request + kDeviceDataAt, bytes + sent, static_cast<std::size_t>(chunk));
        }
        if (translate && viewport) {
            // Works on the copy in the request block, so the caller's row stays as it was.
            pal_viewport_translate(request);
        }
        rdev_send(DRQ_WRITE_LINE);
        sent += chunk;
        x += step;
    } while (sent < count);
}

// Reads back from the host display into 4 bytes per pixel, so row->pixels needs room for 4 * count
// bytes. It returns 0 when reading isn't possible, and 1 otherwise, even if the host delivered
// fewer pixels than asked.
int rdev_read_rows(int y, RowBuffer* row, const DeviceInfo* info, bool quiet) {
    DeviceLayer& layer = rdev_layer();
    // Only the host path can be read, and not while hard copy or file is selected.
    if (!layer.host_path || layer.hardcopy_flag) {
        if (!quiet) {
            rnd_print(rnd_message(74, 17));
        }
        return 0;
    }
    const int pixel_bytes = info != nullptr ? rdev_pixel_bytes(info->flags) : 0;
    DeviceSlot& slot = rdev_slot(DeviceSide::display);
    // The display slot's line buffer gathers the chunks, so the display must have been opened with
    // a known depth.
    if (pixel_bytes == 0 || slot.lines == nullptr || row == nullptr || row->count <= 0) {
        return 0;
    }
    // A row longer than the buffer is read as far as it reaches.
    const int wanted = std::min(row->count * pixel_bytes, static_cast<int>(slot.line_capacity));
    unsigned char* request = layer.request;
    int x = layer.viewport.origin_x;
    int filled = 0;
    while (filled < wanted) {
        const int chunk = std::min(wanted - filled, static_cast<int>(kDeviceDataSize));
        drq_set_word(request, 2, 4);
        drq_set_word(request, 4, x);
        drq_set_word(request, 6, y + layer.viewport.top_offset + layer.viewport.origin_y);
        drq_set_word(request, 8, 0);
        drq_set_word(request, 10, chunk);
        rdev_send(DRQ_READ_LINE, true);
        // A reply of more bytes than asked is cut; a shorter one leaves the rest unread.
        const int got = std::clamp<int>(drq_word(request, 10), 0, chunk);
        std::memcpy(slot.lines + filled, request + kDeviceDataAt, static_cast<std::size_t>(got));
        filled += got;
        if (got < chunk) {
            // A short reply ends the reading, since the next chunk would leave a gap in the
            // buffer.
            break;
        }
        x += static_cast<int>(kDeviceDataSize) / pixel_bytes;
    }
    // Rounds down, so a pixel cut off at the end is dropped; pixels beyond this keep what the
    // caller had in them.
    const int pixels = filled / pixel_bytes;
    for (int i = 0; i < pixels; ++i) {
        const unsigned char* in = slot.lines + i * pixel_bytes;
        unsigned char* out = row->pixels + 4 * i;
        // One-byte pixels are indices, looked up in the row's own palette, which must therefore be
        // present for such a device.
        if (pixel_bytes == 1) {
            out[0] = row->red[in[0]];
            out[1] = row->green[in[0]];
            out[2] = row->blue[in[0]];
            out[3] = 0;
        } else if (pixel_bytes == 3) {
            std::memcpy(out, in, 3);
            out[3] = 0;
        } else {
            std::memcpy(out, in, 4);
        }
    }
    return 1;
}

// Each output array needs room for 256 entries. The number of entries filled is returned, and 0 if
// the host reports none.
int rdev_palette_read(int scale, int* red, int* green, int* blue) {
    unsigned char* request = rdev_request();
    // Index -1 asks for the number of entries, returned in word 4; the loop then fetches them one
    // by one.
    drq_set_word(request, 2, -1);
    drq_set_word(request, 10, 2);
    rdev_send(DRQ_PALETTE_GET, true);
    const int count = std::min<int>(drq_word(request, 4), 256);
    const DeviceInfo* info = rdev_current_info();
    // Without a usable maximum, 255 is assumed, which also keeps the divisor above zero.
    const int m = info != nullptr && info->max_value > 0 ? info->max_value : 255;
    for (int i = 0; i < count; ++i) {
        drq_set_word(request, 2, i);
        drq_set_word(request, 10, 2);
        rdev_send(DRQ_PALETTE_GET, true);
        // Rescales from 0..m to 0..scale, rounding down: 32 with m = 63 and scale = 255 gives 129.
        // Values above m are held at `scale`.
        red[i] = std::clamp(drq_word(request, 4) * scale / m, 0, scale);
        green[i] = std::clamp(drq_word(request, 6) * scale / m, 0, scale);
        blue[i] = std::clamp(drq_word(request, 8) * scale / m, 0, scale);
    }
    return std::max(count, 0);
}
