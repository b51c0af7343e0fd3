// Logical palettes, their realisation, and the system palette.
#include "platform/draw/palettes.h"

#include <algorithm>

#include "platform/draw/gdi_log.h"
#include "platform/draw/gdi_table.h"
#include "platform/draw/metafile.h"
#include "platform/draw/metafile_recording.h"
#include "platform/draw/pixel_colors.h"

namespace platform {
namespace {

using detail::GdiState;
using detail::PaletteData;

// Keeps logical palettes and maps them onto one system palette of 256 entries shared by all
// contexts. A palette is created, selected into a context and then realised, which fills its
// system_index table by taking system slots over (foreground) or by picking nearest colours
// (background). A surface remembers in shown_palette the system colours its pixels were last
// matched to, and update_colors translates the pixels from there. The public calls hold a GdiLock
// while they touch this state. A context that records a metafile gets records instead of a
// mapping.
bool is_fixed_slot(const GdiState& state, int slot) {
    if (state.static_colors) return slot < 10 || slot > 245;
    return slot == 0 || slot == 255;
}

// Slots are handed out from the bottom on each call, so an unchanged palette lands on the same
// slots again. With static colours on, two equal flagless entries of a colour that is not static
// both map to slot 10, and the result is 1.
std::uint32_t realise_foreground(GdiState& state, PaletteData& palette) {
    // Marks the slots written by this call. A colour left in another free slot by an earlier
    // palette must not be matched, since a later entry of this loop may overwrite it.
    std::vector<bool> set_now(256, false);
    int next_free = 0;
    // Gives -1 once the free slots run out: after 236 of them with static colours on, after 254
    // with them off.
    const auto take_free_slot = [&]() -> int {
        while (next_free < 256 && is_fixed_slot(state, next_free)) ++next_free;
        return next_free < 256 ? next_free++ : -1;
    };
    std::uint32_t changed = 0;
    for (std::size_t i = 0; i < palette.entries.size(); ++i) {
        const PaletteEntry& entry = palette.entries[i];
        if (entry.flags & palette_flag::kExplicit) {
            // An explicit entry names its system index itself, so it takes no slot and does not
            // count as changed.
            palette.system_index[i] = entry.red;
            continue;
        }
        const detail::Rgb color{entry.red, entry.green, entry.blue};
        // Reserved and no-collapse entries skip the search because they must get a slot of their
        // own even when the colour is already there.
        if (!(entry.flags & (palette_flag::kReserved | palette_flag::kNoCollapse))) {
            int match = -1;
            for (int slot = 0; slot < 256 && match < 0; ++slot) {
                const PaletteEntry& system = state.system_palette[slot];
                if ((is_fixed_slot(state, slot) || set_now[slot]) && system.red == color.red &&
                    system.green == color.green && system.blue == color.blue) {
                    match = slot;
                }
            }
            if (match >= 0) {
                palette.system_index[i] = static_cast<std::uint8_t>(match);
                continue;
            }
        }
        const int slot = take_free_slot();
        if (slot < 0) {
            // Later flagless entries still go through the exact search first, so a repeated colour
            // keeps its slot even when none is free.
            palette.system_index[i] = detail::nearest_system_index(state, color);
            continue;
        }
        state.system_palette[slot] = {color.red, color.green, color.blue, entry.flags};
        set_now[slot] = true;
        palette.system_index[i] = static_cast<std::uint8_t>(slot);
        // Counts slots written, not colours that differ: realising the same palette twice gives
        // the same number both times.
        ++changed;
    }
    return changed;
}

// Only reads the system palette, so a background realisation cannot disturb the colours of the
// foreground one.
void realise_background(GdiState& state, PaletteData& palette) {
    for (std::size_t i = 0; i < palette.entries.size(); ++i) {
        const PaletteEntry& entry = palette.entries[i];
        palette.system_index[i] =
            (entry.flags & palette_flag::kExplicit)
                ? entry.red
                : detail::nearest_system_index(state, detail::entry_color(state, entry));
    }
}

detail::ColorTable system_colours(const GdiState& state) {
    detail::ColorTable colours;
    for (int i = 0; i < 256; ++i) {
        const PaletteEntry& entry = state.system_palette[i];
        colours[i] = {entry.red, entry.green, entry.blue};
    }
    return colours;
}

}  // namespace

Result<GdiObject> create_palette(std::span<const PaletteEntry> entries) {
    // A palette cannot ask for more entries than the system palette has, as an index in it must
    // fit one byte.
    if (entries.empty() || entries.size() > 256) {
        return detail::invalid_parameter("CreatePalette", "entry count outside 1 .. 256");
    }
    detail::GdiLock state;
    PaletteData palette;
    palette.entries.assign(entries.begin(), entries.end());
    const GdiObject handle = detail::add_object(*state, std::move(palette));
    log_gdi_call("CreatePalette",
                 {static_cast<std::int64_t>(entries.size()), handle_number(handle)});
    return handle;
}

Result<GdiObject> select_palette(DeviceContext handle, GdiObject palette, bool background) {
    log_gdi_call("SelectPalette",
                 {handle_number(handle), handle_number(palette), background ? 1 : 0});
    detail::GdiLock state;
    detail::DcData* dc = detail::find_dc(*state, handle);
    detail::GdiEntry* entry = detail::find_entry(*state, palette);
    // Both handles are checked before anything changes, so a failed call leaves the context and
    // the selection counts as they were.
    if (dc == nullptr || entry == nullptr || !std::holds_alternative<PaletteData>(entry->data)) {
        return detail::invalid_handle("SelectPalette");
    }
    // While recording, the context only remembers the handle; selection counts and the background
    // choice are left alone.
    if (dc->metafile != nullptr) {
        detail::record_selection(*state, *dc, palette);
        return std::exchange(dc->palette, palette);
    }
    // The old palette is released before the new one is counted, so selecting the same palette
    // again goes from 1 to 0 and back to 1. Stock palettes are not counted.
    if (detail::GdiEntry* old = detail::find_entry(*state, dc->palette); old && !old->stock) {
        --old->selections;
    }
    if (!entry->stock) ++entry->selections;
    dc->palette_background = background;
    return std::exchange(dc->palette, palette);
}

Result<std::uint32_t> realize_palette(DeviceContext handle) {
    log_gdi_call("RealizePalette", {handle_number(handle)});
    detail::GdiLock state;
    detail::DcData* dc = detail::find_dc(*state, handle);
    if (dc == nullptr) return detail::invalid_handle("RealizePalette");
    if (dc->metafile != nullptr) {
        detail::record_words(*dc, meta_function::kRealizePalette, {});
        return std::uint32_t{0};
    }
    auto* palette = detail::find_object<PaletteData>(*state, dc->palette);
    // A surface that is not 8-bit, or one with a colour table of its own, does not show the system
    // palette, so there is nothing to map and the palette is not marked as realised.
    if (dc->surface->bits() != 8 || dc->surface->color_table() || palette == nullptr) {
        return std::uint32_t{0};
    }
    std::uint32_t changed = 0;
    if (dc->palette_background) {
        realise_background(*state, *palette);
    } else {
        changed = realise_foreground(*state, *palette);
        // The snapshot is taken after the slots were written, so it holds the colours that pixels
        // drawn from now on refer to. A background realisation leaves the earlier snapshot.
        dc->surface->shown_palette() = system_colours(*state);
    }
    palette->realised = true;
    return changed;
}

Win32Error update_colors(DeviceContext handle) {
    log_gdi_call("UpdateColors", {handle_number(handle)});
    detail::GdiLock state;
    detail::DcData* dc = detail::find_dc(*state, handle);
    if (dc == nullptr) return detail::invalid_handle("UpdateColors");
    detail::Surface& surface = *dc->surface;
    const bool device = dc->kind == detail::DcKind::kWindow || dc->kind == detail::DcKind::kScreen;
    // Other contexts, memory bitmaps among them, count as success with their pixels untouched.
    if (!device || surface.bits() != 8 || surface.color_table()) return Win32Error::kSuccess;
    const detail::ColorTable now = system_colours(*state);
    // Without a snapshot it is unknown what the pixels showed, so they stay as they are and only
    // the snapshot is taken.
    if (surface.shown_palette()) {
        // One search per index instead of one per pixel: if index 20 showed red and red now sits
        // at 35, each pixel of 20 becomes 35.
        std::array<std::uint8_t, 256> remap{};
        for (int i = 0; i < 256; ++i) {
            remap[i] = detail::nearest_system_index(*state, (*surface.shown_palette())[i]);
        }
        for (int y = 0; y < surface.height(); ++y) {
            std::uint8_t* row = surface.row(y);
            for (int x = 0; x < surface.width(); ++x) row[x] = remap[row[x]];
        }
    }
    // The pixels now refer to the current system palette, so the snapshot must move with them;
    // otherwise the next call would translate them a second time from the old colours.
    surface.shown_palette() = now;
    return Win32Error::kSuccess;
}

Win32Error unrealize_object(GdiObject handle) {
    log_gdi_call("UnrealizeObject", {handle_number(handle)});
    detail::GdiLock state;
    auto* palette = detail::find_object<PaletteData>(*state, handle);
    if (palette == nullptr) return detail::invalid_handle("UnrealizeObject");
    // A stock palette keeps its flag, yet the call still succeeds. The mapping in system_index is
    // not cleared.
    if (!detail::find_entry(*state, handle)->stock) palette->realised = false;
    return Win32Error::kSuccess;
}

Result<std::vector<PaletteEntry>> palette_entries(GdiObject handle, std::uint32_t first,
                                                  std::uint32_t count) {
    detail::GdiLock state;
    auto* palette = detail::find_object<PaletteData>(*state, handle);
    if (palette == nullptr) return detail::invalid_handle("GetPaletteEntries");
    const std::size_t size = palette->entries.size();
    // Clamping both ends makes a start past the end give an empty list, not an error. With 16
    // entries, first 10 and count 10, the range is 10 to 16 and six entries come back.
    const std::size_t begin = std::min<std::size_t>(first, size);
    const std::size_t end = std::min<std::size_t>(begin + count, size);
    return std::vector<PaletteEntry>(palette->entries.begin() + begin,
                                     palette->entries.begin() + end);
}

Result<std::uint32_t> set_palette_entries(GdiObject handle, std::uint32_t first,
                                          std::span<const PaletteEntry> entries) {
    log_gdi_call("SetPaletteEntries",
                 {handle_number(handle), first, static_cast<std::int64_t>(entries.size())});
    detail::GdiLock state;
    detail::GdiEntry* entry = detail::find_entry(*state, handle);
    auto* palette = detail::find_object<PaletteData>(*state, handle);
    if (palette == nullptr) return detail::invalid_handle("SetPaletteEntries");
    // Here `entry` cannot be null, since the same handle has just given a palette.
    if (entry->stock) return detail::invalid_parameter("SetPaletteEntries", "a stock palette");
    std::uint32_t set = 0;
    // Stops at whichever ends first: with 16 entries, first 14 and five new ones, entries 14 and
    // 15 are replaced and the result is 2. A start past the end sets none.
    for (std::size_t i = first; i < palette->entries.size() && set < entries.size(); ++i) {
        palette->entries[i] = entries[set++];
    }
    return set;
}

Result<std::vector<PaletteEntry>> system_palette_entries(DeviceContext handle, std::uint32_t first,
                                                         std::uint32_t count) {
    detail::GdiLock state;
    // The context is only checked for being valid; the entries are the same whichever one is
    // passed.
    if (detail::find_dc(*state, handle) == nullptr) {
        return detail::invalid_handle("GetSystemPaletteEntries");
    }
    const std::size_t begin = std::min<std::size_t>(first, 256);
    const std::size_t end = std::min<std::size_t>(begin + count, 256);
    return std::vector<PaletteEntry>(state->system_palette.begin() + begin,
                                     state->system_palette.begin() + end);
}

Result<SystemPaletteUse> system_palette_use(DeviceContext handle) {
    detail::GdiLock state;
    if (detail::find_dc(*state, handle) == nullptr) {
        return detail::invalid_handle("GetSystemPaletteUse");
    }
    return state->static_colors ? SystemPaletteUse::kStatic : SystemPaletteUse::kNoStatic;
}

Result<SystemPaletteUse> set_system_palette_use(DeviceContext handle, SystemPaletteUse use) {
    log_gdi_call("SetSystemPaletteUse", {handle_number(handle), static_cast<int>(use)});
    // kError is a return value only, so it is refused here like any unknown number.
    if (use != SystemPaletteUse::kStatic && use != SystemPaletteUse::kNoStatic) {
        return detail::invalid_parameter("SetSystemPaletteUse", "neither static nor no-static");
    }
    detail::GdiLock state;
    if (detail::find_dc(*state, handle) == nullptr) {
        return detail::invalid_handle("SetSystemPaletteUse");
    }
    const SystemPaletteUse previous =
        state->static_colors ? SystemPaletteUse::kStatic : SystemPaletteUse::kNoStatic;
    state->static_colors = use == SystemPaletteUse::kStatic;
    // Only the static slots are rewritten; colours that palettes put in the others stay until a
    // realisation replaces them.
    if (state->static_colors) {
        for (int n = 0; n < detail::kStaticColorCount; ++n) {
            const detail::Rgb color = detail::static_color(n);
            state->system_palette[detail::static_color_slot(n)] = {color.red, color.green,
                                                                   color.blue, 0};
        }
    } else {
        // Just the two slots that remain fixed are set. The other static colours stay visible
        // until a foreground realisation takes their slots.
        state->system_palette[0] = {0, 0, 0, 0};
        state->system_palette[255] = {255, 255, 255, 0};
    }
    return previous;
}

}  // namespace platform
