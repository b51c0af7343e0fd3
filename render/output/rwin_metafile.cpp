// Recording a rendered image as a metafile child's metafile.
#include "render/output/rwin_metafile.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/draw/bitmaps.h"
#include "platform/draw/device_context.h"
#include "platform/draw/filled_shapes.h"
#include "platform/draw/mapping.h"
#include "platform/draw/metafile.h"
#include "platform/draw/palettes.h"
#include "platform/draw/pens_brushes.h"
#include "platform/endian.h"

namespace {

// The polygon box starts inside out at this value, left and bottom at +32767, right and top at
// -32767, so the first vertex within that range sets all four sides.
constexpr int kBoxEmpty = 32767;

// Deletes the brushes of all slots and forgets which one was selected. Both callers close the
// recording context first, so no brush is deleted while still selected there.
void delete_cached_brushes(RenderChild& child) {
    for (RwinBrushSlot& slot : child.brushes) {
        if (slot.brush != platform::GdiObject{}) (void)platform::delete_object(slot.brush);
        slot = RwinBrushSlot{};
    }
    child.selected_brush = {};
}

// The lookup compares the colour index alone, so `use_palette` has to stay the same through an
// image: a hit returns the brush as it was first made. An empty object means that no brush could
// be created.
platform::GdiObject cached_brush(RenderChild& child, int colour_index, bool use_palette) {
    for (const RwinBrushSlot& slot : child.brushes) {
        if (slot.brush != platform::GdiObject{} && slot.colour_index == colour_index) {
            return slot.brush;
        }
    }
    // An index outside the table borrows entry 0's colour, but the slot keeps the index as given:
    // 300 and 0 get two brushes of the same colour.
    const int entry_index = colour_index >= 0 && colour_index < 256 ? colour_index : 0;
    const RwinPaletteEntry& entry = child.palette.entries[entry_index];
    const platform::ColorRef colour = use_palette
                                          ? platform::palette_rgb(entry.red, entry.green, entry.blue)
                                          : platform::rgb(entry.red, entry.green, entry.blue);
    const auto made = platform::create_solid_brush(colour);
    if (!made.ok()) return {};
    RwinBrushSlot* free_slot = nullptr;
    for (RwinBrushSlot& slot : child.brushes) {
        if (slot.brush == platform::GdiObject{}) {
            free_slot = &slot;
            break;
        }
    }
    if (free_slot == nullptr) {
        (void)platform::delete_object(child.brushes[0].brush);
        // The move leaves the last slot with the same handle as the one before it. The assignment
        // below must overwrite it, or clearing the cache would delete that brush twice.
        std::move(child.brushes + 1, child.brushes + kRwinBrushSlots, child.brushes);
        free_slot = &child.brushes[kRwinBrushSlots - 1];
    }
    *free_slot = {colour_index, made.value()};
    return made.value();
}

// Sets the window records to the child's frame and counts the records.
void fix_window_records(RenderChild& child) {
    // The context serves only to enumerate the records; nothing is played into it. When it cannot
    // be made, the window records and `records_total` stay as they were.
    auto dc = platform::create_compatible_dc({});
    if (!dc.ok()) return;
    long records = 0;
    const RwinMetafileFrame& frame = child.frame;
    (void)platform::enum_metafile(
        dc.value(), child.metafile,
        [&](platform::DeviceContext, platform::HandleTable&, std::span<std::uint8_t> record, int) {
            ++records;
            const std::uint16_t function = platform::meta_record_function(record);
            const bool origin = function == platform::meta_function::kSetWindowOrg;
            const bool extent = function == platform::meta_function::kSetWindowExt;
            // Ten bytes are the 6-byte record head (size and function) and two 16-bit parameters;
            // a shorter record has no room for both values.
            if ((origin || extent) && record.size() >= 10) {
                // y before x, as the metafile holds them.
                platform::store_le16(record.data() + 6, static_cast<std::uint16_t>(
                                                            origin ? frame.origin_y : frame.extent_y));
                platform::store_le16(record.data() + 8, static_cast<std::uint16_t>(
                                                            origin ? frame.origin_x : frame.extent_x));
            }
            // A result other than 0 keeps the enumeration going, so the count covers the whole
            // metafile.
            return 1;
        });
    (void)platform::delete_dc(dc.value());
    child.records_total = records;
}

// An image still being recorded is dropped with its brushes.
void abandon_recording(RenderChild& child) {
    // A metafile context is ended by closing it, which yields a metafile; that one is then deleted
    // because nobody wants the partial image.
    if (child.record_dc != platform::DeviceContext{}) {
        const auto closed = platform::close_metafile(child.record_dc);
        if (closed.ok()) (void)platform::delete_metafile(closed.value());
        child.record_dc = {};
    }
    delete_cached_brushes(child);
}

}  // namespace

std::string rwin_metafile_comment(long polygons) {
    char text[64];
    std::snprintf(text, sizeof text, "LUC Rendered Metafile <%ld>\n", polygons);
    return text;
}

// Dropping an unfinished recording first lets an image be started again after one that never
// reached its end, without leaking its context or brushes.
bool rwin_metafile_begin(RenderChild& child, int width, int height) {
    abandon_recording(child);
    auto dc = platform::create_metafile();
    if (!dc.ok()) return false;
    child.record_dc = dc.value();
    // For 640 x 480 the origin is (0, 480) and the extent (640, -480): y 480 lies at the top edge
    // and y 0 at the bottom. The two calls below record the same window, and the end of the image
    // may replace both.
    child.frame = {0, height, width, -height};
    (void)platform::set_window_org(child.record_dc, {0, height});
    (void)platform::set_window_ext(child.record_dc, {width, -height});
    (void)platform::select_object(child.record_dc,
                                  platform::stock_object(platform::StockObject::kNullPen));
    child.polygon_count = 0;
    child.box_left = child.box_bottom = kBoxEmpty;
    child.box_right = child.box_top = -kBoxEmpty;
    return true;
}

void rwin_metafile_palette(RenderChild& child, bool use_palette) {
    // Set before the early return, so the logical palette carries its version even when no palette
    // object is made from it.
    child.palette.version = 0x300;
    if (child.palette_object != platform::GdiObject{}) {
        (void)platform::delete_object(child.palette_object);
        child.palette_object = {};
    }
    if (!use_palette || child.palette.count == 0) return;
    child.palette_object = rwin_palette_object(child.palette);
    if (child.record_dc != platform::DeviceContext{} &&
        child.palette_object != platform::GdiObject{}) {
        (void)platform::select_palette(child.record_dc, child.palette_object, false);
        (void)platform::realize_palette(child.record_dc);
    }
}

void rwin_metafile_polygon(RenderChild& child, int colour_index,
                           std::span<const platform::Point> points, bool use_palette) {
    // A call outside a recording or with fewer than two points leaves the box and the polygon
    // count alone.
    if (child.record_dc == platform::DeviceContext{} || points.size() < 2) return;
    for (const platform::Point& p : points) {
        child.box_left = std::min(child.box_left, p.x);
        child.box_right = std::max(child.box_right, p.x);
        child.box_bottom = std::min(child.box_bottom, p.y);
        child.box_top = std::max(child.box_top, p.y);
    }
    const platform::GdiObject brush = cached_brush(child, colour_index, use_palette);
    // Selecting only on a change keeps repeated select records out of the metafile. If no brush
    // could be made, the polygon is drawn with the one still selected.
    if (brush != platform::GdiObject{} && brush != child.selected_brush) {
        (void)platform::select_object(child.record_dc, brush);
        child.selected_brush = brush;
    }
    (void)platform::polygon(child.record_dc, points);
    ++child.polygon_count;
}

// The order matters: the comment needs the open context, the brushes may go only once it is
// closed, and the window records can be rewritten only in the finished metafile.
bool rwin_metafile_end(RenderChild& child) {
    if (child.record_dc == platform::DeviceContext{}) return false;
    const std::string comment = rwin_metafile_comment(child.polygon_count);
    (void)platform::metafile_comment(
        child.record_dc, {reinterpret_cast<const std::uint8_t*>(comment.data()), comment.size()});
    const auto closed = platform::close_metafile(child.record_dc);
    // Cleared before the result is checked, so that after a failed close nothing tries to close
    // the context a second time.
    child.record_dc = {};
    delete_cached_brushes(child);
    if (!closed.ok()) return false;
    child.metafile = closed.value();
    // Vertices from x 10 to 110 and y 20 to 220 give the origin (10, 220) and the extent (100,
    // -200). With no polygon the box is still inside out, so the frame from the start of the image
    // is kept.
    if (child.polygon_count > 0) {
        child.frame = {child.box_left, child.box_top, child.box_right - child.box_left,
                       child.box_bottom - child.box_top};
    }
    // Width and height copy the extent with its sign, so the height is negative for an image whose
    // y axis points up.
    child.width = child.frame.extent_x;
    child.height = child.frame.extent_y;
    fix_window_records(child);
    return true;
}

// Each handle is emptied after its deletion, so a second call finds nothing to release. The frame,
// the logical palette and the counts are left as they are.
void rwin_release_metafile(RenderChild& child) {
    abandon_recording(child);
    if (child.metafile != platform::Metafile{}) (void)platform::delete_metafile(child.metafile);
    child.metafile = {};
    if (child.palette_object != platform::GdiObject{}) {
        (void)platform::delete_object(child.palette_object);
    }
    child.palette_object = {};
    if (child.backing != platform::GdiObject{}) (void)platform::delete_object(child.backing);
    child.backing = {};
    child.backing_complete = false;
}
