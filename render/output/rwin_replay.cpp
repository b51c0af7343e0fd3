// Replaying a metafile child into its backing bitmap or window, and painting it from the copy.
#include <cstdint>

#include "platform/draw/bitmaps.h"
#include "platform/draw/device_context.h"
#include "platform/draw/filled_shapes.h"
#include "platform/draw/mapping.h"
#include "platform/draw/metafile.h"
#include "platform/draw/palettes.h"
#include "platform/tick_count.h"
#include "platform/window.h"
#include "platform/window_paint.h"
#include "render/output/rwin_maths.h"
#include "render/output/rwin_metafile.h"
#include "render/output/rwin_settings.h"

namespace {

// The test is ++counter > 200, so messages are handed on at the 201st record, the 402nd and so on.
constexpr int kRecordsBetweenMessages = 200;
// In milliseconds, and checked only when messages are handed on, so slow records can delay the
// caption further.
constexpr std::uint32_t kCaptionInterval = 500;

void renew_caption(const RenderChild& child, platform::WindowHandle window, bool replay_shown) {
    (void)platform::set_window_title(
        window, rwin_caption(child.name, child.instance, replay_shown, child.records_played,
                             child.records_total));
}

// Records the replay passes over: the child's own mapping and palette stay in force.
bool passed_over(std::uint16_t function) {
    namespace f = platform::meta_function;
    // Played, these would undo what prepare_target and select_child_palette have set.
    return function == f::kRealizePalette || function == f::kSelectPalette ||
           function == f::kSetMapMode || function == f::kSetWindowOrg ||
           function == f::kSetWindowExt;
}

// An inactive child asks for its palette as a background one, through the last argument of
// select_palette.
void select_child_palette(const RenderChild& child, platform::DeviceContext dc, bool active) {
    if (child.palette_object == platform::GdiObject{}) return;
    (void)platform::select_palette(dc, child.palette_object, !active);
    (void)platform::realize_palette(dc);
}

// Fills the client area with the window colour and maps the child's frame onto it.
void prepare_target(const RenderChild& child, platform::DeviceContext dc, platform::Rect client) {
    (void)platform::fill_rect(dc, client, platform::stock_object(platform::StockObject::kWhiteBrush));
    (void)platform::set_map_mode(dc, rwin_settings().keep_aspect != 0
                                         ? platform::map_mode::kIsotropic
                                         : platform::map_mode::kAnisotropic);
    // The frame stands in for the mapping records that are passed over. In isotropic mode GDI
    // needs the window extent set before the viewport extent, which it adjusts to keep the
    // proportion.
    const RwinMetafileFrame& frame = child.frame;
    (void)platform::set_window_org(dc, {frame.origin_x, frame.origin_y});
    (void)platform::set_window_ext(dc, {frame.extent_x, frame.extent_y});
    (void)platform::set_viewport_org(dc, {0, 0});
    (void)platform::set_viewport_ext(dc, {client.right, client.bottom});
}

// Hands the waiting messages on while the replay is not cancelled.
void dispatch_waiting(const RenderChild& child) {
    platform::Message message;
    // A handler can clear replaying, so the flag is tested before each message is taken; after a
    // cancel the rest stay queued. The child must outlive the replay, which reads it again after
    // the handlers.
    while (child.replaying && platform::peek_message(message, platform::PeekMode::kRemove)) {
        platform::dispatch_message(message);
    }
}

}  // namespace

// Leaves either a new bitmap marked incomplete or, when a step after the deletion fails, none at
// all; rwin_replay then draws straight into the window.
void rwin_renew_backing(RenderChild& child, platform::WindowHandle window) {
    if (child.metafile == platform::Metafile{}) return;
    if (child.backing != platform::GdiObject{}) (void)platform::delete_object(child.backing);
    child.backing = {};
    child.backing_complete = false;
    // Cleared before the checks, so a failed attempt is not repeated at each replay.
    child.backing_to_make = false;
    if (rwin_settings().bit_restore == 0) return;
    const auto client = platform::client_rect(window);
    if (!client.ok() || client.value().empty()) return;
    auto screen = platform::get_dc(0);
    if (!screen.ok()) return;
    // Made from the screen, because a bitmap compatible with a fresh memory device context would
    // be monochrome.
    const auto bitmap = platform::create_compatible_bitmap(screen.value(), client.value().right,
                                                           client.value().bottom);
    (void)platform::release_dc(0, screen.value());
    if (bitmap.ok()) child.backing = bitmap.value();
}

// Plays the metafile record by record while still handing on messages. The replaying flag doubles
// as the cancel signal: a handler clears it and the callback ends the enumeration.
void rwin_replay(RenderChild& child, platform::WindowHandle window, bool active) {
    if (child.metafile == platform::Metafile{}) return;
    // Cleared at the start, so a request made by a handler during playback is still set
    // afterwards.
    child.replay_pending = false;
    child.replaying = true;
    child.progress_time = platform::tick_count_ms();
    child.records_played = 0;
    if (child.backing_to_make) rwin_renew_backing(child, window);
    const auto client_area = platform::client_rect(window);
    const platform::Rect client = client_area.ok() ? client_area.value() : platform::Rect{};
    const bool to_memory = child.backing != platform::GdiObject{};
    platform::DeviceContext dc{};
    if (to_memory) {
        auto memory = platform::create_compatible_dc({});
        if (memory.ok() && platform::select_object(memory.value(), child.backing).ok()) {
            dc = memory.value();
        } else if (memory.ok()) {
            (void)platform::delete_dc(memory.value());
        }
    } else {
        auto own = platform::get_dc(window);
        if (own.ok()) dc = own.value();
        child.replay_dc = dc;
        if (child.palette_object != platform::GdiObject{}) {
            (void)platform::unrealize_object(child.palette_object);
        }
    }
    // A backing bitmap that cannot be selected also ends here, without falling back to the window.
    if (dc == platform::DeviceContext{}) {
        child.replaying = false;
        return;
    }
    prepare_target(child, dc, client);
    select_child_palette(child, dc, active);
    int counter = 0;
    (void)platform::enum_metafile(
        dc, child.metafile,
        [&](platform::DeviceContext target, platform::HandleTable& table,
            std::span<std::uint8_t> record, int) {
            if (++counter > kRecordsBetweenMessages) {
                dispatch_waiting(child);
                counter = 0;
                const std::uint32_t now = platform::tick_count_ms();
                if (now - child.progress_time > kCaptionInterval) {
                    child.progress_time = now;
                    renew_caption(child, window, true);
                }
                // Handlers have just run and may have realized another palette, so the window gets
                // the child's again.
                if (!to_memory) select_child_palette(child, target, active);
            }
            // Tested after the messages, which may have cancelled; this record is then neither
            // played nor counted.
            if (!child.replaying) return 0;
            if (!passed_over(platform::meta_record_function(record))) {
                (void)platform::play_metafile_record(target, table, record);
            }
            // Passed-over records count too, so the caption's figure follows the enumeration.
            ++child.records_played;
            return 1;
        });
    // Read before replaying is cleared below, after which a finished replay would look cancelled.
    const bool cancelled = !child.replaying;
    (void)platform::select_palette(dc, platform::stock_object(platform::StockObject::kDefaultPalette),
                                   false);
    // The bitmap leaves this device context first, since GDI allows it in only one at a time and
    // rwin_paint_from_backing selects it into another.
    if (to_memory) {
        (void)platform::select_object(dc, platform::stock_object(platform::StockObject::kDefaultBitmap));
        (void)platform::delete_dc(dc);
        // A cancelled replay leaves a partial picture, which rwin_paint_from_backing then refuses
        // to copy.
        child.backing_complete = !cancelled;
        (void)platform::invalidate_rect(window, nullptr, false);
    } else {
        child.replay_dc = {};
        (void)platform::release_dc(window, dc);
    }
    child.records_played = 0;
    child.replaying = false;
    renew_caption(child, window, false);
}

// Copies the damaged part from the backing bitmap. False means nothing was copied, because the
// bitmap is absent, incomplete, outdated by a pending replay or not selectable, and the caller has
// to paint otherwise.
bool rwin_paint_from_backing(RenderChild& child, platform::DeviceContext dc,
                             platform::Rect damaged, bool active) {
    if (child.backing == platform::GdiObject{} || !child.backing_complete ||
        child.replay_pending) {
        return false;
    }
    auto memory = platform::create_compatible_dc(dc);
    if (!memory.ok()) return false;
    const bool selected = platform::select_object(memory.value(), child.backing).ok();
    if (selected) {
        // Both device contexts get the same palette, so colours match between the copy and the
        // window.
        select_child_palette(child, dc, active);
        select_child_palette(child, memory.value(), active);
        (void)platform::bit_blt(dc, {damaged.left, damaged.top},
                                {damaged.right - damaged.left, damaged.bottom - damaged.top},
                                memory.value(), {damaged.left, damaged.top},
                                platform::raster_op::kSourceCopy);
        (void)platform::select_palette(memory.value(),
                                       platform::stock_object(platform::StockObject::kDefaultPalette),
                                       false);
        (void)platform::select_object(memory.value(),
                                      platform::stock_object(platform::StockObject::kDefaultBitmap));
    }
    (void)platform::delete_dc(memory.value());
    return selected;
}
