// The screen-transfer requests: the palette request 77 and the renderer's 2001-2057 (pixel
// format, palette entries, scan lines written into the current viewport's image and read back
// from the screen).
#include <algorithm>
#include <vector>

#include "dldriver/dl_aerial_view.h"
#include "dldriver/dl_driver.h"
#include "dldriver/dl_viewport.h"
#include "drivers/common/handle_tokens.h"
#include "drivers/common/orbel_fields.h"
#include "drivers/common/orbel_render_replies.h"
#include "platform/draw/bitmaps.h"
#include "platform/draw/device_caps.h"
#include "platform/draw/device_context.h"
#include "platform/draw/palettes.h"
#include "platform/window_state.h"

namespace {

constexpr std::uint32_t kPaletteEntries = 256;
constexpr std::uint8_t kExplicitIndex = 0x2;  // peFlags bit 1 (PC_EXPLICIT)

// The pixel format of a new display state: bits per primary from the context's colour
// resolution on a palette device, the depth from the graphics object.
void read_format(DL_Driver& driver, const OrbelDisplayState& state) {
    DL_Transfer_State& t = driver.transfer;
    // The format is read once for each state object, told apart by address; later requests with
    // the same state return here.
    if (t.seen == &state) return;
    t.seen = &state;
    // Stays at 8 when the device has no palette or its capabilities cannot be read.
    t.bits_per_primary = 8;
    const auto raster = platform::device_caps(state.window_dc, platform::device_cap::kRasterCaps);
    if (raster.ok() && (raster.value() & platform::kRcPalette) != 0) {
        const auto resolution =
            platform::device_caps(state.window_dc, platform::device_cap::kColorResolution);
        // The resolution counts all three primaries together: 18 gives 6 bits each. A failed query
        // or a value below 3 gives 0, which falls back to 8, and 30 would give 10, which is capped
        // at 8.
        const int bits = resolution.ok() ? resolution.value() / 3 : 0;
        t.bits_per_primary = bits == 0 ? 8 : std::min(bits, 8);
    }
}

// The open request stores this in transfer.depth, and reading scan lines relies on the stored
// value.
int screen_depth(const DL_Driver& driver) {
    return driver.graphics->palette_device ? 8 : 24;
}

// A failed read comes back as an empty list, which callers take as a sign to leave the palettes
// alone.
std::vector<platform::PaletteEntry> entries_of(platform::GdiObject palette) {
    auto read = platform::palette_entries(palette, 0, kPaletteEntries);
    return read.ok() ? std::move(read.value()) : std::vector<platform::PaletteEntry>{};
}

void copy_into_host_palette(const OrbelDisplayState& state, platform::GdiObject from) {
    const auto entries = entries_of(from);
    if (!entries.empty()) (void)platform::set_palette_entries(state.host_palette, 0, entries);
}

// Either test is enough: the frame is the active window, or none of its popups was active more
// recently than the frame itself.
bool host_is_active(const OrbelDisplayState& state) {
    return platform::active_window() == state.frame_window ||
           platform::last_active_popup(state.frame_window) == state.frame_window;
}

// The backing store the host handed over is given back (request 77, sub-code 3).
void release_backing_store(OrbelDisplayState& state) {
    const platform::DeviceContext dc = state.backing_dc;
    // With no separate backing context there is nothing to give back. The window's own context can
    // stand in its place and must not be deleted here.
    if (dc == platform::DeviceContext{} || dc == state.window_dc) return;
    // A bitmap cannot be deleted while a context has it selected, so the stock bitmap is selected
    // in its place first.
    if (state.backing_bitmap != platform::GdiObject{}) {
        (void)platform::select_object(
            dc, platform::stock_object(platform::StockObject::kDefaultBitmap));
        (void)platform::delete_object(state.backing_bitmap);
    }
    (void)platform::delete_dc(dc);
    // Cleared handles make a second release a no-op and keep DL_Realize_Palette from using the
    // deleted context.
    state.backing_dc = {};
    state.backing_bitmap = {};
}

// Sub-code 1 saves a copy of the host palette and hands out its token, 2 copies a palette back
// into the host's, 0 deletes a saved one, and 3 restores the initial palette and gives up the
// backing store. The host palette object stays the same throughout; only its entries change.
bool palette_save(DL_Driver& driver, OrbelDisplayState& state, OrbelPacket& packet) {
    using F = OrbelPaletteSaveFields;
    std::vector<platform::GdiObject>& saved = driver.transfer.saved_palettes;
    switch (packet.get(F::kSubCode)) {
        case 0: {
            // Only a palette this driver made is deleted: the handle is host input.
            if (const std::int32_t token = packet.get(F::kPalette); token != 0) {
                const auto palette = drivers::palette_from_token(token);
                // A token that does not convert is treated like an unknown palette: both end at
                // saved.end() and the request is refused with nothing deleted.
                const auto known =
                    palette ? std::find(saved.begin(), saved.end(), *palette) : saved.end();
                if (known == saved.end()) return false;
                (void)platform::delete_object(*palette);
                saved.erase(known);
            }
            // The host's token is cleared because the palette behind it is gone; a token of 0 sent
            // again is taken without effect.
            packet.set(F::kPalette, 0);
            break;
        }
        case 1: {
            const auto entries = entries_of(state.host_palette);
            if (entries.empty()) return false;
            const auto made = platform::create_palette(entries);
            if (!made.ok()) return false;
            // Recorded before the token goes out, since sub-code 0 deletes only what it finds in
            // this list.
            saved.push_back(made.value());
            packet.set(F::kPalette, drivers::token_of(made.value()));
            break;
        }
        case 2: {
            const auto palette = drivers::palette_from_token(packet.get(F::kPalette));
            if (!palette) return false;
            copy_into_host_palette(state, *palette);
            DL_Realize_Palette(driver, state);
            break;
        }
        case 3:
            if (state.initial_palette != platform::GdiObject{})
                copy_into_host_palette(state, state.initial_palette);
            // Realized while the backing context still exists; the release after it deletes that
            // context and clears its handle.
            DL_Realize_Palette(driver, state);
            release_backing_store(state);
            break;
        default:
            break;
    }
    // Reached by unknown sub-codes too, but not by the refusals above, which leave the packet as
    // it came.
    packet.set(F::kDone, 0);
    return true;
}

// 2014: the pixels (repeated when asked, no longer than the viewport's image row) enter the
// current viewport's image.
bool write_scanline(DL_Driver& driver, const OrbelDisplayState& state, const OrbelPacket& packet) {
    using F = OrbelScanLineFields;
    DL_Viewport* v = driver.viewport(state.current_viewport);
    const std::size_t length = packet.get(F::kLength);
    if (v == nullptr || !OrbelPacket::fits(F::kPixels, length)) return false;
    // A viewport without an area has no image row to fill. The length test also protects the
    // remainder by length in the copy loop.
    if (DL_Extent_Is_Empty(v->screen_rect) || length == 0) return true;
    const std::size_t bytes_per_pixel = driver.graphics->palette_device ? 1 : 3;
    // The bounds are inclusive, hence the 1: columns 10 to 109 are 100 pixels, which is 300 bytes
    // at 3 bytes per pixel.
    const auto row_bytes =
        static_cast<std::size_t>(v->screen_rect.max_x - v->screen_rect.min_x + 1) *
        bytes_per_pixel;
    // A repeat count of 0 means the pixels are used once.
    const std::size_t repeat = std::max<std::size_t>(packet.get(F::kRepeat), 1);
    // Counted in bytes: 3 bytes repeated 200 times make 600, cut to 300 for a row of 100 pixels at
    // 3 bytes each.
    const std::size_t total = std::min(length * repeat, row_bytes);
    const auto source = packet.bytes(F::kPixels, length);
    std::vector<std::uint8_t> line(total);
    // The source starts over after its last byte, so the line may also end partway through a
    // repetition.
    for (std::size_t i = 0; i < total; ++i) line[i] = source[i % length];
    // The packet gives screen positions, while the image counts from the viewport's lower corner.
    // The length passed on is in bytes, not pixels.
    v->add_scanline(packet.get(F::kX) - v->screen_rect.min_x,
                    packet.get(F::kY) - v->screen_rect.min_y, static_cast<int>(total),
                    line.data());
    return true;
}

// 2015: screen row (height - y - 1) from pixel x on, as far as the row goes; the rest of the
// reply is zero.
bool read_scanline(const DL_Driver& driver, const OrbelDisplayState& state, OrbelPacket& packet) {
    using F = OrbelScanLineFields;
    const int x = packet.get(F::kX);
    const int y = packet.get(F::kY);
    const std::size_t length = packet.get(F::kLength);
    const int width = state.screen_width;
    const int height = state.screen_height;
    // A start outside the screen is refused, but a length running past the right edge is not; the
    // copy below shortens it.
    if (x < 0 || y < 0 || x >= width || y >= height || !OrbelPacket::fits(F::kPixels, length))
        return false;
    const int depth = driver.transfer.depth;
    const auto bit_count = static_cast<std::uint16_t>(depth);
    const auto memory = platform::create_compatible_dc(state.window_dc);
    if (!memory.ok()) return false;
    std::vector<std::uint8_t> row(platform::dib_row_size(width, bit_count), 0);
    bool read = false;
    // One row high, since a single screen row is copied into it. Rows are counted from the top
    // there and y from the bottom: with a height of 768, y 0 reads row 767.
    if (const auto bitmap = platform::create_compatible_bitmap(state.window_dc, width, 1);
        bitmap.ok()) {
        const auto old = platform::select_object(memory.value(), bitmap.value());
        // Palette-relative colours index the host palette.
        if (state.host_palette != platform::GdiObject{})
            (void)platform::select_palette(memory.value(), state.host_palette, false);
        (void)platform::bit_blt(memory.value(), {0, 0}, {width, 1}, state.window_dc,
                                {0, height - y - 1}, platform::raster_op::kSourceCopy);
        platform::BitmapInfo info;
        info.width = width;
        info.height = 1;
        info.bit_count = bit_count;
        if (depth == 8) {
            // Palette-relative colours: the identity table.
            info.indices.resize(kPaletteEntries);
            for (std::uint32_t i = 0; i < kPaletteEntries; ++i)
                info.indices[i] = static_cast<std::uint16_t>(i);
        }
        read = platform::get_dib_bits(memory.value(), bitmap.value(), 0, 1, info, row,
                                      depth == 8 ? platform::ColorUse::kPalColors
                                                 : platform::ColorUse::kRgbColors)
                   .ok();
        // The earlier bitmap goes back into the context first, so that the temporary one is no
        // longer selected when it is deleted.
        if (old.ok()) (void)platform::select_object(memory.value(), old.value());
        (void)platform::select_palette(
            memory.value(), platform::stock_object(platform::StockObject::kDefaultPalette), false);
        (void)platform::delete_object(bitmap.value());
    }
    (void)platform::delete_dc(memory.value());
    // Tested only after the bitmap and the context are released, so a failed read leaks neither.
    if (!read) return false;
    const std::size_t pixel_bytes = depth == 8 ? 1 : 3;
    // At 3 bytes per pixel only whole pixels are returned: a length of 10 gives 9 bytes of colour
    // and one zero.
    const std::size_t wanted = depth == 8 ? length : length / 3 * 3;
    // Keeps the copy inside the row: with a width of 640 and x at 600, 40 pixels or 120 bytes
    // remain.
    const std::size_t available = static_cast<std::size_t>(width - x) * pixel_bytes;
    const std::size_t copied = std::min(wanted, available);
    const auto reply = packet.bytes(F::kPixels, length);
    std::copy_n(row.begin() + static_cast<std::ptrdiff_t>(x * pixel_bytes), copied, reply.begin());
    std::fill(reply.begin() + static_cast<std::ptrdiff_t>(copied), reply.end(), 0);
    return true;
}

// 2016: a palette entry (the system's for an explicit-index entry), shifted to the renderer's
// levels.
void get_palette_entry(const DL_Driver& driver, const OrbelDisplayState& state,
                       OrbelPacket& packet) {
    using F = OrbelPaletteEntryFields;
    const int index = packet.get(F::kIndex);
    // Index -1 is answered with 256 in each field, a value no palette entry can give, since its
    // parts end at 255.
    if (index == -1) {
        for (const OrbelShortField field : {F::kRed, F::kGreen, F::kBlue}) packet.set(field, 256);
        return;
    }
    // Reduces 8-bit parts to the renderer's range: with 6 bits per primary the shift is 2, and 255
    // becomes 63.
    const int shift = 8 - driver.transfer.bits_per_primary;
    int red, green, blue;
    // An index outside 0..255 is answered with the background colour, and the packet's index is
    // set to 0.
    if (index < 0 || index >= static_cast<int>(kPaletteEntries)) {
        packet.set(F::kIndex, 0);
        red = platform::red_of(state.background_color);
        green = platform::green_of(state.background_color);
        blue = platform::blue_of(state.background_color);
    } else {
        const auto host = platform::palette_entries(state.host_palette, index, 1);
        // The packet stays unchanged when the entry cannot be read, yet the caller still reports
        // the request as taken.
        if (!host.ok() || host->empty()) return;
        platform::PaletteEntry entry = host->front();
        // An explicit entry holds a hardware palette index instead of a colour, so the system
        // palette is asked. If that fails, the host's entry is used as it stands.
        if ((entry.flags & kExplicitIndex) != 0) {
            const auto system = platform::system_palette_entries(state.window_dc, index, 1);
            if (system.ok() && !system->empty()) entry = system->front();
        }
        red = entry.red;
        green = entry.green;
        blue = entry.blue;
    }
    packet.set(F::kRed, static_cast<std::int16_t>(red >> shift));
    packet.set(F::kGreen, static_cast<std::int16_t>(green >> shift));
    packet.set(F::kBlue, static_cast<std::int16_t>(blue >> shift));
}

}  // namespace

// Realizes the host palette and then tells the graphics objects, which happens whether or not the
// host is active. Without a host palette nothing is done and nobody is told.
void DL_Realize_Palette(DL_Driver& driver, const OrbelDisplayState& state) {
    if (state.host_palette == platform::GdiObject{}) return;
    const auto realize = [&state](platform::DeviceContext dc) {
        (void)platform::select_palette(dc, state.host_palette, false);
        (void)platform::realize_palette(dc);
    };
    // An active host realizes on its own contexts. Otherwise a context of the drawing window is
    // borrowed for the call and released straight after.
    if (host_is_active(state)) {
        realize(state.window_dc);
        if (state.backing_dc != platform::DeviceContext{}) realize(state.backing_dc);
    } else if (const auto dc = platform::get_dc(state.drawing_window); dc.ok()) {
        realize(dc.value());
        (void)platform::release_dc(state.drawing_window, dc.value());
    }
    if (driver.graphics != nullptr) driver.graphics->palette_changed();
    if (driver.aerial_view != nullptr && driver.aerial_view->first_graphics() != nullptr) {
        driver.aerial_view->first_graphics()->palette_changed();
    }
}

bool DL_Screen_Transfer(DL_Driver& driver, OrbelDisplayState& state, OrbelPacket& packet) {
    // Comes before the dispatch because the open reply and both palette entry requests depend on
    // bits_per_primary.
    read_format(driver, state);
    DL_Transfer_State& t = driver.transfer;
    switch (packet.code()) {
        case OREQ_PALETTE_SAVE:
            return palette_save(driver, state, packet);
        case OREQ_RENDER_OPEN:
            // Stored before the reply is built, which tells the host from it whether this is a
            // palette screen. The level count is a power of two: 6 bits per primary give 64, 8
            // give 256.
            t.depth = screen_depth(driver);
            drivers::answer_render_open(packet, {state.screen_width, state.screen_height,
                                                 t.depth == 8, 1 << t.bits_per_primary});
            return true;
        case OREQ_RENDER_SET_PALETTE_ENTRY: {
            const auto entry =
                drivers::render_palette_entry(packet, t.bits_per_primary, host_is_active(state));
            // An entry that cannot be built refuses the request before the host palette is
            // touched. A stored entry is not realized here; that is a request of its own.
            if (!entry) return false;
            (void)platform::set_palette_entries(
                state.host_palette, packet.get(OrbelPaletteEntryFields::kIndex), {&*entry, 1});
            return true;
        }
        case OREQ_RENDER_REALIZE_PALETTE:
            DL_Realize_Palette(driver, state);
            return true;
        case OREQ_RENDER_WRITE_SCANLINE:
            return write_scanline(driver, state, packet);
        case OREQ_RENDER_READ_SCANLINE:
            return read_scanline(driver, state, packet);
        case OREQ_RENDER_GET_PALETTE_ENTRY:
            get_palette_entry(driver, state, packet);
            return true;
        case OREQ_RENDER_CAPABILITIES:
            drivers::answer_render_capabilities(packet);
            return true;
        default:
            // 2005, 2006, 2007, 2010 and 2013 are taken without effect.
            return true;
    }
}
