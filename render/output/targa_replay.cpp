// The Targa replay reader: true-colour, grey and colour-mapped files, plain or run-length,
// bottom-up or top-down, converted to the device's pixel form; true colour on a palette device
// goes through the palette strategies.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "render/frame/rnd.h"
#include "render/output/device_layer.h"
#include "render/output/replay_rows.h"
#include "render/output/targa_reader.h"

namespace {
// Replays a Targa file into a window of the host's viewport. replay_tga reads and checks the
// header, places the image, loads or skips the colour map, and only then starts a TargaRows,
// because the pixels begin where the map ends. True colour on a one-byte device is handed to
// replay_true_colour, which works through the ReplayImage interface; the rest goes through
// show_direct, which reads each file row once. Conversions happen in place in the one row buffer
// of TargaRows.
constexpr int kTgaMessages = 77;
constexpr int kMapBufferSize = kTgaMapEntries * 4;

// Ends the host image before the alert and returns 0, so that callers can pass the failure
// straight on.
int tga_fail(int number) {
    rdev_end_image(false);
    rnd_alert(rnd_message(kTgaMessages, number));
    return 0;
}

// The pixel rows of an open Targa file, in file order, converted for the device.
class TargaRows : public ReplayImage {
  public:
    // The file is borrowed: replay_tga owns it and declares it before the rows, so it outlives
    // them.
    TargaRows(std::FILE* file, const TgaHeader& header, const ReplayPlacement& placement)
        : file_(file), header_(header), file_bytes_(tga_pixel_bytes(header)) {
        placement_ = placement;
    }
    ~TargaRows() override { tga_rle_free(rle_); }

    // Remembers where the pixels start; false when the run-length reader has no buffer.
    bool start(int dither_bytes) {
        dither_bytes_ = dither_bytes;
        // Must be taken after the colour map has been read or skipped and before the first pixel
        // is read, since rewind comes back to this position.
        pixels_at_ = std::ftell(file_);
        // Four bytes a pixel whatever the file stores, because rows are widened in place; a
        // one-byte index may become a four-byte pixel.
        row_.assign(static_cast<std::size_t>(header_.width) * 4, 0);
        return !tga_run_length(header_) || tga_rle_init(rle_, file_);
    }

    int width() const override { return header_.width; }
    int rows() const override { return header_.height; }
    bool four_bytes() const override { return dither_bytes_ == 4; }

    // The next file row as it is stored; false at the file's end.
    unsigned char* read_stored() {
        // fread counts whole pixels here, so a row cut off partway fails the comparison with the
        // width.
        const bool read = tga_run_length(header_)
                              ? tga_rle_read(rle_, row_.data(), header_.width, file_bytes_)
                              : std::fread(row_.data(), static_cast<std::size_t>(file_bytes_),
                                           static_cast<std::size_t>(header_.width),
                                           file_) == static_cast<std::size_t>(header_.width);
        return read ? row_.data() : nullptr;
    }

    const unsigned char* read_row(bool) override {
        unsigned char* row = read_stored();
        if (row == nullptr) {
            tga_fail(15);
            return nullptr;
        }
        // Overwrites the stored row, so the returned pointer holds only until the next read.
        pix_convert_row(row, header_.width, file_bytes_, dither_bytes_);
        return row;
    }

    // Maps file row n to a device row, or to -1 outside the shown part. With source_y 10, window_y
    // 100 and window_height 50, row 12 gives k = 2: device row 102 for a bottom-up file, and 147
    // for a top-down one, which fills the window from its top edge.
    int device_row(int n) const override {
        const ReplayPlacement& p = placement_;
        const int k = n - p.source_y;
        if (k < 0 || k >= p.source_height || k >= p.window_height) {
            return -1;
        }
        return (header_.descriptor & 0x20) != 0 ? p.window_y + p.window_height - k - 1
                                                : p.window_y + k;
    }

    bool rewind() override {
        if (std::fseek(file_, pixels_at_, SEEK_SET) != 0) {
            tga_fail(14);
            return false;
        }
        // Seeking is not enough for packets: the reader still holds bytes read ahead and perhaps
        // half a packet from the old position, so it is freed and started afresh.
        if (tga_run_length(header_)) {
            tga_rle_free(rle_);
            if (!tga_rle_init(rle_, file_)) {
                tga_fail(14);
                return false;
            }
        }
        return true;
    }

  private:
    std::FILE* file_;
    TgaHeader header_;
    int file_bytes_;
    int dither_bytes_ = 3;
    long pixels_at_ = 0;
    TgaRleReader rle_;
    std::vector<unsigned char> row_;
};

bool prepared_palette_device() {
    return rdev_viewport_output() || rdev_slot_entry(rdev_current_side()) == mdidev_request;
}

// Loads the map's entries (converted to blue, green, red, 0) as the device palette.
void load_map_palette(const TgaHeader& header, const unsigned char* map) {
    const int m = rdev_current_info()->max_value;
    rdev_palette_begin();
    for (int i = header.map_first; i < header.map_first + header.map_length; ++i) {
        const unsigned char* entry = map + 4 * i;
        // Scales 0..255 to the device's range, rounding down: with a maximum of 63, 255 gives 63
        // and 128 gives 31. Entries are blue first, so red is entry[2].
        rdev_palette_set(i, entry[2] * m / 255, entry[1] * m / 255, entry[0] * m / 255);
    }
    rdev_palette_end();
}

// Shows every row without a palette strategy: expanded through the converted colour map, or
// converted from `stored_bytes` to the device's bytes (the row buffer holds 4 bytes a pixel).
int show_direct(TargaRows& rows, int device_bytes, const unsigned char* map, int stored_bytes) {
    const ReplayPlacement& p = rows.placement();
    // Limits the width to the pixels the row has right of source_x: for a 100-pixel row, source_x
    // 80 and a wish for 40, 20 are shown. The inner max keeps the upper bound from falling below
    // 0, which std::clamp does not allow.
    const int shown = std::clamp(std::min(p.window_width, p.source_width), 0,
                                 std::max(0, rows.width() - p.source_x));
    for (int n = 0; n < rows.rows(); ++n) {
        // Rows outside the window are read too, since the next row can only be found by reading
        // past this one.
        unsigned char* row = rows.read_stored();
        if (row == nullptr) {
            return tga_fail(15);
        }
        if (map != nullptr) {
            pix_expand_indices(row, map, rows.width(), device_bytes);
        } else {
            pix_convert_row(row, rows.width(), stored_bytes, device_bytes);
        }
        const int device_row = rows.device_row(n);
        if (device_row >= 0) {
            replay_send_row(p.window_x, device_row,
                            row + static_cast<std::ptrdiff_t>(p.source_x) * device_bytes, shown,
                            device_bytes, true);
        }
    }
    return 1;
}
}  // namespace

int replay_tga(const char* name, int window_x, int window_y, int window_width, int window_height) {
    ReplayFile file(std::fopen(replay_path(name, ".tga").c_str(), "rb"));
    TgaHeader header;
    if (file == nullptr || !tga_read_header(file.get(), header)) {
        return tga_fail(1);
    }
    ReplayRequest& request = replay_request();
    // Answered from the header alone, before the kind is checked and without drawing anything.
    if (request.size_query) {
        request.queried_width = header.width;
        request.queried_height = header.height;
        return 1;
    }
    if (!tga_kind_ok(header)) {
        return tga_fail(3);
    }
    // -1 stands for a position not given; the origin stored in the file is used instead.
    if (window_x == -1) window_x = header.x_origin;
    if (window_y == -1) window_y = header.y_origin;
    const ReplayPlacement placement =
        replay_place(header.width, header.height, window_x, window_y, window_width, window_height);
    const int device_bytes = replay_pixel_bytes(rdev_current_info());
    const int file_bytes = tga_pixel_bytes(header);
    const bool mapped = header.image_type == 1 || header.image_type == 9;
    std::vector<unsigned char> map;
    bool has_map = false;
    if (header.map_type == 1 && header.map_length > 0) {
        const int entry_bytes = (header.map_entry_bits + 7) / 8;
        const std::size_t bytes = static_cast<std::size_t>(header.map_length) * entry_bytes;
        if (mapped) {
            // Covers all 256 possible indices, so a pixel that points outside the file's map finds
            // a zeroed entry instead of running off the buffer.
            map.assign(kMapBufferSize, 0);
            // Entries land at their own index, still in the file's entry size: a map that starts
            // at 16 with 24-bit entries is read to offset 48.
            if (std::fread(&map[static_cast<std::size_t>(header.map_first) * entry_bytes], 1, bytes,
                           file.get()) != bytes) {
                return tga_fail(4);
            }
            // The whole table is converted at once. A one-byte device gets 4-byte entries because
            // load_map_palette steps through the map by 4; other devices get entries in their own
            // pixel size, ready for pix_expand_indices.
            pix_convert_row(map.data(), kTgaMapEntries, entry_bytes,
                            device_bytes == 1 ? 4 : device_bytes);
            // True-colour and grey files may carry a map as well; it is not used, but has to be
            // passed over to reach the pixels.
            has_map = true;
        } else if (std::fseek(file.get(), static_cast<long>(bytes), SEEK_CUR) != 0) {
            return tga_fail(4);
        }
    }
    // A colour-mapped image without entries is shown as grey.
    const bool dither = !mapped && file_bytes > 1 && device_bytes == 1;
    TargaRows rows(file.get(), header, placement);
    // For dithering, four-byte pixels stay as they are and two- or three-byte ones become three;
    // otherwise rows take the device's own size.
    if (!rows.start(dither ? (file_bytes == 4 ? 4 : 3) : device_bytes)) {
        return tga_fail(10);
    }
    replay_begin_rows();
    if (dither) {
        const ReplayPaletteMessages messages{kTgaMessages, 7, 9, 13};
        return replay_true_colour(rows, prepared_palette_device(), messages) ? 1 : 0;
    }
    // With the file's map loaded as the device palette, the stored indices are already device
    // pixels, so they go out as one byte each with no map to expand through.
    if (has_map && device_bytes == 1) {
        load_map_palette(header, map.data());
        return show_direct(rows, 1, nullptr, 1);
    }
    return show_direct(rows, device_bytes, has_map && device_bytes > 1 ? map.data() : nullptr,
                       file_bytes);
}
