// Playing metafiles: the records run on a context through a handle table, whole or one by one
// under a caller's enumeration.
#include "platform/draw/metafile.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/draw/device_context.h"
#include "platform/draw/filled_shapes.h"
#include "platform/draw/gdi_table.h"
#include "platform/draw/mapping.h"
#include "platform/draw/palettes.h"
#include "platform/draw/pens_brushes.h"
#include "platform/endian.h"

namespace platform {
namespace {

// Walks a metafile's records and carries each out on a context. enum_metafile drives the walk and
// hands each record to a callback; play_metafile is that same walk with a callback that passes
// every record to play_metafile_record, which checks the parameter count and then calls the
// drawing function. Creation records fill the handle table, and selection and deletion records
// refer to it by index, so the records must run in order with one table. A PlayScope owns that
// table for the length of the walk and puts the context's own objects back at its end.
constexpr std::uint16_t kBrushSolid = 0;
constexpr std::uint16_t kBrushNull = 1;
constexpr std::uint16_t kBrushHatched = 2;

// Coordinates are signed 16-bit values, so 0xFFFF is -1 and not 65535.
std::int16_t signed_param(std::span<const std::uint8_t> record, std::size_t index) {
    return static_cast<std::int16_t>(meta_record_param(record, index));
}

// The low word comes first: the parameters 0x8040 and 0x0020 give the colour 0x00208040.
ColorRef color_param(std::span<const std::uint8_t> record, std::size_t index) {
    return meta_record_param(record, index) |
           (static_cast<ColorRef>(meta_record_param(record, index + 1)) << 16);
}

// A made object takes the table's lowest free index; it is deleted when the table is full.
void keep_object(HandleTable& table, Result<GdiObject> made) {
    // A failed creation leaves the table as it was.
    if (!made.ok()) return;
    // GdiObject{} marks a free index, so in a table holding A, none, B the new object goes to
    // index 1.
    const auto free_slot = std::find(table.objects.begin(), table.objects.end(), GdiObject{});
    if (free_slot == table.objects.end()) {
        (void)delete_object(made.value());
        return;
    }
    *free_slot = made.value();
}

GdiObject table_object(const HandleTable& table, std::span<const std::uint8_t> record) {
    const std::uint16_t index = meta_record_param(record, 0);
    // An index past the table gives no object, the same answer as a free index, so play_selection
    // has one case to pass over.
    return index < table.objects.size() ? table.objects[index] : GdiObject{};
}

// Reads the style from parameter 0, the colour from 1 and 2 and the hatch from 3, so the caller
// must have checked for four parameters. An error returned here makes keep_object store nothing.
Result<GdiObject> make_brush(std::span<const std::uint8_t> record) {
    const std::uint16_t style = meta_record_param(record, 0);
    const ColorRef color = color_param(record, 1);
    if (style == kBrushNull) return stock_object(StockObject::kNullBrush);
    if (style == kBrushHatched) return create_hatch_brush(meta_record_param(record, 3), color);
    if (style != kBrushSolid) return Win32Error::kNotSupported;
    return create_solid_brush(color);
}

Result<GdiObject> make_palette(std::span<const std::uint8_t> record, std::size_t params) {
    // The count is cut to the entries the record really holds: six parameters that claim 10
    // entries give (6 - 2) / 2 = 2. At least two parameters are required, or the subtraction would
    // wrap to a huge number.
    const std::size_t count = std::min<std::size_t>(meta_record_param(record, 1), (params - 2) / 2);
    std::vector<PaletteEntry> entries(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t first = meta_record_param(record, 2 + 2 * i);
        const std::uint16_t second = meta_record_param(record, 3 + 2 * i);
        // Each parameter holds two bytes, the low one first: 0x8040 as the first gives red 0x40
        // and green 0x80.
        entries[i] = {static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(first >> 8),
                      static_cast<std::uint8_t>(second), static_cast<std::uint8_t>(second >> 8)};
    }
    return create_palette(entries);
}

void play_polygon(DeviceContext dc, std::span<const std::uint8_t> record, std::size_t params) {
    // The claimed count is bounded by the points present: nine parameters hold (9 - 1) / 2 = 4
    // points, even if the record claims 5.
    const std::size_t count = std::min<std::size_t>(meta_record_param(record, 0), (params - 1) / 2);
    std::vector<Point> points(count);
    for (std::size_t i = 0; i < count; ++i) {
        points[i] = {signed_param(record, 1 + 2 * i), signed_param(record, 2 + 2 * i)};
    }
    (void)polygon(dc, points);
}

// The number of 16-bit parameters each function needs at least.
std::size_t params_needed(std::uint16_t function) {
    switch (function) {
        case meta_function::kSetBkMode:
        case meta_function::kSetMapMode:
        case meta_function::kSetPolyFillMode:
        case meta_function::kSelectObject:
        case meta_function::kSelectPalette:
        case meta_function::kDeleteObject:
        // Only the count is required here; play_polygon itself bounds the points that follow. The
        // palette below likewise needs just its two leading parameters.
        case meta_function::kPolygon:
            return 1;
        case meta_function::kSetWindowOrg:
        case meta_function::kSetWindowExt:
        case meta_function::kSetViewportOrg:
        case meta_function::kSetViewportExt:
        case meta_function::kCreatePalette:
            return 2;
        case meta_function::kRectangle:
        case meta_function::kCreateBrushIndirect:
            return 4;
        case meta_function::kCreatePenIndirect:
            return 5;
        default:
            // Functions that need no parameters and those that are not played both pass the check.
            return 0;
    }
}

void play_selection(DeviceContext dc, const HandleTable& table,
                    std::span<const std::uint8_t> record, bool palette) {
    const GdiObject object = table_object(table, record);
    if (object == GdiObject{}) return;
    if (palette) {
        (void)select_palette(dc, object, false);
    } else {
        (void)select_object(dc, object);
    }
}

// A deleted object frees its index, as it did when recorded, so later creation records take
// the same indices; one still selected is first replaced by the stock object of its kind.
void play_deletion(DeviceContext dc, HandleTable& table, std::span<const std::uint8_t> record) {
    const std::uint16_t index = meta_record_param(record, 0);
    if (index >= table.objects.size() || table.objects[index] == GdiObject{}) return;
    // The index is freed before the deletion is tried, so PlayScope will not delete the object a
    // second time.
    const GdiObject object = std::exchange(table.objects[index], GdiObject{});
    if (delete_object(object) == Win32Error::kSuccess) return;
    // The failed deletion is taken to mean that the object is still selected. Selecting the stock
    // object of its kind releases it for the second try below.
    switch (object_type(object)) {
        case ObjectType::kPen:
            (void)select_object(dc, stock_object(StockObject::kBlackPen));
            break;
        case ObjectType::kBrush:
            (void)select_object(dc, stock_object(StockObject::kWhiteBrush));
            break;
        case ObjectType::kPalette:
            (void)select_palette(dc, stock_object(StockObject::kDefaultPalette), false);
            break;
        default:
            break;
    }
    (void)delete_object(object);
}

void play_mapping(DeviceContext dc, std::uint16_t function, std::span<const std::uint8_t> record) {
    // The records hold y before x: parameters 10, 20 mean the point x = 20, y = 10.
    const std::int32_t y = signed_param(record, 0), x = signed_param(record, 1);
    switch (function) {
        case meta_function::kSetWindowOrg: (void)set_window_org(dc, {x, y}); break;
        case meta_function::kSetWindowExt: (void)set_window_ext(dc, {x, y}); break;
        case meta_function::kSetViewportOrg: (void)set_viewport_org(dc, {x, y}); break;
        // The caller passes just the four mapping functions, so what is left is kSetViewportExt.
        // An extent with a zero side is refused by the setter, and the play goes on.
        default: (void)set_viewport_ext(dc, {x, y}); break;
    }
}

// The context's pen, brush and palette before a play, selected again after it, and the table
// of objects the records made, deleted then.
class PlayScope {
  public:
    // Must be built before the first record runs, since it notes what is selected at that moment.
    PlayScope(DeviceContext dc, std::span<const std::uint8_t> bytes) : dc_(dc) {
        pen_ = selected(ObjectType::kPen);
        brush_ = selected(ObjectType::kBrush);
        palette_ = selected(ObjectType::kPalette);
        // Bytes 10 and 11 of the header are the object count, so the bytes must hold at least a
        // header. The new places are all GdiObject{}, that is, free.
        table_.objects.resize(load_le16(bytes.data() + 10));
    }
    // The old objects are selected first, so that the made ones are no longer in use when they are
    // deleted. Being a destructor, it also runs when a callback throws.
    ~PlayScope() {
        if (pen_ != GdiObject{}) (void)select_object(dc_, pen_);
        if (brush_ != GdiObject{}) (void)select_object(dc_, brush_);
        if (palette_ != GdiObject{}) (void)select_palette(dc_, palette_, false);
        for (const GdiObject object : table_.objects) {
            if (object != GdiObject{}) (void)delete_object(object);
        }
    }
    // A copy would delete the same objects twice.
    PlayScope(const PlayScope&) = delete;
    PlayScope& operator=(const PlayScope&) = delete;
    HandleTable& table() { return table_; }

  private:
    GdiObject selected(ObjectType type) const {
        const auto object = current_object(dc_, type);
        // A kind that cannot be read becomes GdiObject{}, which the destructor passes over.
        return object.ok() ? object.value() : GdiObject{};
    }

    DeviceContext dc_;
    GdiObject pen_{}, brush_{}, palette_{};
    HandleTable table_;
};

// The shared pointer keeps the bytes alive for the whole walk, even if a callback deletes the
// metafile. The lock is released on return, so it is not held by this lookup while callbacks run.
std::shared_ptr<detail::MetafileData> metafile_data(Metafile metafile) {
    detail::GdiLock state;
    const auto found = state->metafiles.find(static_cast<std::uint32_t>(metafile));
    return found != state->metafiles.end() ? found->second : nullptr;
}

// The record at `at`, or an empty span when its size leaves the bytes.
std::span<std::uint8_t> record_at(std::vector<std::uint8_t>& bytes, std::size_t at) {
    if (at + 6 > bytes.size()) return {};
    const std::span<std::uint8_t> rest(bytes.data() + at, bytes.size() - at);
    // Computed in 64 bits so that doubling a large size cannot wrap round to a small, plausible
    // length.
    const std::uint64_t length = std::uint64_t{meta_record_words(rest)} * 2;
    if (length < 6 || length > rest.size()) return {};
    return rest.first(static_cast<std::size_t>(length));
}

}  // namespace

Win32Error play_metafile_record(DeviceContext dc, HandleTable& table,
                                std::span<const std::uint8_t> record) {
    if (record.size() < 6) return Win32Error::kInvalidParameter;
    const std::uint16_t function = meta_record_function(record);
    // A 16-byte record has (16 - 6) / 2 = 5 parameters, just enough for a pen.
    const std::size_t params = (record.size() - 6) / 2;
    // The functions below read their parameters unchecked and rely on this test.
    if (params < params_needed(function)) return Win32Error::kInvalidParameter;
    // Results of the drawing calls are dropped, so a record that fails on the context still
    // answers kSuccess; kInvalidParameter is kept for records too short to read.
    switch (function) {
        case meta_function::kSetBkMode:
            (void)set_background_mode(dc, meta_record_param(record, 0));
            break;
        case meta_function::kSetMapMode:
            (void)set_map_mode(dc, meta_record_param(record, 0));
            break;
        case meta_function::kSetPolyFillMode:
            (void)set_poly_fill_mode(dc, meta_record_param(record, 0));
            break;
        case meta_function::kSetWindowOrg:
        case meta_function::kSetWindowExt:
        case meta_function::kSetViewportOrg:
        case meta_function::kSetViewportExt:
            play_mapping(dc, function, record);
            break;
        case meta_function::kSelectObject:
            play_selection(dc, table, record, false);
            break;
        case meta_function::kSelectPalette:
            play_selection(dc, table, record, true);
            break;
        case meta_function::kRealizePalette:
            (void)realize_palette(dc);
            break;
        case meta_function::kDeleteObject:
            play_deletion(dc, table, record);
            break;
        case meta_function::kCreatePenIndirect:
            // One width is used, parameter 1; the second width in parameter 2 is not read. The
            // colour starts at parameter 3, byte 12 of the record.
            keep_object(table, create_pen(meta_record_param(record, 0),
                                          signed_param(record, 1), color_param(record, 3)));
            break;
        case meta_function::kCreateBrushIndirect:
            keep_object(table, make_brush(record));
            break;
        case meta_function::kCreatePalette:
            keep_object(table, make_palette(record, params));
            break;
        case meta_function::kPolygon:
            play_polygon(dc, record, params);
            break;
        // The record holds bottom, right, top, left, so reading parameters 3 down to 0 gives left,
        // top, right, bottom.
        case meta_function::kRectangle:
            (void)rectangle(dc, {signed_param(record, 3), signed_param(record, 2),
                                 signed_param(record, 1), signed_param(record, 0)});
            break;
        // The end record and escapes come here and do nothing.
        default:
            break;
    }
    return Win32Error::kSuccess;
}

Result<int> enum_metafile(DeviceContext dc, Metafile metafile, const MetaRecordCallback& callback) {
    const auto data = metafile_data(metafile);
    if (data == nullptr) return detail::invalid_handle("EnumMetaFile");
    // A reference, not a copy: what a callback writes is seen by later walks of the same metafile
    // too.
    std::vector<std::uint8_t>& bytes = data->bytes;
    PlayScope scope(dc, bytes);
    // This is the answer when there is not a single record to hand out.
    int answer = 1;
    for (std::size_t at = kMetafileHeaderSize;;) {
        const std::span<std::uint8_t> record = record_at(bytes, at);
        if (record.empty()) break;
        // Noted before the call, because the callback may overwrite the function word.
        const bool last = meta_record_function(record) == meta_function::kEof;
        answer = callback(dc, scope.table(), record,
                          static_cast<int>(scope.table().objects.size()));
        if (answer == 0 || last) break;
        // The size is read again since the callback may have changed it, and the walk moves on by
        // the new one: a record at byte 18 now 4 words long puts the next at byte 26.
        const std::span<std::uint8_t> again = record_at(bytes, at);
        if (again.empty()) break;
        at += again.size();
    }
    return answer;
}

Win32Error play_metafile(DeviceContext dc, Metafile metafile) {
    const auto played = enum_metafile(
        dc, metafile,
        [](DeviceContext target, HandleTable& table, std::span<std::uint8_t> record, int) {
            (void)play_metafile_record(target, table, record);
            // Never 0, so a record that cannot be played does not stop the rest.
            return 1;
        });
    // The walk gives an error only for an unknown metafile; one cut short by a bad record size
    // still counts as played.
    return played.ok() ? Win32Error::kSuccess : played.error();
}

}  // namespace platform
