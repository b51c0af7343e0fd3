// The GDI device: construction, its virtual operations, the GDI palette and the saved states.
#include "graphics/gdi_device.h"

#include "graphics/image_conversion.h"
#include "platform/draw/bitmaps.h"
#include "platform/draw/device_caps.h"
#include "platform/draw/device_context.h"
#include "platform/draw/regions.h"
#include "platform/os_version.h"

namespace {

using platform::PaletteEntry;
namespace flag = platform::palette_flag;

// Sets up a device that draws into a window through GDI, keeps its logical palette in step with
// the physical one and brackets each redraw. The constructor probes the screen before it installs
// the entries, because the drawing entries depend on the colour system found. start() then takes
// the window and context that the later calls use. begin_drawing pushes the context's state and
// end_drawing pops it, so the two must pair. The pen and brush cache is shared with the drawing
// entries and emptied at the end of a redraw.
int windows_kind_of(std::uint32_t version) {
    // NT gives 0 whatever its version. Otherwise the low byte is the major version: 3 gives 1
    // (Win32s), 4 gives 2 (Windows 95).
    if ((version & platform::kVersionNotNT) == 0) return 0;
    return (version & 0xFF) < 4 ? 1 : 2;
}

template <class T>
T value_or(const platform::Result<T>& result, T fallback = T{}) {
    return result ? *result : fallback;
}

// A capability that cannot be read counts as 0, so a failed raster-caps query makes the display
// true colour.
int device_cap(platform::DeviceContext dc, int item) {
    const auto value = platform::device_caps(dc, item);
    return value ? *value : 0;
}

}  // namespace

GDI_Device::GDI_Device() : windows_kind(windows_kind_of(platform::version_word())) {
    // The 10 x 10 area is only a placeholder: set_clip gives the region its real rectangle before
    // selecting it.
    if (const auto region = platform::create_rect_region({0, 0, 10, 10})) clip_region = *region;
    const platform::WindowHandle desktop = platform::desktop_window();
    const auto screen = platform::get_dc(desktop);
    const platform::DeviceContext screen_dc = screen ? *screen : platform::DeviceContext{};
    // Must run before GDI_Set_Drawing_Entries, which asks palette_display() which image routines
    // to install.
    set_display_options(screen_dc);
    choose_buffer_kind(screen_dc);
    GDI_Set_Frame_Buffer_Entries(*this);
    GDI_Set_Drawing_Entries(*this);
    if (screen) (void)platform::release_dc(desktop, screen_dc);
}

GDI_Device::~GDI_Device() {
    if (gdi_palette != platform::GdiObject{}) (void)platform::delete_object(gdi_palette);
    if (clip_region != platform::GdiObject{}) (void)platform::delete_object(clip_region);
    if (wing_context != platform::DeviceContext{}) (void)platform::delete_dc(wing_context);
    delete gdi_font_engine;
    forget_objects();
}

bool GDI_Device::palette_display() const {
    return physical.color_system() == ZT_COLOR_SYSTEM_DEFAULT;
}

void GDI_Device::set_display_options(platform::DeviceContext screen) {
    physical.set_buffer_depth(1);
    physical.set_pixel_aspect(1.0f);
    physical.set_window_origin({0, 0});
    physical.set_window_size({device_cap(screen, platform::device_cap::kHorizontalResolution),
                              device_cap(screen, platform::device_cap::kVerticalResolution)});
    physical.set_clipping_fudge({-0.4999f, 1.4999f, -1.4999f, 0.4999f});
    if ((device_cap(screen, platform::device_cap::kRasterCaps) & platform::kRcPalette) != 0) {
        physical.set_color_system(ZT_COLOR_SYSTEM_DEFAULT);
        ZT_Palette palette;
        if (const auto system = platform::system_palette_entries(screen, 0, 256)) {
            for (int i = 0; i < 256 && i < static_cast<int>(system->size()); ++i) {
                // Only the static colours at both ends are taken from the system; entries 10 to
                // 245 keep the state of a new palette.
                if (i >= 10 && i < 246) continue;
                const PaletteEntry& entry = (*system)[i];
                palette.set_color(i, ZT_RGB32(entry.red, entry.green, entry.blue, 255));
            }
        }
        physical.set_palette(palette);
    } else {
        physical.set_color_system(static_cast<ZT_Color_System>(1));
    }
}

void GDI_Device::choose_buffer_kind(platform::DeviceContext screen) {
    platform::BitmapInfo probe;
    probe.width = 10;
    probe.height = 10;
    probe.bit_count = 8;
    // With kPalColors the colour table holds 16-bit palette indices instead of RGB values, so the
    // probe passes the identity table.
    probe.indices = GDI_Palette_Indices();
    // The bitmap only proves that sections can be made, so it is deleted at once.
    if (const auto section =
            platform::create_dib_section(screen, probe, platform::ColorUse::kPalColors)) {
        (void)platform::delete_object(section->bitmap);
        buffer_kind = 2;
        return;
    }
    if (auto loaded = platform::load_wing()) {
        wing = std::move(*loaded);
        wing_context = wing->entries.create_dc();
        buffer_kind = 1;
        return;
    }
    buffer_kind = 0;
}

ZT_Font_Engine* GDI_Device::font_engine() const {
    // The engine is built with the context held at the first call, so start() has to come earlier.
    // The member is mutable to let this const method store it; later calls return the same engine.
    if (gdi_font_engine == nullptr) gdi_font_engine = new GDI_Font_Engine(context);
    return gdi_font_engine;
}

void GDI_Device::start() {
    window = static_cast<platform::WindowHandle>(current_device.window_id());
    context = static_cast<platform::DeviceContext>(current_device.context_id());
    if (const auto client = platform::client_rect(window)) {
        // A client height of 480 gives 479: library row 0 lands on GDI row 479 and library row 479
        // on GDI row 0.
        bottom_row = client->bottom - 1;
    } else {
        bottom_row = current.window_size().y - 1;
    }
    // Polylines still waiting in the old batch are dropped. counts is only reserved, as it grows
    // by push_back, while points is given its full size because add_polyline measures the room by
    // points.size().
    batch = GDI_Polyline_Batch{};
    batch.counts.reserve(GDI_Polyline_Batch::kCountSlots);
    batch.points.resize(GDI_Polyline_Batch::kFirstPointRoom);
}

void GDI_Device::update_area(const ZT_Int_Rectangle&) {
    // The device's own batch has to reach GDI first, or gdi_flush would not cover the polylines
    // waiting in it.
    GDI_Flush_Batch(*this);
    if (!win32s()) (void)platform::gdi_flush();
}

platform::GdiObject GDI_Device::make_identity_palette() {
    std::array<PaletteEntry, 256> entries{};
    const auto use = platform::system_palette_use(context);
    const platform::SystemPaletteUse kind = use ? *use : platform::SystemPaletteUse::kError;
    if (kind == platform::SystemPaletteUse::kStatic) {
        // With 20 static colours half is 10, so the loop below treats 0-9 and 246-255 as system
        // entries and 10-245 as the device's own.
        const int half = device_cap(context, platform::device_cap::kNumColors) / 2;
        if (const auto system = platform::system_palette_entries(context, 0, 256)) {
            for (std::size_t i = 0; i < system->size() && i < 256; ++i) entries[i] = (*system)[i];
        }
        for (int i = 0; i < 256; ++i) {
            if (i < half || i >= 256 - half) {
                // An explicit entry holds a system palette index in its low word, with the low
                // byte in red and the high byte in green: i = 250 gives red 250, green 0.
                entries[i] = {static_cast<std::uint8_t>(i & 0xFF),
                              static_cast<std::uint8_t>(i >> 8), 0, flag::kExplicit};
            } else {
                entries[i] = palette_buffer[i];
                // kNoCollapse stops GDI from matching the colour to an equal system entry, which
                // would break the one-to-one order of indices.
                entries[i].flags = flag::kNoCollapse;
            }
        }
    } else if (kind == platform::SystemPaletteUse::kNoStatic) {
        palette_buffer[0] = {0, 0, 0, 0};
        palette_buffer[255] = {255, 255, 255, 0};
        entries = palette_buffer;
        // Entries 0 and 255 are left with flags 0, so GDI may match them to existing black and
        // white entries.
        for (int i = 1; i < 255; ++i) entries[i].flags = flag::kNoCollapse;
    }
    const auto palette = platform::create_palette(entries);
    return palette ? *palette : platform::GdiObject{};
}

void GDI_Device::device_options_changed() {
    // Selecting the default palette takes gdi_palette out of the context, if it was there, so that
    // it can be deleted below. The displaced palette is remembered for the end.
    const auto displaced = platform::select_palette(
        context, platform::stock_object(platform::StockObject::kDefaultPalette), false);
    const ZT_Palette& palette = physical.palette();
    for (int i = 0; i < 256; ++i) {
        const ZT_Palette_Entry entry = palette.entry(i);
        // Entries with no users become black with flags 0, so they do not claim slots of their
        // own.
        palette_buffer[i] = entry.use_count != 0 ? PaletteEntry{entry.color.red, entry.color.green,
                                                                entry.color.blue, flag::kNoCollapse}
                                                 : PaletteEntry{};
    }
    platform::GdiObject made{};
    if (palette_display()) {
        // Realising a palette of 256 black entries on the screen frees the system palette's
        // entries, so the identity palette below gets them in order.
        const std::array<PaletteEntry, 256> black = [] {
            std::array<PaletteEntry, 256> entries{};
            for (PaletteEntry& entry : entries) entry.flags = flag::kNoCollapse;
            return entries;
        }();
        if (const auto temporary = platform::create_palette(black)) {
            // Window 0 gives the context of the whole screen.
            if (const auto screen = platform::get_dc(0)) {
                const auto previous = platform::select_palette(*screen, *temporary, false);
                if (gdi_palette != platform::GdiObject{}) {
                    (void)platform::unrealize_object(gdi_palette);
                }
                (void)platform::realize_palette(*screen);
                // The temporary palette has to leave the screen context before it can be deleted.
                if (previous) (void)platform::select_palette(*screen, *previous, false);
                (void)platform::release_dc(0, *screen);
            }
            (void)platform::delete_object(*temporary);
        }
        made = make_identity_palette();
    } else if (const auto direct = platform::create_palette(palette_buffer)) {
        made = *direct;
    }
    const platform::GdiObject old = gdi_palette;
    if (old != platform::GdiObject{}) (void)platform::delete_object(old);
    gdi_palette = made;
    // When no palette could be made, the context stays on the default palette selected at the top.
    if (made == platform::GdiObject{}) return;
    (void)platform::select_palette(context, made, false);
    (void)platform::realize_palette(context);
    // The palette displaced may have been the one just replaced (options changed while
    // drawing): then the new one stays selected.
    if (displaced && *displaced != old) (void)platform::select_palette(context, *displaced, false);
}

void GDI_Device::begin_drawing() {
    GDI_Saved_State state;
    state.context = context;
    // Selecting a stock object returns the one it displaces, so this both clears the context and
    // records what to restore. A failed selection is recorded as an empty handle.
    const auto select = [&](platform::StockObject which) {
        const auto displaced = platform::select_object(context, platform::stock_object(which));
        return displaced ? *displaced : platform::GdiObject{};
    };
    if (const auto palette = platform::select_palette(
            context, platform::stock_object(platform::StockObject::kDefaultPalette), false)) {
        state.palette = *palette;
    }
    state.brush = select(platform::StockObject::kNullBrush);
    state.pen = select(platform::StockObject::kNullPen);
    state.font = select(platform::StockObject::kSystemFont);
    // GDI copies the clip into an existing region, so an empty one is made first. It is kept only
    // when the context has a clip, and end_drawing then deletes it.
    if (const auto copy = platform::create_rect_region({0, 0, 0, 0})) {
        const auto has_clip = platform::get_clip_region(context, *copy);
        if (has_clip && *has_clip) {
            state.clip = *copy;
        } else {
            (void)platform::delete_object(*copy);
        }
    }
    // From here the attributes are only read, not changed; a failed read is saved as 0.
    state.background_color = value_or(platform::get_background_color(context));
    state.background_mode = value_or(platform::get_background_mode(context));
    state.text_align = value_or(platform::get_text_align(context));
    state.text_color = value_or(platform::get_text_color(context));
    state.rop2 = value_or(platform::get_rop2(context));
    saved_states.push_back(state);
    // The caller's palette was recorded above, so this one can replace it until end_drawing.
    if (gdi_palette != platform::GdiObject{}) {
        (void)platform::select_palette(context, gdi_palette, false);
    }
}

void GDI_Device::end_drawing() {
    // Waiting polylines still need the pen, modes and clip they were gathered under, so they go
    // out before anything is restored.
    GDI_Flush_Batch(*this);
    if (!saved_states.empty()) {
        const GDI_Saved_State state = saved_states.back();
        saved_states.pop_back();
        const platform::DeviceContext dc = state.context;
        (void)platform::select_palette(dc, state.palette, false);
        (void)platform::select_object(dc, state.brush);
        (void)platform::select_object(dc, state.pen);
        (void)platform::select_object(dc, state.font);
        (void)platform::select_clip_region(dc, state.clip);
        // Selecting a clip region copies it, so the saved one can be deleted straight away.
        if (state.clip != platform::GdiObject{}) (void)platform::delete_object(state.clip);
        (void)platform::set_background_color(dc, state.background_color);
        (void)platform::set_background_mode(dc, state.background_mode);
        (void)platform::set_text_align(dc, state.text_align);
        (void)platform::set_text_color(dc, state.text_color);
        (void)platform::set_rop2(dc, state.rop2);
        // Restoring the old pen and brush displaced the cached ones, so forget_objects need not
        // select stock objects before deleting them.
        cache.pen_selected = cache.brush_selected = platform::GdiObject{};
    }
    forget_objects();
    // The restored attributes no longer match the cached values, so the next redraw has to set
    // them all again.
    cache.invalidate();
}

void GDI_Device::forget_objects() {
    // A pen or brush still selected (no state was restored) is displaced first, so it can go.
    if (cache.pen_selected != platform::GdiObject{}) {
        (void)platform::select_object(context,
                                      platform::stock_object(platform::StockObject::kNullPen));
    }
    if (cache.brush_selected != platform::GdiObject{}) {
        (void)platform::select_object(context,
                                      platform::stock_object(platform::StockObject::kNullBrush));
    }
    // The handles are emptied after deletion, so calling this again, as the destructor does after
    // end_drawing, deletes nothing twice.
    for (platform::GdiObject* made : {&cache.pen_made, &cache.brush_made}) {
        if (*made != platform::GdiObject{}) (void)platform::delete_object(*made);
        *made = platform::GdiObject{};
    }
    cache.pen_selected = cache.brush_selected = platform::GdiObject{};
}

// C linkage leaves the name undecorated, so the factory can be found in its module by name.
extern "C" ZT_Device* ZD_Device() {
    return new GDI_Device;
}
