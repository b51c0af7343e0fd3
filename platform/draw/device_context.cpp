// Device contexts, object selection and deletion, drawing attributes, client areas.
#include "platform/draw/device_context.h"

#include <iterator>
#include <variant>

#include "platform/draw/display_settings.h"
#include "platform/draw/gdi_log.h"
#include "platform/draw/gdi_table.h"
#include "platform/draw/metafile.h"
#include "platform/draw/metafile_recording.h"
#include "platform/draw/pens_brushes.h"
#include "platform/draw/raster_ops.h"
#include "platform/os_failure.h"
#include "platform/window.h"

namespace platform {
namespace {

using detail::DcData;
using detail::GdiLock;
using detail::GdiState;

// Keeps the device contexts and decides which objects and which surface each one draws with.
// get_dc and create_compatible_dc build a context through new_context and enter it in the shared
// GDI state; select_object swaps the objects in its slots, and delete_dc gives them back before
// dropping it. Functions that look up a context or object hold a GdiLock for as long as they use
// the pointer. Selection counts on objects and the selected_in mark on bitmaps tie objects to
// contexts: delete_object refuses while either is set, so code that changes a slot outside a
// metafile context has to keep both right.
constexpr WindowHandle kDesktopWindow = 1;  // process 0, slot 1: never a real window

// Returns the context by value; it has no handle until the caller passes it to add_context. The
// slots are filled without counting, because stock objects are never counted. For a memory context
// the surface passed in is replaced by the stock bitmap's, so callers may pass null.
DcData new_context(GdiState& state, detail::DcKind kind, WindowHandle window,
                   std::shared_ptr<detail::Surface> surface) {
    DcData dc;
    dc.kind = kind;
    dc.window = window;
    dc.surface = std::move(surface);
    dc.pen = stock_object(StockObject::kBlackPen);
    dc.brush = stock_object(StockObject::kWhiteBrush);
    dc.font = stock_object(StockObject::kSystemFont);
    dc.palette = stock_object(StockObject::kDefaultPalette);
    if (kind == detail::DcKind::kMemory) {
        dc.bitmap = stock_object(StockObject::kDefaultBitmap);
        dc.surface = detail::find_object<detail::BitmapData>(state, dc.bitmap)->surface;
    }
    return dc;
}

// Counts a selection of `object` in or out (stock objects are never counted).
void count_selection(GdiState& state, GdiObject object, int change) {
    detail::GdiEntry* entry = detail::find_entry(state, object);
    // A handle that names no entry is skipped, which lets release_selections pass over slots that
    // hold no object.
    if (entry != nullptr && !entry->stock) entry->selections += change;
}

// Takes back the counts and the bitmap mark that select_object set for this context. The slots
// themselves are left as they are, so this must run once only, just before the context goes away.
void release_selections(GdiState& state, DcData& dc, DeviceContext handle) {
    if (dc.kind == detail::DcKind::kMetafile) return;  // its selections are records only
    for (const GdiObject object : {dc.pen, dc.brush, dc.font, dc.palette, dc.bitmap}) {
        count_selection(state, object, -1);
    }
    if (auto* bitmap = detail::find_object<detail::BitmapData>(state, dc.bitmap)) {
        // The stock bitmap can sit in many contexts and select_object never marks it with one, so
        // the mark is cleared only where it names this context.
        if (bitmap->selected_in == handle) bitmap->selected_in = {};
    }
}

// The context's slot for an object of the entry's kind; null for regions and palettes.
GdiObject* slot_for(DcData& dc, const detail::GdiEntry& entry) {
    const detail::ObjectData& data = entry.data;
    if (std::holds_alternative<detail::PenData>(data)) return &dc.pen;
    if (std::holds_alternative<detail::BrushData>(data)) return &dc.brush;
    if (std::holds_alternative<detail::FontData>(data)) return &dc.font;
    if (std::holds_alternative<detail::BitmapData>(data)) return &dc.bitmap;
    return nullptr;
}

// `field` points to a DcData member, so one body serves all the attributes and returns the value
// it replaces. The call is logged before the handle is checked, so failed calls appear in the log
// too. Nothing here refuses a value: setters with a limited range check it before calling.
template <class T, class Field>
Result<T> set_attribute(const char* call, DeviceContext handle, T value, Field field) {
    log_gdi_call(call, {handle_number(handle), static_cast<std::int64_t>(value)});
    GdiLock state;
    DcData* dc = detail::find_dc(*state, handle);
    if (dc == nullptr) return detail::invalid_handle(call);
    T& slot = dc->*field;
    return std::exchange(slot, value);
}

template <class T, class Field>
Result<T> get_attribute(const char* call, DeviceContext handle, Field field) {
    GdiLock state;
    DcData* dc = detail::find_dc(*state, handle);
    if (dc == nullptr) return detail::invalid_handle(call);
    return dc->*field;
}

// Records a mode setter in a metafile context.
void record_mode(DeviceContext handle, std::uint16_t function, int mode) {
    GdiLock state;
    DcData* dc = detail::find_dc(*state, handle);
    // A bad handle is passed over silently here, because set_attribute, which the mode setters
    // call next, reports it.
    if (dc != nullptr && dc->metafile != nullptr) {
        detail::record_words(*dc, function, {static_cast<std::uint16_t>(mode)});
    }
}

}  // namespace

WindowHandle desktop_window() {
    return kDesktopWindow;
}

Result<DeviceContext> get_dc(WindowHandle window) {
    GdiLock state;
    DeviceContext dc{};
    if (window == 0 || window == kDesktopWindow) {
        // The context stores window 0 even when the desktop handle was given, so a screen context
        // is not tied to any window.
        dc = detail::add_context(*state, new_context(*state, detail::DcKind::kScreen, 0,
                                                     detail::screen_surface(*state)));
    } else {
        auto surface = detail::window_surface(*state, window);
        if (surface == nullptr) {
            return detail::record_failure("GetDC", "", Win32Error::kInvalidWindowHandle,
                                          "no such window");
        }
        dc = detail::add_context(*state,
                                 new_context(*state, detail::DcKind::kWindow, window, surface));
    }
    // Logged last because the entry includes the new handle; a call that fails has already
    // returned through record_failure.
    log_gdi_call("GetDC", {window, handle_number(dc)});
    return dc;
}

WindowHandle window_from_dc(DeviceContext dc) {
    detail::GdiLock state;
    const detail::DcData* data = detail::find_dc(*state, dc);
    return data != nullptr && data->kind == detail::DcKind::kWindow ? data->window : 0;
}

// The window is only logged. It is not compared with the one the context was made for, and the
// context ends just as in delete_dc.
Win32Error release_dc(WindowHandle window, DeviceContext dc) {
    log_gdi_call("ReleaseDC", {window, handle_number(dc)});
    return delete_dc(dc);
}

Win32Error delete_dc(DeviceContext handle) {
    log_gdi_call("DeleteDC", {handle_number(handle)});
    GdiLock state;
    DcData* dc = detail::find_dc(*state, handle);
    if (dc == nullptr) return detail::invalid_handle("DeleteDC");
    // Has to come before the erase, which destroys the slots it reads. Without it the objects
    // would keep their counts and delete_object would refuse them from then on.
    release_selections(*state, *dc, handle);
    state->contexts.erase(static_cast<std::uint32_t>(handle));
    return Win32Error::kSuccess;
}

Result<DeviceContext> create_compatible_dc(DeviceContext handle) {
    GdiLock state;
    // The given context is only checked for existence; none of its objects or attributes are
    // copied to the new one.
    if (handle != DeviceContext{} && detail::find_dc(*state, handle) == nullptr) {
        return detail::invalid_handle("CreateCompatibleDC");
    }
    const DeviceContext dc =
        detail::add_context(*state, new_context(*state, detail::DcKind::kMemory, 0, nullptr));
    log_gdi_call("CreateCompatibleDC", {handle_number(handle), handle_number(dc)});
    return dc;
}

Result<Rect> client_rect(WindowHandle window) {
    GdiLock state;
    // Only the desktop handle stands for the screen here. Unlike in get_dc, 0 is looked up as a
    // window.
    auto surface = window == kDesktopWindow ? detail::screen_surface(*state)
                                            : detail::window_surface(*state, window);
    if (surface == nullptr) {
        return detail::record_failure("GetClientRect", "", Win32Error::kInvalidWindowHandle,
                                      "no such window");
    }
    return surface->bounds();
}

Win32Error set_client_size(WindowHandle window, Size size) {
    if (size.width < 1 || size.width > 16384 || size.height < 1 || size.height > 16384) {
        return detail::invalid_parameter("set_client_size", "size outside 1 .. 16384");
    }
    GdiLock state;
    // Checked first so that the assignment below cannot add a map entry for a handle that names no
    // window.
    if (detail::window_surface(*state, window) == nullptr) {
        return detail::record_failure("set_client_size", "", Win32Error::kInvalidWindowHandle,
                                      "no such window");
    }
    // Only the map entry is replaced. A context made earlier holds its own shared_ptr, so the old
    // surface lives at least as long as that context.
    state->windows[window] = std::make_shared<detail::Surface>(
        size.width, size.height, is_palette_display(display_settings()) ? 8 : 32);
    return Win32Error::kSuccess;
}

GdiObject stock_object(StockObject which) {
    return detail::stock_handle(static_cast<int>(which));
}

ObjectType object_type(GdiObject object) {
    GdiLock state;
    const detail::GdiEntry* entry = detail::find_entry(*state, object);
    if (entry == nullptr) return ObjectType::kNone;
    // In the order of ObjectData's alternatives.
    constexpr ObjectType kTypes[] = {ObjectType::kPen,    ObjectType::kBrush,
                                     ObjectType::kFont,   ObjectType::kBitmap,
                                     ObjectType::kRegion, ObjectType::kPalette};
    // Catches a kind added to ObjectData without an entry in the table. It compares only the
    // counts, so a change in the order of the alternatives passes and the table must be reordered
    // by hand.
    static_assert(std::variant_size_v<detail::ObjectData> == std::size(kTypes));
    return kTypes[entry->data.index()];
}

Result<GdiObject> select_object(DeviceContext handle, GdiObject object) {
    log_gdi_call("SelectObject", {handle_number(handle), handle_number(object)});
    GdiLock state;
    DcData* dc = detail::find_dc(*state, handle);
    detail::GdiEntry* entry = detail::find_entry(*state, object);
    if (dc == nullptr || entry == nullptr) return detail::invalid_handle("SelectObject");
    GdiObject* slot = slot_for(*dc, *entry);
    if (slot == nullptr)
        return detail::invalid_parameter("SelectObject", "not a pen, brush, font or bitmap");
    if (dc->metafile != nullptr) {
        // A metafile context holds no object: the selection is a record, and the object
        // stays free to be deleted.
        if (std::holds_alternative<detail::BitmapData>(entry->data)) {
            return detail::invalid_parameter("SelectObject", "a bitmap needs a memory context");
        }
        detail::record_selection(*state, *dc, object);
        // The slot is updated so that the next selection can return this handle, but no count
        // changes. release_selections skips metafile contexts to match; counting in one place and
        // not the other would unbalance the counts.
        return std::exchange(*slot, object);
    }
    if (auto* bitmap = std::get_if<detail::BitmapData>(&entry->data)) {
        if (dc->kind != detail::DcKind::kMemory) {
            return detail::invalid_parameter("SelectObject", "a bitmap needs a memory context");
        }
        // Selecting a bitmap again in the context that already holds it is allowed, and the stock
        // bitmap is exempt because contexts share it.
        if (!entry->stock && bitmap->selected_in != DeviceContext{} &&
            bitmap->selected_in != handle) {
            return detail::invalid_parameter("SelectObject", "bitmap selected in another context");
        }
        // The old mark is cleared before the new one is set. When the same bitmap is selected
        // again, both are the same object, and the reverse order would leave it unmarked while
        // still selected.
        if (auto* old = detail::find_object<detail::BitmapData>(*state, dc->bitmap)) {
            old->selected_in = {};
        }
        if (!entry->stock) bitmap->selected_in = handle;
        // Drawing in a memory context goes to its surface, so that has to change together with the
        // bitmap slot.
        dc->surface = bitmap->surface;
    }
    // The slot still names the displaced object here, so the counts must change before the
    // exchange. Selecting the same pen twice gives -1 and +1, leaving its count as it was.
    count_selection(*state, *slot, -1);
    count_selection(*state, object, +1);
    return std::exchange(*slot, object);
}

Result<GdiObject> current_object(DeviceContext handle, ObjectType type) {
    GdiLock state;
    DcData* dc = detail::find_dc(*state, handle);
    if (dc == nullptr) return detail::invalid_handle("GetCurrentObject");
    switch (type) {
        case ObjectType::kPen:
            return dc->pen;
        case ObjectType::kBrush:
            return dc->brush;
        case ObjectType::kFont:
            return dc->font;
        case ObjectType::kPalette:
            return dc->palette;
        case ObjectType::kBitmap:
            return dc->bitmap;
        default:
            return detail::invalid_parameter("GetCurrentObject", "no such object kind");
    }
}

Win32Error delete_object(GdiObject object) {
    log_gdi_call("DeleteObject", {handle_number(object)});
    GdiLock state;
    detail::GdiEntry* entry = detail::find_entry(*state, object);
    if (entry == nullptr) return detail::invalid_handle("DeleteObject");
    if (entry->stock) return Win32Error::kSuccess;
    const auto* bitmap = std::get_if<detail::BitmapData>(&entry->data);
    // The count covers every kind of object: a pen selected in two contexts has a count of 2 and
    // can be deleted only after both have let it go. For bitmaps the selected_in mark is tested as
    // well.
    if (entry->selections > 0 || (bitmap != nullptr && bitmap->selected_in != DeviceContext{})) {
        return detail::invalid_parameter("DeleteObject", "selected in a device context");
    }
    // Runs while the object is still in the table; the erase below destroys the entry.
    detail::record_deletion(*state, object);
    state->objects.erase(static_cast<std::uint32_t>(object));
    return Win32Error::kSuccess;
}

Result<ColorRef> set_background_color(DeviceContext dc, ColorRef color) {
    return set_attribute<ColorRef>("SetBkColor", dc, color, &DcData::background);
}
Result<ColorRef> get_background_color(DeviceContext dc) {
    return get_attribute<ColorRef>("GetBkColor", dc, &DcData::background);
}

Result<int> set_background_mode(DeviceContext dc, int mode) {
    if (mode != kTransparent && mode != kOpaque) {
        return detail::invalid_parameter("SetBkMode", "mode is neither TRANSPARENT nor OPAQUE");
    }
    // Recorded only after the mode has passed the check, so a refused mode leaves no record. In a
    // metafile context the attribute is still set as well, so the getter and the returned previous
    // value work there too.
    record_mode(dc, meta_function::kSetBkMode, mode);
    return set_attribute<int>("SetBkMode", dc, mode, &DcData::background_mode);
}
Result<int> get_background_mode(DeviceContext dc) {
    return get_attribute<int>("GetBkMode", dc, &DcData::background_mode);
}

Result<ColorRef> set_text_color(DeviceContext dc, ColorRef color) {
    return set_attribute<ColorRef>("SetTextColor", dc, color, &DcData::text_color);
}
Result<ColorRef> get_text_color(DeviceContext dc) {
    return get_attribute<ColorRef>("GetTextColor", dc, &DcData::text_color);
}

Result<std::uint32_t> set_text_align(DeviceContext dc, std::uint32_t align) {
    return set_attribute<std::uint32_t>("SetTextAlign", dc, align, &DcData::text_align);
}
Result<std::uint32_t> get_text_align(DeviceContext dc) {
    return get_attribute<std::uint32_t>("GetTextAlign", dc, &DcData::text_align);
}

Result<int> set_rop2(DeviceContext dc, int code) {
    if (!is_rop2(code)) return detail::invalid_parameter("SetROP2", "no such raster operation");
    return set_attribute<int>("SetROP2", dc, code, &DcData::rop2);
}
Result<int> get_rop2(DeviceContext dc) {
    return get_attribute<int>("GetROP2", dc, &DcData::rop2);
}

Result<int> set_poly_fill_mode(DeviceContext dc, int mode) {
    if (mode != kAlternate && mode != kWinding) {
        return detail::invalid_parameter("SetPolyFillMode",
                                         "mode is neither ALTERNATE nor WINDING");
    }
    record_mode(dc, meta_function::kSetPolyFillMode, mode);
    return set_attribute<int>("SetPolyFillMode", dc, mode, &DcData::fill_mode);
}

bool gdi_flush() {
    log_gdi_call("GdiFlush", {});
    return true;
}

// Gives other drawing code a context that is not in the table and has no handle. It starts with
// the same stock objects as one from get_dc. With kMemory, new_context would put the stock
// bitmap's surface in place of the one given.
DcData detail::surface_context(GdiState& state, DcKind kind, std::shared_ptr<Surface> surface) {
    return new_context(state, kind, 0, std::move(surface));
}

}  // namespace platform
