// GdiDriver's backing store: the memory context and bitmap that mirror the window, made at
// request 57, released at 2 and by request 77 sub-code 3; requests 135 and 136 copy between it
// and the window; and the host palette's realisation.
#include "drivers/common/gdi_driver.h"
#include "drivers/common/gdi_result.h"
#include "drivers/common/handle_tokens.h"
#include "drivers/common/orbel_fields.h"
#include "drivers/common/orbel_requests.h"
#include "platform/draw/bitmaps.h"
#include "platform/draw/device_context.h"
#include "platform/draw/filled_shapes.h"
#include "platform/draw/palettes.h"
#include "platform/window_state.h"

namespace drivers {

// The memory context is made once and reused, while its bitmap is replaced on each call to fit the
// current screen size. The handles sit in the display state, and the bitmap that ours displaced is
// kept in previous_bitmap_ so that it can be selected back before ours is deleted. Saving copies
// window to store and repainting copies store to a context named by the packet; both return false
// only for a token that doesn't resolve, and true when copying is skipped.
void GdiDriver::create_backing_store(OrbelDisplayState& state) {
    if (state.backing_dc == platform::DeviceContext{}) {
        const auto dc = platform::create_compatible_dc(state.window_dc);
        if (!dc.ok()) return;
        state.backing_dc = dc.value();
        previous_bitmap_ = {};
    }
    const platform::DeviceContext dc = state.backing_dc;
    // Font, colours and palette are set on every call, so a reused context also picks up changes
    // made since the last one.
    if (state.host_font != platform::GdiObject{})
        (void)platform::select_object(dc, state.host_font);
    (void)platform::set_text_color(dc, state.text_color);
    (void)platform::set_background_color(dc, state.text_background);
    if (state.host_palette != platform::GdiObject{}) {
        (void)platform::select_palette(dc, state.host_palette, false);
        (void)platform::realize_palette(dc);
    }
    // A bitmap can't be deleted while a context holds it, so the displaced one goes back in first.
    if (state.backing_bitmap != platform::GdiObject{}) {
        if (previous_bitmap_ != platform::GdiObject{})
            (void)platform::select_object(dc, previous_bitmap_);
        platform::delete_object(state.backing_bitmap);
        state.backing_bitmap = {};
    }
    // Compatible with the window's context, not with `dc`: a new memory context holds a monochrome
    // bitmap, and a match for that would lose the colours.
    const auto bitmap = platform::create_compatible_bitmap(state.window_dc, state.screen_width,
                                                           state.screen_height);
    if (!bitmap.ok()) return;
    const auto previous = platform::select_object(dc, bitmap.value());
    // The state does not own the bitmap yet, so it has to be deleted here.
    if (!previous.ok()) {
        platform::delete_object(bitmap.value());
        return;
    }
    previous_bitmap_ = previous.value();
    state.backing_bitmap = bitmap.value();
    // Gives the new bitmap a known content, so a repaint before any drawing shows the background.
    if (state.background_brush != platform::GdiObject{}) {
        platform::fill_rect(dc, client_area(state), state.background_brush);
    }
}

// Does nothing without a backing context, so a repeated call is harmless.
void GdiDriver::release_backing_store(OrbelDisplayState& state) {
    const platform::DeviceContext dc = state.backing_dc;
    if (dc == platform::DeviceContext{}) return;
    if (state.backing_bitmap != platform::GdiObject{}) {
        (void)platform::select_object(
            dc, previous_bitmap_ != platform::GdiObject{}
                    ? previous_bitmap_
                    : platform::stock_object(platform::StockObject::kDefaultBitmap));
        platform::delete_object(state.backing_bitmap);
    }
    // The driver's pen is let go of first; stock objects then replace the brush, font and palette,
    // so none of the host's objects is still selected when the context is deleted.
    pens_.release(dc);
    (void)platform::select_object(dc, platform::stock_object(platform::StockObject::kBlackBrush));
    (void)platform::select_object(dc,
                                  platform::stock_object(platform::StockObject::kSystemFixedFont));
    (void)platform::select_palette(
        dc, platform::stock_object(platform::StockObject::kDefaultPalette), false);
    platform::delete_dc(dc);
    // The window field may hold the backing context itself; it must not keep a deleted handle.
    if (state.window_dc == dc) state.window_dc = {};
    state.backing_dc = {};
    state.backing_bitmap = {};
    previous_bitmap_ = {};
}

void GdiDriver::realize_host_palette(const OrbelDisplayState& state) {
    if (state.host_palette == platform::GdiObject{}) return;
    const platform::WindowHandle popup = platform::last_active_popup(state.frame_window);
    const platform::WindowHandle active = platform::active_window();
    // The test for 0 matters: with no active window, a zero frame or popup handle would otherwise
    // count as a match.
    if (active != 0 && (active == state.frame_window || active == popup)) {
        // While the program is active the palette stays selected in both contexts.
        for (const platform::DeviceContext dc : {state.window_dc, state.backing_dc}) {
            if (dc == platform::DeviceContext{}) continue;
            (void)platform::select_palette(dc, state.host_palette, false);
            (void)platform::realize_palette(dc);
        }
        return;
    }
    // Otherwise the palette is realised through a borrowed context of the popup, which gets its
    // old palette back before it is released.
    const auto dc = platform::get_dc(popup);
    if (!dc.ok()) return;
    const auto old = platform::select_palette(dc.value(), state.host_palette, false);
    (void)platform::realize_palette(dc.value());
    if (old.ok()) (void)platform::select_palette(dc.value(), old.value(), false);
    platform::release_dc(popup, dc.value());
}

bool GdiDriver::save_screen(OrbelDisplayState& state, OrbelPacket& packet) {
    const auto window = window_from_token(packet.get(OrbelSaveScreenFields::kWindow));
    if (!window) return false;
    // The last condition covers a window field that holds the backing context, where the copy
    // would be onto itself.
    if (state.no_backing_copies != 0 || state.backing_dc == platform::DeviceContext{} ||
        state.backing_dc == state.window_dc) {
        return true;
    }
    // The size is that of the window named in the packet, though the pixels come from the state's
    // window context. If the rectangle can't be read it is empty and no pixels are copied.
    const platform::Rect area = value_or(platform::client_rect(*window), platform::Rect{});
    platform::bit_blt(state.backing_dc, {0, 0}, {area.right, area.bottom}, state.window_dc, {0, 0},
                      platform::raster_op::kSourceCopy);
    return true;
}

bool GdiDriver::repaint(OrbelDisplayState& state, OrbelPacket& packet) {
    const auto dc = device_context_from_token(packet.get(OrbelRepaintFields::kDeviceContext));
    if (!dc) return false;
    // The bitmap is checked as well as the context, because a failed bitmap creation leaves a
    // context with no picture of the window in it.
    if (state.backing_dc == platform::DeviceContext{} ||
        state.backing_bitmap == platform::GdiObject{} || state.no_backing_copies != 0) {
        return true;
    }
    const platform::Rect area = client_area(state);
    platform::bit_blt(*dc, {0, 0}, {area.right, area.bottom}, state.backing_dc, {0, 0},
                      platform::raster_op::kSourceCopy);
    return true;
}

}  // namespace drivers
