// Bitmaps, DIB sections and the transfers between surfaces and DIBs.
#include "platform/draw/bitmaps.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>

#include "platform/draw/canvas.h"
#include "platform/draw/display_settings.h"
#include "platform/draw/gdi_log.h"
#include "platform/draw/gdi_table.h"
#include "platform/draw/pixel_colors.h"
#include "platform/draw/raster_ops.h"
#include "platform/os_failure.h"

namespace platform {
namespace {

using detail::Canvas;
using detail::DcData;
using detail::GdiState;
using detail::Rgb;
using detail::Surface;

// With both sides at this limit a 32-bit picture takes 16384 * 4 * 16384 = 2^30 bytes, which still
// fits a signed 32-bit number.
constexpr int kMaxSide = 16384;

// Takes 64 bits so that a caller can test a negated or summed value before narrowing it.
bool valid_side(std::int64_t side) {
    return side >= 1 && side <= kMaxSide;
}

// The number of rows of a DIB; 0 for a height no DIB can have.
int dib_rows(const BitmapInfo& info) {
    // The height is widened before it is negated, since the lowest 32-bit value has no positive
    // counterpart in 32 bits. A height of -480 gives 480 rows; 0 and anything past the limit end
    // as 0 in the next line.
    const std::int64_t rows = info.height < 0 ? -std::int64_t{info.height} : info.height;
    return valid_side(rows) ? static_cast<int>(rows) : 0;
}

// A block operation as a raster operation of pixel values, and whether it reads the source.
struct BlockOperation {
    int rop = rop2::kCopyPen;
    bool uses_source = true;
    bool uses_brush = false;
    // At -1 no constant is asked for: the source, the brush or the destination alone decides the
    // result.
    int constant = -1;  // 0 black, 1 white: BLACKNESS, WHITENESS
};

// Fields not named in a case take the defaults above, so the source operations need to give just
// their rop. An unknown code returns false and leaves `out` as it was; callers turn that into an
// invalid parameter.
bool block_operation(std::uint32_t code, BlockOperation& out) {
    switch (code) {
        case raster_op::kSourceCopy:
            out = {rop2::kCopyPen};
            return true;
        case raster_op::kSourcePaint:
            out = {rop2::kMergePen};
            return true;
        case raster_op::kSourceAnd:
            out = {rop2::kMaskPen};
            return true;
        case raster_op::kSourceInvert:
            out = {rop2::kXorPen};
            return true;
        case raster_op::kNotSourceCopy:
            out = {rop2::kNotCopyPen};
            return true;
        case raster_op::kPatternCopy:
            out = {rop2::kCopyPen, false, true};
            return true;
        case raster_op::kPatternInvert:
            out = {rop2::kXorPen, false, true};
            return true;
        case raster_op::kDestinationInvert:
            // Inverting depends on the destination alone, so neither source nor brush is asked
            // for, and the fill colour that paint_pattern still prepares has no effect on the
            // result.
            out = {rop2::kNot, false};
            return true;
        case raster_op::kBlackness:
            out = {rop2::kCopyPen, false, false, 0};
            return true;
        case raster_op::kWhiteness:
            out = {rop2::kCopyPen, false, false, 1};
            return true;
        default:
            return false;
    }
}

// The destination value of each value of an 8-bit source, by the rule in the header.
using ValueMap = std::array<std::uint32_t, 256>;

// Asks `color_of` for each of the 256 values once, so that the transfers look a pixel up instead
// of searching for its colour each time. For a 32-bit destination the entries are its pixel
// values, not indices.
ValueMap map_indexed_colors(const GdiState& state, const Surface& dest,
                            const std::function<Rgb(int)>& color_of) {
    ValueMap map{};
    for (int value = 0; value < 256; ++value) {
        const Rgb color = color_of(value);
        // A value that already shows the right colour in the destination keeps its number. If two
        // entries share a colour, a plain search could answer with the other one, which would
        // change the stored values and keep is_identity from holding.
        if (dest.bits() == 8 && detail::value_color(state, dest, value) == color) {
            map[value] = value;
        } else {
            map[value] = detail::nearest_value(state, dest, color);
        }
    }
    return map;
}

// bit_blt copies 8-bit rows as bytes when this holds. All 256 values are compared, including those
// the picture does not use.
bool is_identity(const ValueMap& map) {
    for (int value = 0; value < 256; ++value) {
        if (map[value] != static_cast<std::uint32_t>(value)) return false;
    }
    return true;
}

// Clips the block at `dest` of `size` to `bounds` and moves `source` along.
bool clip_block(const Rect& bounds, Point& dest, Size& size, Point& source) {
    // The edges are worked out in 64 bits because position plus size can pass the 32-bit range.
    const std::int64_t left = std::max<std::int64_t>(dest.x, bounds.left);
    const std::int64_t top = std::max<std::int64_t>(dest.y, bounds.top);
    const std::int64_t right =
        std::min<std::int64_t>(std::int64_t{dest.x} + size.width, bounds.right);
    const std::int64_t bottom =
        std::min<std::int64_t>(std::int64_t{dest.y} + size.height, bounds.bottom);
    // A zero or negative size ends here too, and the caller's block is left unchanged.
    if (right <= left || bottom <= top) return false;
    // The source moves by as much as was cut off at the left and top. With dest.x -5, width 20,
    // source.x 3 and bounds from 0, the block becomes dest.x 0, width 15, source.x 8.
    const std::int64_t source_x = source.x + (left - dest.x);
    const std::int64_t source_y = source.y + (top - dest.y);
    // The shifted source may no longer fit 32 bits; such a block counts as empty rather than being
    // narrowed to a wrong position.
    if (source_x < INT32_MIN || source_x > INT32_MAX || source_y < INT32_MIN ||
        source_y > INT32_MAX) {
        return false;
    }
    source = {static_cast<std::int32_t>(source_x), static_cast<std::int32_t>(source_y)};
    dest = {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top)};
    size = {static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top)};
    return true;
}

// Clips a block so that both its destination lies in `dest_bounds` and its source in
// `source_bounds`.
bool clip_transfer(const Rect& dest_bounds, const Rect& source_bounds, Point& dest, Size& size,
                   Point& source) {
    // The second pass swaps the roles, so what the source lacks at its left or top moves the
    // destination. With source.x -10, dest.x 0 and width 50 it gives source.x 0, dest.x 10 and
    // width 40. It can only shrink the block, so the destination stays within its bounds. After a
    // false result the arguments may already be changed.
    if (!clip_block(dest_bounds, dest, size, source)) return false;
    return clip_block(source_bounds, source, size, dest);
}

// Paints the block left .. right - 1 by top .. bottom - 1 (clipped) with an operation that
// takes no source: the brush, black, white or the destination alone.
void paint_pattern(Canvas& canvas, const BlockOperation& op, std::int64_t left, std::int64_t top,
                   std::int64_t right, std::int64_t bottom) {
    detail::Fill fill;
    if (op.uses_brush) {
        fill = canvas.brush_fill();
    } else {
        fill.kind = detail::Fill::Kind::kSolid;
        const std::uint8_t level = op.constant == 1 ? 255 : 0;
        // Black and white go through the colour search because on an 8-bit surface they are
        // indices, not fixed pixel values. A constant of -1 also lands on black here.
        fill.fore =
            detail::nearest_value(canvas.state(), canvas.surface(), Rgb{level, level, level});
    }
    // The edges arrive in 64 bits, as bit_blt adds position and size; they are held against the
    // clip before being narrowed to int.
    const Rect& clip = canvas.clip();
    const int x0 = static_cast<int>(std::max<std::int64_t>(left, clip.left));
    const int x1 = static_cast<int>(std::min<std::int64_t>(right, clip.right));
    const int y1 = static_cast<int>(std::min<std::int64_t>(bottom, clip.bottom));
    for (int y = static_cast<int>(std::max<std::int64_t>(top, clip.top)); y < y1; ++y) {
        canvas.fill_span(y, x0, x1, fill, op.rop);
    }
}

// Writes one row of converted source values into the canvas by the operation.
void write_row(Canvas& canvas, int y, int x, const std::vector<std::uint32_t>& values, int rop) {
    Surface& surface = canvas.surface();
    // The direct store does no clipping of its own, so the whole row must already lie inside the
    // surface. Both callers see to that by running clip_block against the canvas clip first.
    if (rop == rop2::kCopyPen && surface.bits() == 8) {
        std::uint8_t* row = surface.row(y) + x;
        for (std::size_t i = 0; i < values.size(); ++i)
            row[i] = static_cast<std::uint8_t>(values[i]);
        return;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        canvas.paint(x + static_cast<int>(i), y, values[i], rop);
    }
}

// A DIB in memory as a source of pixels.
class DibReader {
  public:
    // Keeps a reference to `info` and a view of `bits`, so both must outlive the reader. No pixel
    // is read here, which lets callers build the reader first and ask fits() afterwards.
    DibReader(GdiState& state, const DcData& dc, const BitmapInfo& info,
              std::span<const std::uint8_t> bits, ColorUse use)
        : info_(info), bits_(bits), row_bytes_(dib_row_size(info.width, info.bit_count)) {
        const Surface& dest = *dc.surface;
        // Pixels of 24 and 32 bits carry their colour themselves and are converted one at a time
        // in value(), so they need no map.
        if (info.bit_count != 8) return;
        const detail::PaletteData& palette = detail::selected_palette(state, dc);
        // On an 8-bit surface without a colour table of its own, pixel values are system palette
        // indices, so each palette entry is translated straight to its index with no colour
        // search. A surface with its own table takes the way by colours below.
        if (use == ColorUse::kPalColors && dest.bits() == 8 && !dest.color_table()) {
            for (int value = 0; value < 256; ++value) {
                map_[value] =
                    detail::entry_system_index(state, palette, palette_entry(palette, value));
            }
            return;
        }
        map_ = map_indexed_colors(state, dest, [&](int value) {
            if (use == ColorUse::kPalColors) {
                return detail::entry_color(state, palette.entries[palette_entry(palette, value)]);
            }
            // A DIB may bring fewer than 256 colours; values past its table get the default colour
            // instead of reading beyond it.
            if (static_cast<std::size_t>(value) >= info.colors.size()) return Rgb{};
            const RgbQuad& quad = info.colors[value];
            return Rgb{quad.red, quad.green, quad.blue};
        });
    }

    int rows() const { return dib_rows(info_); }
    // Must hold before value() is called, as that reads without checks. The sides are tested
    // before the byte count, so the product is formed from a valid number of rows.
    bool fits() const {
        return (info_.bit_count == 8 || info_.bit_count == 24 || info_.bit_count == 32) &&
               valid_side(info_.width) && valid_side(rows()) &&
               bits_.size() >= row_bytes_ * static_cast<std::size_t>(rows());
    }

    // The destination value of pixel (x, y), y counted from the image's top.
    std::uint32_t value(GdiState& state, const Surface& dest, int x, int y) const {
        // Rows are stored bottom-up unless the height is negative. Of 4 rows with height 4, the
        // top row y = 0 is stored row 3; with height -4 it is stored row 0.
        const int stored = info_.height < 0 ? y : rows() - 1 - y;
        const std::uint8_t* p = bits_.data() + row_bytes_ * stored;
        if (info_.bit_count == 8) return map_[p[x]];
        p += x * (info_.bit_count / 8);
        // The bytes of a pixel lie in the order blue, green, red; the fourth byte of a 32-bit
        // pixel is ignored.
        return detail::nearest_value(state, dest, Rgb{p[2], p[1], p[0]});
    }

  private:
    // The DIB's index list leads from a pixel value to a palette entry. A value past the list and
    // an index past the palette both fall back to entry 0, so the palette must hold at least one
    // entry.
    int palette_entry(const detail::PaletteData& palette, int value) const {
        const std::size_t index =
            static_cast<std::size_t>(value) < info_.indices.size() ? info_.indices[value] : 0;
        return index < palette.entries.size() ? static_cast<int>(index) : 0;
    }

    const BitmapInfo& info_;
    std::span<const std::uint8_t> bits_;
    std::size_t row_bytes_;
    ValueMap map_{};
};

// `index` must lie in 0 .. 255; get_dib_bits walks exactly that range.
Rgb system_color(const GdiState& state, int index) {
    const PaletteEntry& entry = state.system_palette[index];
    return {entry.red, entry.green, entry.blue};
}

// Picks one source pixel for each visible destination pixel, without blending. Neither side of
// `dest` may be zero, as both are divisors, and the columns of `source` must lie inside the DIB;
// stretch_dib_bits ensures both.
void stretch_rows(GdiState& state, DcData& dc, const DibReader& dib, Rect dest, Rect source,
                  int rop) {
    Canvas canvas(state, dc);
    const std::int64_t dest_width = std::int64_t{dest.right} - dest.left;
    const std::int64_t dest_height = std::int64_t{dest.bottom} - dest.top;
    const std::int64_t source_width = std::int64_t{source.right} - source.left;
    const std::int64_t source_height = std::int64_t{source.bottom} - source.top;
    const Rect& clip = canvas.clip();
    // The loops cover just the offsets inside the clip, but the offsets still count from the
    // unclipped corner of `dest`. A partly hidden picture is therefore scaled the same as a fully
    // visible one.
    const std::int64_t first_row = std::max<std::int64_t>(0, std::int64_t{clip.top} - dest.top);
    const std::int64_t last_row =
        std::min<std::int64_t>(dest_height, std::int64_t{clip.bottom} - dest.top);
    const std::int64_t first_column =
        std::max<std::int64_t>(0, std::int64_t{clip.left} - dest.left);
    const std::int64_t last_column =
        std::min<std::int64_t>(dest_width, std::int64_t{clip.right} - dest.left);
    for (std::int64_t j = first_row; j < last_row; ++j) {
        // Rounds down: 2 source rows over 4 destination rows give rows 0, 0, 1, 1, and 4 over 2
        // give rows 0 and 2.
        const std::int64_t sy = source.top + j * source_height / dest_height;
        // Source rows may reach outside the DIB; their destination rows are left as they are.
        if (sy < 0 || sy >= dib.rows()) continue;
        for (std::int64_t i = first_column; i < last_column; ++i) {
            const std::int64_t sx = source.left + i * source_width / dest_width;
            canvas.paint(
                static_cast<int>(dest.left + i), static_cast<int>(dest.top + j),
                dib.value(state, canvas.surface(), static_cast<int>(sx), static_cast<int>(sy)),
                rop);
        }
    }
}

}  // namespace

std::size_t dib_row_size(std::int32_t width, std::uint16_t bit_count) {
    return detail::dib_row_bytes(width, bit_count);
}

Result<GdiObject> create_compatible_bitmap(DeviceContext dc, std::int32_t width,
                                           std::int32_t height) {
    if (!valid_side(width) || !valid_side(height)) {
        return detail::invalid_parameter("CreateCompatibleBitmap", "size outside 1 .. 16384");
    }
    detail::GdiLock state;
    // The context has to exist, but the depth is taken from the display settings: 8 bits on a
    // palette display, 32 otherwise.
    if (detail::find_dc(*state, dc) == nullptr)
        return detail::invalid_handle("CreateCompatibleBitmap");
    const int bits = is_palette_display(display_settings()) ? 8 : 32;
    detail::BitmapData bitmap;
    bitmap.surface = std::make_shared<Surface>(width, height, bits);
    const GdiObject handle = detail::add_object(*state, std::move(bitmap));
    // Logged after the work, unlike the other calls here, because the entry includes the new
    // handle. A refused call therefore leaves no such entry.
    log_gdi_call("CreateCompatibleBitmap",
                 {handle_number(dc), width, height, handle_number(handle)});
    return handle;
}

Result<DibSection> create_dib_section(DeviceContext handle, const BitmapInfo& info, ColorUse use) {
    log_gdi_call("CreateDIBSection", {handle_number(handle), info.width, info.height,
                                      info.bit_count, static_cast<std::int64_t>(use)});
    if (!display_settings().dib_sections) {
        return detail::record_failure("CreateDIBSection", "", Win32Error::kNotSupported,
                                      "the display offers no DIB sections");
    }
    const int rows = dib_rows(info);
    // `rows` is 0 when the height is out of range, so this test covers both sides. 24 bits are
    // refused here although the transfers read them.
    if ((info.bit_count != 8 && info.bit_count != 32) || !valid_side(info.width) || rows == 0) {
        return detail::invalid_parameter("CreateDIBSection", "not 8 or 32 bits, or a bad size");
    }
    detail::GdiLock state;
    DcData* dc = detail::find_dc(*state, handle);
    if (dc == nullptr) return detail::invalid_handle("CreateDIBSection");
    const std::size_t row_bytes = dib_row_size(info.width, info.bit_count);
    detail::BitmapData bitmap;
    bitmap.dib_section = true;
    // The surface and the caller both receive pointers into this buffer, so it must not be resized
    // while the bitmap lives. The bitmap is moved into the object table, not copied, so that the
    // buffer goes along with it.
    bitmap.dib_memory.assign(row_bytes * rows, 0);
    std::uint8_t* memory = bitmap.dib_memory.data();
    const bool top_down = info.height < 0;
    // A surface counts its rows from the top. For a bottom-up section of 3 rows the top row starts
    // at memory + 2 * row_bytes and the stride is -row_bytes, so row 2 is the start of the memory.
    std::uint8_t* top_row = top_down ? memory : memory + row_bytes * (rows - 1);
    // The cast comes before the minus sign because row_bytes is unsigned and would wrap when
    // negated.
    const std::ptrdiff_t stride =
        top_down ? static_cast<std::ptrdiff_t>(row_bytes) : -static_cast<std::ptrdiff_t>(row_bytes);
    bitmap.surface = std::make_shared<Surface>(info.width, rows, info.bit_count, top_row, stride);
    if (info.bit_count == 8) {
        detail::ColorTable table{};
        const detail::PaletteData& palette = detail::selected_palette(*state, *dc);
        for (int i = 0; i < 256; ++i) {
            // Palette indices are resolved to colours now, so the table holds colours rather than
            // references to the palette. Values beyond the given indices or colours keep the
            // table's initial entry, and an index past the palette uses entry 0.
            if (use == ColorUse::kPalColors && static_cast<std::size_t>(i) < info.indices.size()) {
                const std::size_t entry =
                    info.indices[i] < palette.entries.size() ? info.indices[i] : 0;
                table[i] = detail::entry_color(*state, palette.entries[entry]);
            } else if (use == ColorUse::kRgbColors &&
                       static_cast<std::size_t>(i) < info.colors.size()) {
                table[i] = {info.colors[i].red, info.colors[i].green, info.colors[i].blue};
            }
        }
        // Having a table is what marks the surface as carrying its own colours:
        // set_dib_color_table needs one, and DibReader and get_dib_bits then compare colours
        // instead of system indices.
        bitmap.surface->color_table() = table;
    }
    const GdiObject object = detail::add_object(*state, std::move(bitmap));
    return DibSection{object, memory};
}

Result<std::uint32_t> set_dib_color_table(DeviceContext handle, std::uint32_t first,
                                          std::span<const RgbQuad> colors) {
    log_gdi_call("SetDIBColorTable",
                 {handle_number(handle), first, static_cast<std::int64_t>(colors.size())});
    detail::GdiLock state;
    DcData* dc = detail::find_dc(*state, handle);
    if (dc == nullptr) return detail::invalid_handle("SetDIBColorTable");
    auto& table = dc->surface->color_table();
    // A surface without a colour table is no failure; the answer is that 0 entries were set.
    if (!table) return std::uint32_t{0};
    std::uint32_t set = 0;
    // Stops at the end of the table or of the colours, whichever comes first. With `first` 250 and
    // 10 colours, entries 250 .. 255 are set and 6 is returned; a `first` of 256 or more sets
    // none.
    for (std::size_t i = first; i < 256 && set < colors.size(); ++i, ++set) {
        (*table)[i] = {colors[set].red, colors[set].green, colors[set].blue};
    }
    return set;
}

Result<BitmapDescription> bitmap_description(GdiObject handle) {
    detail::GdiLock state;
    auto* bitmap = detail::find_object<detail::BitmapData>(*state, handle);
    if (bitmap == nullptr) return detail::invalid_handle("GetObject");
    const Surface& surface = *bitmap->surface;
    // The bits pointer leads into the bitmap's own memory and is given for DIB sections alone; it
    // is good just as long as that bitmap keeps its buffer.
    return BitmapDescription{surface.width(), surface.height(),
                             static_cast<std::int32_t>(dib_row_size(
                                 surface.width(), static_cast<std::uint16_t>(surface.bits()))),
                             static_cast<std::uint16_t>(surface.bits()),
                             bitmap->dib_section ? bitmap->dib_memory.data() : nullptr};
}

Win32Error bit_blt(DeviceContext dest_handle, Point dest, Size size, DeviceContext source_handle,
                   Point source, std::uint32_t operation) {
    log_gdi_call("BitBlt", {handle_number(dest_handle), dest.x, dest.y, size.width, size.height,
                            handle_number(source_handle), source.x, source.y, operation});
    BlockOperation op;
    if (!block_operation(operation, op)) {
        return detail::invalid_parameter("BitBlt", "unsupported raster operation");
    }
    detail::GdiLock state;
    DcData* dc = detail::find_dc(*state, dest_handle);
    if (dc == nullptr) return detail::invalid_handle("BitBlt");
    Canvas canvas(*state, *dc);
    // Operations without a source finish before the source handle is looked up, so that handle may
    // be invalid for them.
    if (!op.uses_source) {
        paint_pattern(canvas, op, std::int64_t{dest.x}, std::int64_t{dest.y},
                      std::int64_t{dest.x} + size.width, std::int64_t{dest.y} + size.height);
        return Win32Error::kSuccess;
    }
    DcData* source_dc = detail::find_dc(*state, source_handle);
    if (source_dc == nullptr) return detail::invalid_handle("BitBlt");
    const Surface& from = *source_dc->surface;
    Surface& to = canvas.surface();
    // A block that lies wholly outside either surface succeeds without drawing. Where the source
    // has no pixels the destination keeps its own.
    if (!clip_transfer(canvas.clip(), from.bounds(), dest, size, source))
        return Win32Error::kSuccess;
    const bool same_format = from.bits() == to.bits();
    ValueMap map{};
    if (from.bits() == 8) {
        map = map_indexed_colors(
            *state, to, [&](int value) { return detail::value_color(*state, from, value); });
    }
    // Bytes can be copied unchanged if both sides have the same depth and a value means the same
    // on each: true for 32 bits, and for 8 bits when the map changes nothing.
    const bool copy_bytes =
        op.rop == rop2::kCopyPen && same_format && (from.bits() == 32 || is_identity(map));
    // Moving a block down within one surface runs from its last row up, or rows still to be read
    // would be overwritten. From y 0 to y 1 with 3 rows the order is 2, 1, 0.
    const bool upward = &from == &to && dest.y > source.y;
    std::vector<std::uint32_t> values(size.width);
    for (int j = 0; j < size.height; ++j) {
        const int row = upward ? size.height - 1 - j : j;
        if (copy_bytes) {
            const int bytes = from.bits() / 8;
            // memmove rather than memcpy, because source and destination can overlap within a row
            // when the block is moved sideways on the same surface.
            std::memmove(to.row(dest.y + row) + dest.x * bytes,
                         from.row(source.y + row) + source.x * bytes,
                         static_cast<std::size_t>(size.width) * bytes);
            continue;
        }
        for (int i = 0; i < size.width; ++i) {
            // The whole row is gathered in `values` before any of it is written, so a sideways
            // overlap does no harm on this path either.
            const std::uint32_t value = from.pixel(source.x + i, source.y + row);
            values[i] =
                from.bits() == 8
                    ? map[value]
                    : detail::nearest_value(*state, to, detail::value_color(*state, from, value));
        }
        write_row(canvas, dest.y + row, dest.x, values, op.rop);
    }
    return Win32Error::kSuccess;
}

Win32Error pat_blt(DeviceContext handle, Rect area, std::uint32_t operation) {
    log_gdi_call("PatBlt",
                 {handle_number(handle), area.left, area.top, area.right, area.bottom, operation});
    BlockOperation op;
    // There is no source context here, so operations that read one are refused before the lock is
    // taken.
    if (!block_operation(operation, op) || op.uses_source) {
        return detail::invalid_parameter("PatBlt", "not a pattern or destination operation");
    }
    detail::GdiLock state;
    DcData* dc = detail::find_dc(*state, handle);
    if (dc == nullptr) return detail::invalid_handle("PatBlt");
    Canvas canvas(*state, *dc);
    paint_pattern(canvas, op, area.left, area.top, area.right, area.bottom);
    return Win32Error::kSuccess;
}

Result<std::int32_t> set_dib_bits_to_device(DeviceContext handle, Point dest, Size size,
                                            Point source, const BitmapInfo& info,
                                            std::span<const std::uint8_t> bits, ColorUse use) {
    log_gdi_call("SetDIBitsToDevice", {handle_number(handle), dest.x, dest.y, size.width,
                                       size.height, source.x, source.y, info.width, info.height,
                                       info.bit_count, static_cast<std::int64_t>(use)});
    detail::GdiLock state;
    DcData* dc = detail::find_dc(*state, handle);
    if (dc == nullptr) return detail::invalid_handle("SetDIBitsToDevice");
    const DibReader dib(*state, *dc, info, bits, use);
    if (!dib.fits()) {
        return detail::invalid_parameter("SetDIBitsToDevice", "bad depth or too few bytes");
    }
    Canvas canvas(*state, *dc);
    Point dib_source = source;
    Point dib_dest = dest;
    Size dib_size = size;
    // The block is first cut to the DIB, with the destination moving along. With source.y -2,
    // height 10 and a DIB of 5 rows, it starts at DIB row 0, has 5 rows and lands 2 rows lower.
    if (!clip_block({0, 0, info.width, dib.rows()}, dib_source, dib_size, dib_dest)) return 0;
    // Taken before clipping to the canvas: the result counts the rows the DIB supplied, even if
    // some or all of them are hidden.
    const std::int32_t rows = dib_size.height;
    if (!clip_block(canvas.clip(), dib_dest, dib_size, dib_source)) return rows;
    std::vector<std::uint32_t> values(dib_size.width);
    for (int j = 0; j < dib_size.height; ++j) {
        for (int i = 0; i < dib_size.width; ++i) {
            values[i] = dib.value(*state, canvas.surface(), dib_source.x + i, dib_source.y + j);
        }
        write_row(canvas, dib_dest.y + j, dib_dest.x, values, rop2::kCopyPen);
    }
    return rows;
}

Result<std::int32_t> stretch_dib_bits(DeviceContext handle, Rect dest, Rect source,
                                      const BitmapInfo& info, std::span<const std::uint8_t> bits,
                                      ColorUse use, std::uint32_t operation) {
    log_gdi_call("StretchDIBits",
                 {handle_number(handle), dest.left, dest.top, dest.right, dest.bottom, source.left,
                  source.top, source.right, source.bottom, info.width, info.height, info.bit_count,
                  static_cast<std::int64_t>(use), operation});
    BlockOperation op;
    // The reverse of pat_blt: operations that take no source are refused.
    if (!block_operation(operation, op) || !op.uses_source) {
        return detail::invalid_parameter("StretchDIBits", "unsupported raster operation");
    }
    detail::GdiLock state;
    DcData* dc = detail::find_dc(*state, handle);
    if (dc == nullptr) return detail::invalid_handle("StretchDIBits");
    const DibReader dib(*state, *dc, info, bits, use);
    if (!dib.fits())
        return detail::invalid_parameter("StretchDIBits", "bad depth or too few bytes");
    // Must come before stretch_rows, which divides by the width and height of `dest`.
    if (dest.empty() || source.empty()) return 0;
    // Columns are held to the DIB here because stretch_rows does not test them. Rows are left as
    // given, since it skips those outside, and the returned height counts them as well.
    source.left = std::max(source.left, 0);
    source.right = std::min(source.right, info.width);
    if (source.empty()) return 0;
    stretch_rows(*state, *dc, dib, dest, source, op.rop);
    return source.bottom - source.top;
}

Result<std::int32_t> get_dib_bits(DeviceContext handle, GdiObject bitmap_handle,
                                  std::int32_t first_row, std::int32_t rows, BitmapInfo& info,
                                  std::span<std::uint8_t> bits, ColorUse use) {
    log_gdi_call("GetDIBits", {handle_number(handle), handle_number(bitmap_handle), first_row, rows,
                               info.bit_count, static_cast<std::int64_t>(use)});
    detail::GdiLock state;
    DcData* dc = detail::find_dc(*state, handle);
    auto* bitmap = detail::find_object<detail::BitmapData>(*state, bitmap_handle);
    if (dc == nullptr || bitmap == nullptr) return detail::invalid_handle("GetDIBits");
    const Surface& from = *bitmap->surface;
    // Without a buffer the call is a query: it fills in the size and depth of the bitmap and
    // returns 0 rows. The positive height describes a bottom-up DIB.
    if (bits.empty()) {
        info.width = from.width();
        info.height = from.height();
        info.bit_count = static_cast<std::uint16_t>(from.bits());
        return 0;
    }
    if (info.bit_count != 8 && info.bit_count != 24 && info.bit_count != 32) {
        return detail::invalid_parameter("GetDIBits", "not 8, 24 or 32 bits");
    }
    const std::size_t row_bytes = dib_row_size(info.width, info.bit_count);
    // The row count is checked before it is converted to an unsigned size, where a negative one
    // would turn into a huge number.
    if (rows < 0 || rows > kMaxSide || first_row < 0 || !valid_side(info.width) ||
        bits.size() < row_bytes * static_cast<std::size_t>(rows)) {
        return detail::invalid_parameter("GetDIBits", "bad rows or too few bytes");
    }
    const detail::PaletteData& palette = detail::selected_palette(*state, *dc);
    // 8-bit output: the output index of a source colour (and of a source index).
    const auto output_index = [&](std::uint32_t value) -> std::uint8_t {
        // With RGB colours an 8-bit source keeps its values, and a 32-bit one gets the nearest
        // system index. The colour table filled in below follows the same choice, so index and
        // colour agree.
        if (use != ColorUse::kPalColors) {
            return from.bits() == 8 ? static_cast<std::uint8_t>(value)
                                    : detail::nearest_system_index(
                                          *state, detail::value_color(*state, from, value));
        }
        // An 8-bit source without its own table holds system indices, so the first palette entry
        // that maps to the same index is the exact answer. Otherwise, or if no entry maps there,
        // the nearest colour in the palette is taken.
        for (std::size_t k = 0;
             k < palette.entries.size() && from.bits() == 8 && !from.color_table(); ++k) {
            if (detail::entry_system_index(*state, palette, static_cast<int>(k)) == value) {
                return static_cast<std::uint8_t>(k);
            }
        }
        return detail::nearest_entry(*state, palette, detail::value_color(*state, from, value));
    };
    ValueMap to_index{};
    if (info.bit_count == 8) {
        // What the caller had in these lists is replaced: 256 entries are written to one of them
        // and the other is left empty.
        info.colors.clear();
        info.indices.clear();
        for (int value = 0; value < 256; ++value) {
            if (use == ColorUse::kPalColors) {
                // The pixels are written as palette entry numbers, so the list is simply 0 .. 255,
                // each value standing for itself.
                info.indices.push_back(static_cast<std::uint16_t>(value));
            } else {
                const Rgb color = from.bits() == 8 ? detail::value_color(*state, from, value)
                                                   : system_color(*state, value);
                info.colors.push_back({color.blue, color.green, color.red, 0});
            }
            if (from.bits() == 8) to_index[value] = output_index(value);
        }
    }
    const bool bottom_up = info.height > 0;
    // Clearing first gives a defined 0 to everything the loops leave out: rows and columns beyond
    // the bitmap, the padding of a row and the fourth byte of 32-bit pixels.
    std::fill(bits.begin(), bits.begin() + row_bytes * rows, 0);
    for (int k = 0; k < rows; ++k) {
        const int stored = first_row + k;
        // `first_row` counts stored rows, which start at the bottom in a bottom-up DIB. For a
        // bitmap 10 high and stored row 2, y is 7 bottom-up and 2 top-down.
        const int y = bottom_up ? from.height() - 1 - stored : stored;
        if (y < 0 || y >= from.height()) continue;
        std::uint8_t* out = bits.data() + row_bytes * k;
        for (int x = 0; x < std::min(info.width, from.width()); ++x) {
            const std::uint32_t value = from.pixel(x, y);
            if (info.bit_count == 8) {
                // An 8-bit source uses the table made above; a 32-bit source has too many values
                // for one and is searched pixel by pixel.
                out[x] = from.bits() == 8 ? static_cast<std::uint8_t>(to_index[value])
                                          : output_index(value);
                continue;
            }
            const Rgb color = detail::value_color(*state, from, value);
            std::uint8_t* p = out + x * (info.bit_count / 8);
            p[0] = color.blue;
            p[1] = color.green;
            p[2] = color.red;
        }
    }
    // The number asked for, including rows outside the bitmap, which were left at 0.
    return rows;
}

}  // namespace platform
