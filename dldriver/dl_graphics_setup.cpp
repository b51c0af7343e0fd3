// The graphics object's set-up on the host's window: device, frame buffer, renditions and
// palette, and what a palette change renews.
#include <algorithm>

#include "dldriver/dl_graphics.h"
#include "dldriver/dl_messages.h"
#include "dldriver/dl_text_screen.h"
#include "dldriver/dl_viewport.h"
#include "graphics/action_call.h"
#include "graphics/gdi_device.h"
#include "graphics/buffer_renderer.h"
#include "platform/draw/device_caps.h"
#include "platform/draw/device_context.h"
#include "platform/draw/palettes.h"

namespace {

ZT_RGB32 rgb32(platform::ColorRef c) {
    return ZT_RGB32(platform::red_of(c), platform::green_of(c), platform::blue_of(c), 255);
}

// 256 entries of a palette, missing ones black.
std::array<platform::PaletteEntry, 256> entries_of(platform::GdiObject palette) {
    std::array<platform::PaletteEntry, 256> out{};
    if (const auto read = platform::palette_entries(palette, 0, 256); read.ok())
        std::copy_n(read->begin(), std::min<std::size_t>(read->size(), 256), out.begin());
    return out;
}

// A failed read gives all zero entries, so two failed reads in a row compare equal and
// palette_changed sees no change.
std::array<platform::PaletteEntry, 256> system_entries(platform::DeviceContext dc) {
    std::array<platform::PaletteEntry, 256> out{};
    if (const auto read = platform::system_palette_entries(dc, 0, 256); read.ok())
        std::copy_n(read->begin(), std::min<std::size_t>(read->size(), 256), out.begin());
    return out;
}

// A failed query counts as 0, which makes initialize_graphics treat the context as not
// palette-based.
int caps(platform::DeviceContext dc, int item) {
    const auto value = platform::device_caps(dc, item);
    return value.ok() ? value.value() : 0;
}

}  // namespace

DL_Graphics::DL_Graphics() = default;

DL_Graphics::~DL_Graphics() {
    // Nothing is drawn any more: queued and pending drawing is dropped.
    for (int i = 0; i < queued_; ++i) delete queue_[i].drawable;
    // Zeroed so that the same loop in shutdown does not delete these drawables again.
    queued_ = 0;
    // Pending drawing is dropped in every listed viewport before the first one is deleted. The
    // deleting loop takes the head each time and ends only because a viewport unlinks itself when
    // it goes.
    for (DL_Viewport* v = viewports_; v != nullptr; v = v->next) v->drop_pending();
    while (viewports_ != nullptr) delete viewports_;
    // The placeholder is in no list, so the loop above does not reach it. It goes before shutdown
    // releases the device its lists were bound to.
    placeholder_.reset();
    shutdown();
}

bool DL_Graphics::initialize_graphics(const DL_Screen_Objects& screen,
                                      const DL_Graphics_Settings& settings, const DL_Extent& area,
                                      bool aerial_object) {
    screen_ = screen;
    threshold = settings.threshold;
    erase_repair = settings.erase_repair;
    target_choice_due = true;
    window_rect = area;
    aerial = aerial_object;
    palette_device = (caps(screen.dc, platform::device_cap::kRasterCaps) &
                       platform::kRcPalette) != 0 &&
                      caps(screen.dc, platform::device_cap::kBitsPerPixel) == 8;
    if (screen.window == 0) return false;
    const auto client = platform::client_rect(screen.window);
    if (!client.ok()) return false;
    // With y up, row 0 is the client area's last row: a client height of 600 gives 599 here.
    bottom_row_ = client->bottom - client->top - 1;
    window_rect.max_x = std::min(window_rect.max_x, client->right - client->left - 1);
    window_rect.max_y = std::min(window_rect.max_y, client->bottom - client->top - 1);
    // The size runs from pixel 0, not from the area's minimum: an area of x 100..799 asks for a
    // width of 800, so window pixel coordinates hold unchanged on the device.
    const ZT_Int_XY size{window_rect.max_x + 1, window_rect.max_y + 1};

    owned_device_.reset(ZD_Device());
    if (owned_device_ == nullptr) {
        DL_Error_Box(DL_STRING_NO_DEVICE, settings.device_module);
        return false;
    }
    device = owned_device_.get();
    device->requested_device.window_id(static_cast<long>(screen.window));
    device->requested_device.context_id(static_cast<long>(screen.dc));
    device->requested.set_window_origin({0, 0});
    device->requested.set_window_size(size);
    // This call establishes the device once itself, so the window, context and size have to be
    // requested before it. It leaves the merged palette only requested; the establish below
    // applies it.
    set_palette(screen.palette);
    device->requested.set_color_system(static_cast<ZT_Color_System>(0));
    device->establish();
    // Read after the device is established, so that whatever this did to the palettes is not later
    // taken for a change.
    seen_ = read_palettes();

    // When this branch is skipped, frame_buffer keeps the null that construction or shutdown left,
    // and choose_target then stays with the device.
    if (threshold <= kNeverFrameBuffer && !aerial) {
        owned_frame_buffer_.reset(ZD_Renderer(device));
        if (owned_frame_buffer_ == nullptr) {
            DL_Error_Box(DL_STRING_NO_RENDERER, settings.renderer_module);
            // The plain pointer is cleared along with its owner, since palette_changed tests it to
            // learn whether there is a device.
            device = nullptr;
            owned_device_.reset();
            return false;
        }
        frame_buffer = owned_frame_buffer_.get();
        frame_buffer->requested.set_buffer_depth(1);
        frame_buffer->requested.set_window_size(size);
        frame_buffer->establish();
    }

    // Needs the colour map that set_palette filled, because the text rendition's line colour is
    // looked up in it.
    set_renditions();
    add_damage(kDL_Full_Extent);
    if (frame_buffer != nullptr) {
        // Rectangle entries take inclusive bounds.
        fill_background(*frame_buffer, window_rect.min_x, window_rect.max_x, window_rect.min_y,
                        window_rect.max_y);
    }
    // Viewports outlive shutdown, so their lists may still refer to a released device; both kinds
    // of list move to the new one before the renditions are taken again.
    const auto rebind = [this](DL_Viewport& v) {
        v.bind_renderer(device);
        v.bind_temporary(device);
        v.refresh_renditions();
    };
    for (DL_Viewport* v = viewports_; v != nullptr; v = v->next) {
        rebind(*v);
        // Rectangles only shrink here: x 0..999 in a window of 0..799 becomes 0..799, and one
        // wholly outside becomes the empty extent. A larger window does not widen them again.
        if (!DL_Extent_Is_Empty(v->screen_rect) && !DL_Extent_Inside(v->screen_rect, window_rect))
            v->set_screen_rect(DL_Extent_Intersection(v->screen_rect, window_rect));
    }
    rebind(*null_viewport());
    // The target is set to what the viewports were just bound to, so choose_target rebinds them
    // only if it picks the frame buffer.
    target = device;
    choose_target();
    initialised_ = true;
    return true;
}

// What was made on the device goes before the device itself: text screen, renditions, then frame
// buffer. Calling it again, or before any initialisation, finds only nulls and empty optionals and
// does no harm.
void DL_Graphics::shutdown() {
    for (int i = 0; i < queued_; ++i) delete queue_[i].drawable;
    queued_ = 0;
    text_screen.reset();
    release_renditions();
    frame_buffer = nullptr;
    owned_frame_buffer_.reset();
    device = nullptr;
    target = nullptr;
    // Only forgotten, not deleted: it goes with the device's font engine.
    host_font_ = nullptr;
    owned_device_.reset();
    initialised_ = false;
}

// The renditions are copies of one another: erase and text start from background, highlight from
// text. A setting meant for all of them, such as the font, must therefore be in background before
// the first copy.
void DL_Graphics::set_renditions() {
    background.emplace(device);
    background->set_text_color(rgb32(screen_.text_color));
    set_text_font();
    for (auto set : {&ZT_Rendition::set_line_color, &ZT_Rendition::set_face_color,
                     &ZT_Rendition::set_face_contrast, &ZT_Rendition::set_background_color}) {
        ((*background).*set)(rgb32(screen_.background_color));
    }
    erase.emplace(*background);
    erase->set_face_color(rgb32(screen_.erase_color));
    erase->set_line_color(rgb32(screen_.erase_color));
    erase->w_misc_rendition()->drawing_mode = 7;
    text.emplace(*background);
    text->set_face_color(rgb32(screen_.text_background));
    text->set_background_color(rgb32(screen_.text_background));
    // Colour 7 is entry 25 of the colour map, as the map starts at colour -18. The index is fixed
    // at this moment, so a new colour map calls for new renditions.
    text->set_line_color_index(palette_index(7));
    highlight.emplace(*text);
    // Only background, face and text colours change; the line colour stays the one copied from
    // text.
    highlight->set_background_color(rgb32(screen_.text_color));
    highlight->set_face_color(rgb32(screen_.text_color));
    highlight->set_text_color(rgb32(screen_.text_background));
}

void DL_Graphics::release_renditions() {
    highlight.reset();
    text.reset();
    erase.reset();
    background.reset();
}

DL_Graphics::Seen_Palettes DL_Graphics::read_palettes() const {
    Seen_Palettes seen;
    // Without a palette device the host palette's entries are kept in the system field and
    // selected stays all zero, which is why palette_changed compares only system in that case.
    if (!palette_device) {
        seen.system = entries_of(screen_.palette);
        return seen;
    }
    seen.system = system_entries(screen_.dc);
    // The palette selected in the context: the stock palette in for a moment shows it.
    const auto selected = platform::select_palette(
        screen_.dc, platform::stock_object(platform::StockObject::kDefaultPalette), false);
    // The previous palette is known only as the result of selecting another, so it must be
    // selected again once read, or the context would be left with the stock palette. If the
    // selection fails, the entries stay zero.
    if (selected.ok()) {
        seen.selected = entries_of(selected.value());
        (void)platform::select_palette(screen_.dc, selected.value(), false);
    }
    return seen;
}

void DL_Graphics::set_palette(platform::GdiObject palette) {
    const auto given = entries_of(palette);
    // On a palette device the free entries take the colours the system palette holds now, while
    // the colour map below is still matched from the host palette's own entries.
    const auto source = palette_device ? system_entries(screen_.dc) : given;
    // An empty palette is established first, so that the current palette read back shows which
    // entries the device itself has in use.
    device->requested.set_palette(ZT_Palette());
    device->establish();
    ZT_Palette merged = device->current.palette();
    // Entries the device keeps for itself stay; the others take the host's colours.
    for (int i = 255; i >= 0; --i) {
        if (merged.entry(i).use_count != 0) continue;
        const platform::PaletteEntry& e = source[static_cast<std::size_t>(i)];
        merged.set_color(i, ZT_RGB32(e.red, e.green, e.blue, 255));
    }
    // Only requested here: both callers establish the device afterwards.
    device->requested.set_palette(merged);
    map_colours(given, merged);
}

bool DL_Graphics::palette_changed() {
    const Seen_Palettes now = read_palettes();
    const bool changed =
        palette_device ? now.selected != seen_.selected || now.system != seen_.system
                        : now.system != seen_.system;
    if (!changed) return false;
    // Without a device there is nothing to rebuild, but the new palettes are still remembered and
    // the screen marked.
    if (device != nullptr) {
        platform::GdiObject selected = screen_.palette;
        // The palette to follow is the one selected in the context now, which may differ from the
        // one given at initialisation; that one is used when the context cannot tell.
        if (palette_device) {
            const auto in_dc = platform::current_object(screen_.dc, platform::ObjectType::kPalette);
            if (in_dc.ok()) selected = in_dc.value();
        }
        set_palette(selected);
        device->establish();
        // The old renditions hold an index from the previous colour map, so they are made again
        // after set_palette, and the viewports refresh from them last.
        release_renditions();
        set_renditions();
        for (DL_Viewport* v = viewports_; v != nullptr; v = v->next) v->refresh_renditions();
    }
    seen_ = now;
    // The same steps as add_redraw with the full extent: when the redraw rectangle already covers
    // everything, the viewports are not marked again.
    if (DL_Extent_Grow(redraw_rect, kDL_Full_Extent)) {
        for (DL_Viewport* v = viewports_; v != nullptr; v = v->next) {
            if (!DL_Extent_Inside(v->screen_rect, redraw_rect)) continue;
            v->mark_redraw_full();
            v->mark_erase_full();
        }
    }
    return true;
}

DL_Viewport* DL_Graphics::new_viewport() {
    // The viewport links itself into the list, and one still there when the graphics object goes
    // is deleted by its destructor.
    auto* v = new DL_Viewport(*this);
    // Temporary drawing always goes straight to the device.
    for (int n = 1; n < DL_Viewport::kLists; ++n) v->list(n).set_renderer(device);
    // List 0 holds the long-term drawing and follows the target, so it may start on the frame
    // buffer; choose_target moves it when the target changes.
    v->list(0).set_renderer(target);
    return v;
}

DL_Viewport* DL_Graphics::null_viewport() {
    if (placeholder_ == nullptr) {
        placeholder_ = std::make_unique<DL_Viewport>(*this);
        // The constructor has linked it like any other viewport. It is taken out so that the loops
        // over the list, such as those of choose_target and add_damage, pass it by.
        unlink_viewport(*placeholder_);
    }
    return placeholder_.get();
}

void DL_Graphics::flush_pending(const DL_Extent& r) {
    // Waiting drawables must be in their lists before the clearing, or they would be drawn after
    // it and stay. With r at x 0..99 and matching rows, a viewport at 10..50 then loses all its
    // temporary drawing, one at 50..150 only what lies in 50..99.
    flush_all();
    for (DL_Viewport* v = viewports_; v != nullptr; v = v->next) {
        if (DL_Extent_Inside(v->screen_rect, r)) {
            v->clear_temporary();
        } else if (DL_Extents_Overlap(v->screen_rect, r)) {
            v->clear_in_rect(r);
        }
    }
}
