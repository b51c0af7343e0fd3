// GdiDriver's palette and screen-transfer requests: 77 (saved palettes), the renderer's 2001,
// 2005, 2008, 2009, 2014-2016 and 2057, and the window copies 135 and 136.
#include <algorithm>
#include <numeric>
#include <vector>

#include "drivers/common/gdi_drawing.h"
#include "drivers/common/gdi_driver.h"
#include "drivers/common/gdi_result.h"
#include "drivers/common/handle_tokens.h"
#include "drivers/common/orbel_fields.h"
#include "drivers/common/orbel_render_replies.h"
#include "drivers/common/orbel_requests.h"
#include "platform/draw/bitmaps.h"
#include "platform/draw/device_context.h"
#include "platform/draw/palettes.h"
#include "platform/window_state.h"

namespace drivers {

namespace {

// Serves the requests that move palettes and rows of pixels between the host's packets and the
// screen. screen_transfer picks the branch by packet code; it returns false for a code it does not
// handle and for a request that fails its checks, and answers go into the same packet. The palette
// requests work on the display state's host palette, through which 8-bit scan lines are also
// interpreted. Scan lines count from the bottom of the surface, and while the backing store is in
// use they are written to it as well as to the window, and read back from it alone.
constexpr std::uint32_t kPaletteSize = 256;

// A one-row DIB header of the screen's depth; 8-bit pixels index the selected palette.
platform::BitmapInfo scan_line_info(int depth, std::int32_t width, std::int32_t height) {
    // The same description serves a single row and, when the backing bitmap is read, the whole
    // surface, so width and height are those of the bitmap and not of the part that is wanted.
    platform::BitmapInfo info;
    info.width = width;
    info.height = height;
    info.bit_count = static_cast<std::uint16_t>(depth);
    if (depth == 8) {
        // Entry i holds i, so a pixel value of 17 means entry 17 of the logical palette selected
        // in the context. At 24 bits the pixels carry their own colour and no table is made.
        info.indices.resize(kPaletteSize);
        std::iota(info.indices.begin(), info.indices.end(), 0);
    }
    return info;
}

// Must be passed with the description that scan_line_info makes for the same depth: kPalColors is
// what makes the table count as palette indices instead of RGB colours.
platform::ColorUse scan_line_use(int depth) {
    return depth == 8 ? platform::ColorUse::kPalColors : platform::ColorUse::kRgbColors;
}

// Copies the 256 entries of `from` into the host palette.
void copy_palette(const OrbelDisplayState& state, platform::GdiObject from) {
    // When the entries can't be read the host palette keeps its contents. Changing entries does
    // not show them on the screen, so the callers realize the palette afterwards.
    const auto entries = platform::palette_entries(from, 0, kPaletteSize);
    if (entries.ok()) (void)platform::set_palette_entries(state.host_palette, 0, entries.value());
}

}  // namespace

bool GdiDriver::screen_transfer(OrbelDisplayState& state, OrbelPacket& packet) {
    switch (packet.code()) {
        case OREQ_PALETTE_SAVE:
            return palette_save(state, packet);
        case OREQ_RENDER_OPEN:
        case OREQ_RENDER_QUERY: {
            using F = OrbelRenderOpenFields;
            answer_render_open(packet, {state.screen_width, state.screen_height,
                                        screen_.palette_device(), screen_.levels});
            const auto name = packet.bytes(F::kDeviceName, F::kDeviceNameLength);
            // Cleared first, so that a name shorter than the field is followed by zeros and
            // nothing the host left there survives.
            std::fill(name.begin(), name.end(), 0);
            // The name is cut to leave its field's last byte zero.
            const std::string_view device = device_name().substr(0, name.size() - 1);
            std::copy(device.begin(), device.end(), name.begin());
            return true;
        }
        case OREQ_RENDER_SET_PALETTE_ENTRY: {
            // The frame counts as in the foreground when it is the active window itself, or when
            // it is its own last active popup, that is, when no window it owns was active more
            // recently.
            const bool foreground =
                platform::active_window() == state.frame_window ||
                platform::last_active_popup(state.frame_window) == state.frame_window;
            // The entry is built from the packet's values and the screen's bits per primary; when
            // none results, the host palette is left unchanged and the request fails.
            const auto entry = render_palette_entry(packet, screen_.bits_per_primary, foreground);
            if (!entry) return false;
            (void)platform::set_palette_entries(
                state.host_palette, packet.get(OrbelPaletteEntryFields::kIndex), {&*entry, 1});
            return true;
        }
        case OREQ_RENDER_REALIZE_PALETTE:
            // Separate from setting entries, so that the host can change many entries and realize
            // them once.
            realize_host_palette(state);
            return true;
        case OREQ_RENDER_WRITE_SCANLINE:
            return write_scan_line(state, packet);
        case OREQ_RENDER_READ_SCANLINE:
            return read_scan_line(state, packet);
        case OREQ_RENDER_GET_PALETTE_ENTRY: {
            using F = OrbelPaletteEntryFields;
            const int index = packet.get(F::kIndex);
            // The background colour is the answer for an index outside 0 to 255 other than -1; the
            // branches below replace it for a real entry.
            platform::ColorRef color = state.background_color;
            // Index -1 is answered with 256 in each primary, a value that no 8-bit component can
            // give, so the host can tell it from a real colour.
            if (index == -1) {
                for (const OrbelShortField field : {F::kRed, F::kGreen, F::kBlue})
                    packet.set(field, 256);
                return true;
            }
            if (index >= 0 && index < static_cast<int>(kPaletteSize)) {
                const auto entries = platform::palette_entries(state.host_palette, index, 1);
                if (!entries.ok() || entries.value().empty()) return false;
                const platform::PaletteEntry entry = entries.value().front();
                color = platform::rgb(entry.red, entry.green, entry.blue);
            } else {
                // The index is written back as 0 to go with the background colour, so the host
                // must not take the index in the reply for the one it sent.
                packet.set(F::kIndex, 0);
            }
            // On the scale 2008 takes, so that an entry reads back as it was set.
            const int shift = 8 - screen_.bits_per_primary;
            // With 6 bits per primary the shift is 2 and a red of 252 is reported as 63; with 8
            // bits the shift is 0 and components pass unchanged.
            packet.set(F::kRed, static_cast<std::int16_t>(platform::red_of(color) >> shift));
            packet.set(F::kGreen, static_cast<std::int16_t>(platform::green_of(color) >> shift));
            packet.set(F::kBlue, static_cast<std::int16_t>(platform::blue_of(color) >> shift));
            return true;
        }
        case OREQ_RENDER_CAPABILITIES:
            answer_render_capabilities(packet);
            return true;
        case OREQ_SAVE_SCREEN:
            return save_screen(state, packet);
        case OREQ_REPAINT:
            return repaint(state, packet);
        default:
            return false;
    }
}

bool GdiDriver::palette_save(OrbelDisplayState& state, OrbelPacket& packet) {
    using F = OrbelPaletteSaveFields;
    // The sub-code selects delete (0), save (1), restore (2) or return to the initial palette (3).
    // Another value changes nothing and is still answered as done; the early returns leave kDone
    // as the host sent it.
    switch (packet.get(F::kSubCode)) {
        case 0: {
            if (packet.get(F::kPalette) != 0) {
                const auto saved = palette_from_token(packet.get(F::kPalette));
                // Only a palette that sub-code 1 put in the list may be deleted here. A token
                // naming some other palette, such as the host's own, is refused, since the drivers
                // never delete the host's objects.
                const auto known =
                    saved ? std::find(saved_palettes_.begin(), saved_palettes_.end(), *saved)
                          : saved_palettes_.end();
                if (known == saved_palettes_.end()) return false;
                platform::delete_object(*saved);
                saved_palettes_.erase(known);
            }
            // A zero token skips the deletion and succeeds, and the token is cleared after a
            // deletion too, so the host does not keep the handle of a deleted palette.
            packet.set(F::kPalette, 0);
            break;
        }
        case 1: {
            const auto entries = platform::palette_entries(state.host_palette, 0, kPaletteSize);
            if (!entries.ok() || entries.value().empty()) return false;
            const auto saved = platform::create_palette(entries.value());
            if (!saved.ok()) return false;
            // The driver made this palette and records it here; the host gets only its token,
            // which sub-code 0 later looks up in this list.
            saved_palettes_.push_back(saved.value());
            packet.set(F::kPalette, token_of(saved.value()));
            break;
        }
        case 2: {
            const auto saved = palette_from_token(packet.get(F::kPalette));
            if (!saved) return false;
            // The entries are copied into the host palette instead of selecting the saved one, so
            // the host's handle stays the same and the saved palette can be restored again.
            copy_palette(state, *saved);
            realize_host_palette(state);
            break;
        }
        case 3:
            // Without an initial palette the host palette keeps its present entries, but it is
            // still realized and the backing store is still released.
            if (state.initial_palette != platform::GdiObject{})
                copy_palette(state, state.initial_palette);
            realize_host_palette(state);
            release_backing_store(state);
            break;
        default:
            break;
    }
    packet.set(F::kDone, 0);
    return true;
}

bool GdiDriver::write_scan_line(OrbelDisplayState& state, OrbelPacket& packet) {
    using F = OrbelScanLineFields;
    const int x = packet.get(F::kX);
    const int y = packet.get(F::kY);
    const int repeat = packet.get(F::kRepeat);
    const std::size_t length = packet.get(F::kLength);
    const int width = state.screen_width;
    const int height = state.screen_height;
    // Rejecting points outside the surface also guarantees that width - x below is at least 1, so
    // its conversion to an unsigned size cannot wrap.
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    const auto source = packet.bytes(F::kPixels, length);
    if (source.size() != length) return false;
    // The pixels (repeated when asked), no further than the surface's right edge.
    const std::size_t pixel_bytes = screen_.depth == 24 ? 3 : 1;
    // A repeat of 0 or less counts as 1. At 24 bits, 3 bytes repeated 5 times make 15 bytes or 5
    // pixels; at x 798 of a width of 800 only 2 are kept.
    const std::size_t total = length * static_cast<std::size_t>(std::max(repeat, 1));
    const std::size_t pixels = std::min(total / pixel_bytes, static_cast<std::size_t>(width - x));
    // An empty packet, or one with less than a whole pixel, succeeds without drawing. Leaving here
    // also keeps the modulo below from dividing by a zero length.
    if (pixels == 0) return true;
    // A DIB row is padded to a multiple of four bytes, so the buffer can be longer than its
    // pixels: 2 pixels at 24 bits fill 6 of 8 bytes.
    std::vector<std::uint8_t> row(platform::dib_row_size(
        static_cast<std::int32_t>(pixels), static_cast<std::uint16_t>(screen_.depth)));
    for (std::size_t i = 0; i < pixels * pixel_bytes; ++i) row[i] = source[i % length];
    const platform::BitmapInfo info =
        scan_line_info(screen_.depth, static_cast<std::int32_t>(pixels), 1);
    // Packet rows count upwards from the bottom while window coordinates count downwards: on a
    // height of 600, y 0 is window row 599.
    const platform::Point at{x, height - y - 1};
    const auto count = static_cast<std::int32_t>(pixels);
    (void)platform::set_dib_bits_to_device(state.window_dc, at, {count, 1}, {0, 0}, info, row,
                                           scan_line_use(screen_.depth));
    // The same row goes to the same place in the backing context, so that a later read, which
    // prefers the backing store, finds what was written here.
    if (backing_store_in_use(state)) {
        (void)platform::stretch_dib_bits(state.backing_dc, {at.x, at.y, at.x + count, at.y + 1},
                                         {0, 0, count, 1}, info, row, scan_line_use(screen_.depth),
                                         platform::raster_op::kSourceCopy);
    }
    return true;
}

bool GdiDriver::read_scan_line(OrbelDisplayState& state, OrbelPacket& packet) {
    using F = OrbelScanLineFields;
    const int x = packet.get(F::kX);
    const int y = packet.get(F::kY);
    const std::size_t length = packet.get(F::kLength);
    const int width = state.screen_width;
    const int height = state.screen_height;
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    const auto reply = packet.bytes(F::kPixels, length);
    if (reply.size() != length) return false;
    const std::size_t pixel_bytes = screen_.depth == 24 ? 3 : 1;
    const auto depth = static_cast<std::uint16_t>(screen_.depth);

    // The row as a DIB: line y of the backing bitmap (bottom-up, whole height) while scan lines
    // are drawn into it too, or row height - y - 1 of the window copied into a one-row bitmap
    // from column x on (a backing store kept without that flag holds an older picture).
    std::vector<std::uint8_t> row;
    // Stays 0 for the one-row bitmap, which already begins at column x. For the full-width backing
    // row it becomes x times the pixel size, such as 30 for x 10 at 24 bits.
    std::size_t first = 0;  // the byte of column x in `row`
    // Fills `row` with one line of the bitmap; the buffer is sized anew for each bitmap width, and
    // `line` counts from the bottom.
    const auto read = [&](platform::DeviceContext dc, platform::GdiObject bitmap,
                          std::int32_t bitmap_width, std::int32_t bitmap_height,
                          std::int32_t line) {
        platform::BitmapInfo info = scan_line_info(screen_.depth, bitmap_width, bitmap_height);
        row.assign(platform::dib_row_size(bitmap_width, depth), 0);
        return platform::get_dib_bits(dc, bitmap, line, 1, info, row, scan_line_use(screen_.depth))
            .ok();
    };
    bool ok = false;
    if (backing_store_in_use(state) && state.backing_bitmap != platform::GdiObject{}) {
        // Line y needs no flipping here, because a bottom-up DIB counts its lines as the packet
        // does.
        ok = read(state.backing_dc, state.backing_bitmap, width, height, y);
        first = static_cast<std::size_t>(x) * pixel_bytes;
    } else {
        const auto memory = platform::create_compatible_dc(state.window_dc);
        if (!memory.ok()) return false;
        const auto bitmap = platform::create_compatible_bitmap(state.window_dc, width - x, 1);
        // If the bitmap can't be made, `ok` stays false and the request fails, but only after the
        // memory context has been deleted below.
        if (bitmap.ok()) {
            const auto old_bitmap = platform::select_object(memory.value(), bitmap.value());
            // The 8-bit indices are relative to the palette selected in the context that is read,
            // so the memory context needs the host palette before the copy and the read.
            if (state.host_palette != platform::GdiObject{}) {
                (void)platform::select_palette(memory.value(), state.host_palette, false);
            }
            platform::bit_blt(memory.value(), {0, 0}, {width - x, 1}, state.window_dc,
                              {x, height - y - 1}, platform::raster_op::kSourceCopy);
            ok = read(memory.value(), bitmap.value(), width - x, 1, 0);
            // GDI does not delete a bitmap that is selected in a context, so the old one goes back
            // first; the default palette likewise frees the host palette from the memory context.
            if (old_bitmap.ok()) (void)platform::select_object(memory.value(), old_bitmap.value());
            (void)platform::select_palette(
                memory.value(), platform::stock_object(platform::StockObject::kDefaultPalette),
                false);
            platform::delete_object(bitmap.value());
        }
        platform::delete_dc(memory.value());
    }
    if (!ok) return false;
    // Palette-relative 8-bit pixels go through the identity table: copied as they are.
    const std::size_t available = static_cast<std::size_t>(width - x) * pixel_bytes;
    // The reply can ask for more than the row holds: at x 790 of a width of 800, a 24-bit request
    // for 60 bytes gets 30 bytes of pixels and 30 zeros.
    const std::size_t copied = std::min(length, available);
    std::copy_n(row.begin() + static_cast<std::ptrdiff_t>(first), copied, reply.begin());
    std::fill(reply.begin() + static_cast<std::ptrdiff_t>(copied), reply.end(), 0);
    return true;
}

}  // namespace drivers
