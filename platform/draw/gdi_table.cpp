// The table of device contexts and drawing objects, with the stock objects and the system
// palette made at first use.
#include "platform/draw/gdi_table.h"

#include "platform/draw/display_settings.h"
#include "platform/draw/font_faces.h"
#include "platform/os_failure.h"
#include "platform/window.h"

namespace platform::detail {
namespace {

// Keeps the process-wide tables that turn handle numbers into contexts and objects, and creates
// the screen and window surfaces on demand. The first GdiLock builds the state with its system
// palette and stock objects; later ones only lock it. The helpers that take a GdiState do no
// locking themselves, so a caller holds a GdiLock for as long as it uses the state or a pointer
// found in it.
constexpr std::uint32_t kStockBase = 0x7F000000u;

constexpr std::array<Rgb, kStaticColorCount> kStaticColors = {{
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
}};

void add_stock(GdiState& state, int index, ObjectData data) {
    state.objects.emplace(kStockBase | index, GdiEntry{std::move(data), true, 0});
}

BrushData solid_brush(std::uint8_t grey) {
    return BrushData{0, 0, rgb(grey, grey, grey)};
}

PaletteData default_palette() {
    PaletteData palette;
    for (int n = 0; n < kStaticColorCount; ++n) {
        const Rgb color = static_color(n);
        palette.entries.push_back({color.red, color.green, color.blue, 0});
        // Records where the colour sits in the system palette: entry 10 is realised at slot 246.
        palette.system_index[n] = static_cast<std::uint8_t>(static_color_slot(n));
    }
    // Its colours are placed in the system palette by the GdiState constructor, so there is
    // nothing left to realise.
    palette.realised = true;
    return palette;
}

std::shared_ptr<Surface> display_surface() {
    const DisplaySettings settings = display_settings();
    return std::make_shared<Surface>(settings.width, settings.height,
                                     is_palette_display(settings) ? 8 : 32);
}

// Must test the same size and depth that display_surface uses; otherwise screen_surface would
// replace the screen, and lose its contents, on every call.
bool matches_display(const Surface& surface) {
    const DisplaySettings settings = display_settings();
    return surface.width() == settings.width && surface.height() == settings.height &&
           surface.bits() == (is_palette_display(settings) ? 8 : 32);
}

}  // namespace

int static_color_slot(int n) {
    // The first ten colours take the bottom slots and the rest the top: 9 stays 9, 10 becomes 246
    // and 19 becomes 255.
    return n < 10 ? n : 236 + n;
}

Rgb static_color(int n) {
    return kStaticColors[n];
}

GdiObject stock_handle(int index) {
    return GdiObject{kStockBase | static_cast<std::uint32_t>(index)};
}

GdiState::GdiState() {
    for (int n = 0; n < kStaticColorCount; ++n) {
        const Rgb color = static_color(n);
        system_palette[static_color_slot(n)] = {color.red, color.green, color.blue, 0};
    }
    add_stock(*this, 0, solid_brush(255));
    add_stock(*this, 1, solid_brush(192));
    add_stock(*this, 2, solid_brush(128));
    add_stock(*this, 3, solid_brush(64));
    add_stock(*this, 4, solid_brush(0));
    // Style 1 is the null brush and, at index 8 below, style 5 is the null pen; neither paints.
    add_stock(*this, 5, BrushData{1, 0, 0});
    add_stock(*this, 6, PenData{0, 1, rgb(255, 255, 255)});
    add_stock(*this, 7, PenData{0, 1, 0});
    add_stock(*this, 8, PenData{5, 1, 0});
    LogFont system_font;
    system_font.face_name = "System";
    // Number 15 is left out because it belongs to the default palette. The font numbers listed all
    // give the same System face.
    for (const int index : {10, 11, 12, 13, 14, 16}) {
        add_stock(*this, index, realize_font(system_font));
    }
    // selected_palette dereferences this entry unchecked, so it must exist and hold a PaletteData.
    add_stock(*this, 15, default_palette());
    add_stock(*this, 21, BitmapData{std::make_shared<Surface>(1, 1, 32), {}, false, {}});
}

// The mutex is not recursive: code that already holds a GdiLock must not make another, nor call a
// public drawing function that does. The GdiState constructor must not make one either, as it runs
// while the static state is being initialised.
GdiLock::GdiLock() {
    static std::mutex mutex;
    static GdiState state;
    lock_ = std::unique_lock(mutex);
    state_ = &state;
}

GdiObject add_object(GdiState& state, ObjectData data) {
    // Objects and contexts draw on one counter, so their handles do not share numbers. It starts
    // at 0x100, leaving 0 to mean none and staying well below the stock handles.
    const std::uint32_t handle = state.next_handle++;
    state.objects.emplace(handle, GdiEntry{std::move(data), false, 0});
    return GdiObject{handle};
}

DeviceContext add_context(GdiState& state, DcData data) {
    const std::uint32_t handle = state.next_handle++;
    state.contexts.emplace(handle, std::move(data));
    return DeviceContext{handle};
}

GdiEntry* find_entry(GdiState& state, GdiObject object) {
    const auto found = state.objects.find(static_cast<std::uint32_t>(object));
    // The pointer survives later insertions, even a rehash of the map, but not the erasure of its
    // own entry.
    return found != state.objects.end() ? &found->second : nullptr;
}

DcData* find_dc(GdiState& state, DeviceContext dc) {
    const auto found = state.contexts.find(static_cast<std::uint32_t>(dc));
    return found != state.contexts.end() ? &found->second : nullptr;
}

Win32Error invalid_handle(std::string_view call) {
    return record_failure(call, "", Win32Error::kInvalidHandle, "no such handle");
}

Win32Error invalid_parameter(std::string_view call, std::string_view detail) {
    return record_failure(call, "", Win32Error::kInvalidParameter, detail);
}

std::shared_ptr<Surface> screen_surface(GdiState& state) {
    // Whoever still shares the old surface keeps it alive; only later requests get the new one.
    if (state.screen == nullptr || !matches_display(*state.screen))
        state.screen = display_surface();
    return state.screen;
}

std::shared_ptr<Surface> window_surface(GdiState& state, WindowHandle window) {
    // Drops the surfaces of windows that no longer exist. The check on the next line comes before
    // operator[], which would otherwise add an entry for a dead window.
    std::erase_if(state.windows, [](const auto& item) { return !is_window(item.first); });
    if (!is_window(window)) return nullptr;
    auto& surface = state.windows[window];
    // Made once and then kept, even if the display settings change, unlike the screen's surface.
    if (surface == nullptr) surface = display_surface();
    return surface;
}

const PaletteData& selected_palette(GdiState& state, const DcData& dc) {
    const PaletteData* palette = find_object<PaletteData>(state, dc.palette);
    return palette != nullptr ? *palette : *find_object<PaletteData>(state, stock_handle(15));
}

}  // namespace platform::detail
