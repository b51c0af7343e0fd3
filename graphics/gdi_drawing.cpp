// The GDI device's drawing entries: the pen, brush, raster-operation and clip caches, the
// polyline batch, and the routines of entries 10, 11, 23, 26, 37, 41, 44 and 45.
#include "graphics/gdi_drawing.h"

#include <cmath>
#include <span>

#include "graphics/font_engine.h"
#include "graphics/gdi_device.h"
#include "graphics/image_conversion.h"
#include "graphics/point_set.h"
#include "graphics/rendition.h"
#include "graphics/standard_primitives.h"
#include "graphics/zt_string.h"
#include "platform/draw/bitmaps.h"
#include "platform/draw/device_context.h"
#include "platform/draw/filled_shapes.h"
#include "platform/draw/lines.h"
#include "platform/draw/palettes.h"
#include "platform/draw/pens_brushes.h"
#include "platform/draw/regions.h"

namespace {

using platform::GdiObject;

constexpr int kXorMode = 7;
constexpr int kCopyMode = 13;

std::int32_t line_key(const ZT_Rendition& rendition) {
    return rendition.line().serial ^ (rendition.misc().serial << 16);
}

std::int32_t face_key(const ZT_Rendition& rendition) {
    return rendition.face().serial ^ (rendition.misc().serial << 16);
}

bool same(const ZT_RGB32& a, const ZT_RGB32& b) {
    return a.word() == b.word();
}

// y is flipped before rounding, and lrint by default rounds halves to even: with bottom_row 479,
// (10.5, 20.25) becomes (10, 459).
platform::Point gdi_point(const GDI_Device& device, const ZT_Point3D& point) {
    return {static_cast<std::int32_t>(std::lrint(point.x)),
            static_cast<std::int32_t>(std::lrint(static_cast<float>(device.bottom_row) - point.y))};
}

// Reads the drawing mode and, for xor, the background from the cache, so select_mode and
// cache_background must have run for the current rendition.
platform::ColorRef gdi_color(const GDI_Device& device, std::int32_t index, const ZT_RGB32& color) {
    const GDI_Object_Cache& cache = device.cache;
    // In xor mode the background is mixed in beforehand, so that drawing over it yields the wanted
    // colour: red 200 on background red 255 is drawn as 55, and 55 xor 255 is 200 again.
    if (cache.drawing_mode == kXorMode) {
        if (device.physical.color_system() == 1) {
            const ZT_RGB32& b = cache.background_color;
            return platform::rgb(color.red ^ b.red, color.green ^ b.green, color.blue ^ b.blue);
        }
        // The same holds for indices: 5 on background 12 is drawn as 9, and 9 xor 12 is 5. The
        // mask keeps the 16 bits that a palette index has.
        return platform::palette_index(
            static_cast<std::uint16_t>((index ^ cache.background_index) & 0xFFFF));
    }
    // Plain RGB lets GDI find the colour itself; the remaining case names an entry of the logical
    // palette directly.
    if (device.win32s() || device.current.color_system() == 1) {
        return platform::rgb(color.red, color.green, color.blue);
    }
    return platform::palette_index(static_cast<std::uint16_t>(index & 0xFFFF));
}

// The raster operation of the misc rendition and the background mode given.
void select_mode(GDI_Device& device, const ZT_Rendition& rendition, std::int32_t background_mode) {
    GDI_Object_Cache& cache = device.cache;
    const std::int32_t mode = rendition.misc().drawing_mode;
    if (mode != cache.drawing_mode) {
        cache.drawing_mode = mode;
        // gdi_color depends on the drawing mode, so a pen or brush made under the old mode must
        // not be reused. The invalid indices make both reuse tests fail.
        cache.pen_index = kGdiInvalid;
        cache.brush_index = kGdiInvalid;
        // Another mode is only remembered in the cache; the context keeps the raster operation it
        // had.
        if (mode == kXorMode || mode == kCopyMode) {
            (void)platform::set_rop2(device.context, mode == kXorMode ? 7 : 13);
        }
    }
    if (background_mode != cache.background_mode) {
        cache.background_mode = background_mode;
        if (background_mode == platform::kTransparent || background_mode == platform::kOpaque) {
            (void)platform::set_background_mode(device.context, background_mode);
        }
    }
}

void cache_background(GDI_Object_Cache& cache, const ZT_Rendition& rendition) {
    cache.background_index = rendition.misc().background_color.index;
    cache.background_color = rendition.misc().background_color.color;
}

bool same_background(const GDI_Object_Cache& cache, const ZT_Rendition& rendition) {
    return cache.background_index == rendition.misc().background_color.index &&
           same(cache.background_color, rendition.misc().background_color.color);
}

// Selects `made` when it is not the selected one; `replaced` (made before it) is deleted then.
void select_made(platform::DeviceContext dc, GdiObject made, GdiObject& selected,
                 GdiObject replaced) {
    if (selected != made) {
        (void)platform::select_object(dc, made);
        selected = made;
    }
    // The old object goes only after the new one is selected, because GDI objects must not be
    // deleted while a context holds them.
    if (replaced != GdiObject{} && replaced != made) (void)platform::delete_object(replaced);
}

void select_pen(GDI_Device& device, const ZT_Rendition& rendition) {
    GDI_Object_Cache& cache = device.cache;
    const ZT_Line_Rendition& line = rendition.line();
    // Comes first because it may invalidate pen_index, which the reuse test reads, and because
    // gdi_color needs the new drawing mode.
    select_mode(device, rendition, line.background_mode);
    // The background is part of the colour in xor mode and fills the gaps of a patterned pen. A
    // solid pen in copy mode survives a change of background.
    const bool needs_background = cache.drawing_mode == kXorMode || line.pattern != 0;
    const bool reuse = cache.pen_made != GdiObject{} && cache.pen_index == line.color.index &&
                       same(cache.pen_color, line.color.color) && cache.pen_weight == line.weight &&
                       cache.pen_pattern == line.pattern &&
                       (!needs_background || same_background(cache, rendition));
    GdiObject replaced{};
    if (!reuse) {
        cache.pen_index = line.color.index;
        cache.pen_color = line.color.color;
        cache.pen_weight = line.weight;
        cache.pen_pattern = line.pattern;
        // Stored before the pen is made, since gdi_color reads the background from the cache in
        // xor mode.
        cache_background(cache, rendition);
        // Pattern 1 is dashed and 2 dotted; all other values give a solid line.
        const int style = line.pattern == 1   ? platform::pen_style::kDash
                          : line.pattern == 2 ? platform::pen_style::kDot
                                              : platform::pen_style::kSolid;
        const auto pen = platform::create_pen(
            style, line.weight, gdi_color(device, line.color.index, line.color.color));
        replaced = cache.pen_made;
        cache.pen_made = pen ? *pen : GdiObject{};
        // Emptied so that select_made sees the new pen as not yet selected.
        cache.pen_selected = GdiObject{};
        // GDI paints the gaps of a dashed or dotted line in the context's background colour,
        // unless the background mode is transparent.
        if (line.pattern != 0 && cache.background_mode != platform::kTransparent) {
            (void)platform::set_background_color(
                device.context, gdi_color(device, cache.background_index, cache.background_color));
            // A hatched brush relies on the same background colour, which has just been
            // overwritten. The invalid contrast_index makes the next select_brush set it again.
            if (cache.brush_pattern != 0) cache.contrast_index = kGdiInvalid;
        }
    }
    select_made(device.context, cache.pen_made, cache.pen_selected, replaced);
    // From now on the entries can skip this function until the line or misc rendition changes or a
    // brush takes over the key.
    cache.attribute_key = line_key(rendition);
}

void select_brush(GDI_Device& device, const ZT_Rendition& rendition) {
    GDI_Object_Cache& cache = device.cache;
    const ZT_Face_Rendition& face = rendition.face();
    select_mode(device, rendition, face.background_mode);
    // The contrast colour counts only for a patterned face and the background only in xor mode;
    // otherwise neither affects the brush, and a change in them does not force a new one.
    const bool reuse =
        cache.brush_made != GdiObject{} && cache.brush_index == face.color.index &&
        same(cache.brush_color, face.color.color) && cache.brush_pattern == face.pattern &&
        (face.pattern == 0 || (cache.contrast_index == face.contrast_color.index &&
                               same(cache.contrast_color, face.contrast_color.color))) &&
        (cache.drawing_mode != kXorMode || same_background(cache, rendition));
    GdiObject replaced{};
    if (!reuse) {
        cache.brush_index = face.color.index;
        cache.brush_color = face.color.color;
        cache.brush_pattern = face.pattern;
        cache.contrast_index = face.contrast_color.index;
        cache.contrast_color = face.contrast_color.color;
        cache_background(cache, rendition);
        const platform::ColorRef color = gdi_color(device, face.color.index, face.color.color);
        platform::Result<GdiObject> brush = GdiObject{};
        // The hatch lines take the contrast colour, and the space between them takes the face
        // colour through the context's background colour.
        if (face.pattern != 0) {
            brush = platform::create_hatch_brush(
                platform::hatch_style::kDiagonalCross,
                gdi_color(device, face.contrast_color.index, face.contrast_color.color));
            (void)platform::set_background_color(device.context, color);
            // The mirror of the step in select_pen: the background colour now serves the brush, so
            // a patterned pen must fail its reuse test and set its own.
            if (cache.pen_pattern != 0) cache.background_index = kGdiInvalid;
        } else {
            brush = platform::create_solid_brush(color);
        }
        replaced = cache.brush_made;
        cache.brush_made = brush ? *brush : GdiObject{};
        cache.brush_selected = GdiObject{};
    }
    select_made(device.context, cache.brush_made, cache.brush_selected, replaced);
    // GDI outlines polygons and rectangles with the selected pen, so the null pen replaces it.
    // pen_made is kept: the next select_pen can select it again without creating it.
    if (cache.pen_selected != GdiObject{}) {
        (void)platform::select_object(device.context,
                                      platform::stock_object(platform::StockObject::kNullPen));
        cache.pen_selected = GdiObject{};
    }
    cache.attribute_key = face_key(rendition);
}

void remove_clip(GDI_Device& device) {
    if (device.cache.clip_key == kGdiNoClip) return;
    (void)platform::select_clip_region(device.context, GdiObject{});
    // kGdiNoClip records a known state, no clip at all, while kGdiInvalid means unknown and makes
    // both clip functions act.
    device.cache.clip_key = kGdiNoClip;
}

void set_clip(GDI_Device& device, const ZT_Rendition& rendition) {
    const ZT_Transform_Rendition& transform = rendition.transform();
    // The serial stands for the hard clip, so an unchanged transform rendition costs no GDI call.
    if (device.cache.clip_key == transform.serial) return;
    // GDI regions leave out their right and bottom edges, hence the + 1. With bottom_row 479, a
    // clip of x 10 to 20 and y 100 to 150 becomes {10, 329, 21, 380}.
    const ZT_Int_Rectangle& clip = transform.hard_clip;
    (void)platform::set_rect_region(device.clip_region,
                                    {clip.left, device.bottom_row - clip.top, clip.right + 1,
                                     device.bottom_row - clip.bottom + 1});
    (void)platform::select_clip_region(device.context, device.clip_region);
    device.cache.clip_key = transform.serial;
}

// True when every point lies within the hard clip widened by `margin`.
bool near_hard_clip(const ZT_Rendition& rendition, int count, const ZT_Point3D* points,
                    float margin) {
    const ZT_Int_Rectangle& clip = rendition.transform().hard_clip;
    for (int i = 0; i < count; ++i) {
        const ZT_Point3D& p = points[i];
        // Written as a negated conjunction so that a NaN coordinate, which fails every comparison,
        // counts as outside.
        if (!(p.x >= static_cast<float>(clip.left) - margin &&
              p.x <= static_cast<float>(clip.right) + margin &&
              p.y >= static_cast<float>(clip.bottom) - margin &&
              p.y <= static_cast<float>(clip.top) + margin)) {
            return false;
        }
    }
    // A list of no points also ends here and counts as near.
    return true;
}

// Makes room for `count` converted points in the batch's array and fills it.
void convert_points(GDI_Device& device, std::size_t at, int count, const ZT_Point3D* points) {
    std::vector<platform::Point>& array = device.batch.points;
    // The array only grows, and resize keeps the points before `at`, which may belong to polylines
    // still waiting.
    if (array.size() < at + static_cast<std::size_t>(count)) array.resize(at + count);
    for (int i = 0; i < count; ++i) array[at + i] = gdi_point(device, points[i]);
}

void add_polyline(GDI_Device& device, const ZT_Rendition& rendition, int kind,
                  std::int32_t clip_key, int count, const ZT_Point3D* points) {
    // Fewer than two points make no line; returning here leaves the current batch undisturbed.
    if (count < 2) return;
    GDI_Polyline_Batch& batch = device.batch;
    const std::int32_t key = line_key(rendition);
    const std::size_t n = static_cast<std::size_t>(count);
    // Everything in a batch is drawn with one pen and one clip, so kind, key and clip must all
    // agree. The room must suffice too: with 100 places and 90 used, 10 more points join but 12
    // start a new batch.
    const bool joins = batch.kind == kind && batch.attribute_key == key &&
                       batch.clip_key == clip_key && batch.counts.size() < batch.kCountSlots &&
                       batch.used + n <= batch.points.size();
    if (!joins) {
        // Flushed before the pen and clip change, since the waiting lines belong to the old ones.
        // This also sets used to 0, so the new polyline starts at the front of the array.
        GDI_Flush_Batch(device);
        batch.kind = kind;
        batch.attribute_key = key;
        batch.clip_key = clip_key;
        if (device.cache.attribute_key != key) select_pen(device, rendition);
        // Kind 1 comes from the DC entry and is drawn without a clip; kind 3 comes from the 2D
        // entry and needs the hard clip.
        if (kind == 1) {
            remove_clip(device);
        } else {
            set_clip(device, rendition);
        }
        // A polyline longer than the room gets an array of exactly its size.
        if (batch.points.size() < n) batch.points = std::vector<platform::Point>(n);
    }
    batch.counts.push_back(static_cast<std::uint32_t>(count));
    convert_points(device, batch.used, count, points);
    batch.used += n;
}

void draw_triangles(GDI_Device& device, const ZT_Rendition& rendition, int count,
                    const ZT_Point3D* points, bool clipped) {
    // The brush, the clip and the shared points array are all about to change, so waiting
    // polylines go out first.
    GDI_Flush_Batch(device);
    if (count < 3) return;
    if (device.cache.attribute_key != face_key(rendition)) select_brush(device, rendition);
    if (clipped) {
        set_clip(device, rendition);
    } else {
        remove_clip(device);
    }
    // Uses the batch's array from index 0 as scratch space without touching used or counts, which
    // the flush has left empty.
    convert_points(device, 0, count, points);
    // Each point from the third on closes a triangle with the two before it: 5 points give 0-1-2,
    // 1-2-3 and 2-3-4.
    for (int i = 0; i + 2 < count; ++i) {
        (void)platform::polygon(device.context,
                                std::span<const platform::Point>(&device.batch.points[i], 3));
    }
}

// ---- Entries ----------------------------------------------------------------------------------

void draw_dc_polyline(const ZT_Renderer* renderer, const ZT_Rendition* rendition, int count,
                      const ZT_Point3D* points) {
    add_polyline(GDI_Device_Of(renderer), *rendition, 1, kGdiNoClip, count, points);
}

void draw_2d_polyline(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                      const ZT_Polyline* polyline) {
    // A polyline that reaches more than 1000 beyond the hard clip is left to the standard routine.
    // The flush keeps it behind the lines gathered earlier.
    if (!near_hard_clip(*rendition, polyline->count, polyline->points, 1000.0f)) {
        GDI_Flush_Batch(GDI_Device_Of(renderer));
        ZD_Standard_Draw_2D_Polyline(renderer, rendition, polyline);
        return;
    }
    add_polyline(GDI_Device_Of(renderer), *rendition, 3, rendition->transform().serial,
                 polyline->count, polyline->points);
}

void draw_dc_polytriangle(const ZT_Renderer* renderer, const ZT_Rendition* rendition, int count,
                          const ZT_Point3D* points) {
    draw_triangles(GDI_Device_Of(renderer), *rendition, count, points, false);
}

void draw_2d_polytriangle(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                          const ZT_Polytriangle* strip) {
    // The same split as for polylines, with a margin of 500.
    if (!near_hard_clip(*rendition, strip->count, strip->points, 500.0f)) {
        GDI_Flush_Batch(GDI_Device_Of(renderer));
        ZD_Standard_Draw_2D_Polytriangle(renderer, rendition, strip);
        return;
    }
    draw_triangles(GDI_Device_Of(renderer), *rendition, strip->count, strip->points, true);
}

void draw_dc_rectangle(const ZT_Renderer* renderer, const ZT_Rendition* rendition, int left,
                       int right, int bottom, int top) {
    GDI_Device& device = GDI_Device_Of(renderer);
    GDI_Flush_Batch(device);
    if (device.cache.attribute_key != face_key(*rendition)) select_brush(device, *rendition);
    remove_clip(device);
    (void)platform::rectangle(
        device.context, {left, device.bottom_row - top, right + 1, device.bottom_row - bottom + 1});
}

void draw_dc_text(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                  const ZT_Point3D* point, const ZT_String* text) {
    GDI_Device& device = GDI_Device_Of(renderer);
    GDI_Flush_Batch(device);
    ZT_Font_Object* font = rendition->text().font;
    // Without a font nothing is drawn, and the cache stays valid because the context was not
    // touched.
    if (font == nullptr) return;
    // The font gets GDI coordinates, so y is flipped here, but nothing is rounded yet.
    const ZT_Point3D at(point->x, static_cast<float>(device.bottom_row) - point->y, point->z);
    font->draw(renderer, rendition, &at, text->text != nullptr ? text->text : "");
    // The font changed the context's font, colours and modes behind the cache.
    device.cache.clip_key = kGdiInvalid;
    // An invalid key sends the next line or face through select_pen or select_brush, which can
    // still reuse the objects already made.
    device.cache.attribute_key = kGdiInvalid;
    device.cache.background_mode = kGdiInvalid;
    device.cache.background_index = kGdiInvalid;
}

// Shows `rows` rows of pixels (DIB rows `row_bytes` apart, from the top) at the area's place.
void draw_image(GDI_Device& device, const ZT_Point3D& top_left, const ZT_Point3D& bottom_right,
                int row_bytes, const std::uint8_t* pixels, std::uint16_t bit_count) {
    GDI_Flush_Batch(device);
    remove_clip(device);
    const int x = static_cast<int>(top_left.x);
    const int top = static_cast<int>(top_left.y);
    const int y = device.bottom_row - top;
    // Both corners belong to the area, hence the + 1: top left (10, 99) and bottom right (19, 90)
    // give 10 columns and 10 rows, starting at GDI row 380 when bottom_row is 479.
    const int width = static_cast<int>(bottom_right.x - static_cast<float>(x)) + 1;
    const int rows = static_cast<int>(static_cast<float>(top) - bottom_right.y) + 1;
    if (width < 1 || rows < 1) return;
    platform::BitmapInfo info;
    info.bit_count = bit_count;
    platform::ColorUse use = platform::ColorUse::kRgbColors;
    if (bit_count == 8) {
        // The bitmap is described as wide as a whole memory row, one byte per pixel, so that GDI
        // steps correctly from row to row; only `width` columns are shown.
        info.width = row_bytes;
        info.indices = GDI_Palette_Indices();
        use = platform::ColorUse::kPalColors;
        (void)platform::realize_palette(device.context);
    } else {
        // At 4 bytes per pixel, a row of 256 bytes is 64 pixels wide. On Win32s the bitmap is only
        // as wide as the part shown, so rows may need copying below.
        info.width = device.win32s() ? width : row_bytes / 4;
    }
    // DIB rows are padded to 4 bytes: rows of another length are copied into padded ones.
    const std::size_t dib_row = platform::dib_row_size(info.width, bit_count);
    std::vector<std::uint8_t> padded;
    const std::uint8_t* bits = pixels;
    std::size_t stride = static_cast<std::size_t>(row_bytes);
    // An 8-bit row of 10 bytes needs 12 in a DIB, so each copied row ends in two zero bytes. Rows
    // that already fit are passed on without a copy.
    if (dib_row != stride) {
        padded.assign(dib_row * static_cast<std::size_t>(rows), 0);
        // The shorter length keeps the copy inside both rows: on Win32s, 5 pixels shown from
        // 64-byte rows copy just 20 bytes.
        const std::size_t copied = std::min(dib_row, stride);
        for (int r = 0; r < rows; ++r) {
            std::copy_n(pixels + r * stride, copied, padded.begin() + r * dib_row);
        }
        bits = padded.data();
        stride = dib_row;
    }
    if (device.win32s()) {
        // Each row is sent as a bitmap of height 1, for which the order of rows does not matter.
        info.height = 1;
        for (int r = 0; r < rows; ++r) {
            (void)platform::set_dib_bits_to_device(device.context, {x, y + r}, {width, 1}, {0, 0},
                                                   info, {bits + r * stride, dib_row}, use);
        }
    } else {
        // A negative height tells GDI that the first row in memory is the top one; a positive
        // height would show the image upside down.
        info.height = -rows;
        (void)platform::set_dib_bits_to_device(device.context, {x, y}, {width, rows}, {0, 0}, info,
                                               {bits, stride * rows}, use);
    }
}

// The routine's type is tied to Index, so a routine whose signature does not suit its entry fails
// to compile.
template <int Index>
void set_entry(GDI_Device& device, ZT_Action_Routine<Index> routine) {
    device.actions[Index].set<Index>(&device, routine);
    device.actions[Index].mapper.reset();
}

}  // namespace

// The identity table: used with kPalColors, pixel value 37 means entry 37 of the palette selected
// in the context.
std::vector<std::uint16_t> GDI_Palette_Indices() {
    std::vector<std::uint16_t> indices(256);
    for (int i = 0; i < 256; ++i) indices[i] = static_cast<std::uint16_t>(i);
    return indices;
}

// Marks the remembered attributes as unknown but leaves the pen and brush handles alone, so they
// can still be deleted later.
void GDI_Object_Cache::invalidate() {
    attribute_key = clip_key = kGdiInvalid;
    pen_index = pen_weight = pen_pattern = kGdiInvalid;
    brush_index = contrast_index = brush_pattern = kGdiInvalid;
    drawing_mode = background_index = background_mode = kGdiInvalid;
}

void GDI_Polyline_Batch::clear() {
    // Kind 0 matches neither 1 nor 3, so the next polyline cannot join and checks pen and clip
    // again. The points array keeps its size for reuse.
    kind = 0;
    attribute_key = clip_key = kGdiInvalid;
    counts.clear();
    used = 0;
}

void GDI_Flush_Batch(GDI_Device& device) {
    GDI_Polyline_Batch& batch = device.batch;
    if (!batch.counts.empty()) {
        // Win32s gets one call per polyline, the others one call for all. With counts 3 and 2, the
        // first line uses points 0 to 2 and the second points 3 and 4.
        if (device.win32s()) {
            std::size_t at = 0;
            for (const std::uint32_t count : batch.counts) {
                (void)platform::polyline(device.context, {&batch.points[at], count});
                at += count;
            }
        } else {
            (void)platform::poly_polyline(device.context, {batch.points.data(), batch.used},
                                          batch.counts);
        }
    }
    // Done even for an empty batch, because the caller may go on to change the pen or clip that a
    // later polyline would otherwise take for granted.
    batch.clear();
}

void GDI_Draw_Index8_Image(const ZT_Renderer* renderer, const ZT_Rendition*,
                           const ZT_Point3D* top_left, const ZT_Point3D* bottom_right,
                           int row_bytes, const std::uint8_t* pixels) {
    draw_image(GDI_Device_Of(renderer), *top_left, *bottom_right, row_bytes, pixels, 8);
}

void GDI_Draw_RGB32_Image(const ZT_Renderer* renderer, const ZT_Rendition*,
                          const ZT_Point3D* top_left, const ZT_Point3D* bottom_right, int row_bytes,
                          const ZT_RGB32* pixels) {
    draw_image(GDI_Device_Of(renderer), *top_left, *bottom_right, row_bytes,
               reinterpret_cast<const std::uint8_t*>(pixels), 32);
}

void GDI_Set_Drawing_Entries(GDI_Device& device) {
    set_entry<ZT_ACTION_2D_POLYTRIANGLE>(device, draw_2d_polytriangle);
    set_entry<ZT_ACTION_2D_POLYLINE>(device, draw_2d_polyline);
    set_entry<ZT_ACTION_DC_POLYLINE>(device, draw_dc_polyline);
    set_entry<ZT_ACTION_DC_POLYTRIANGLE>(device, draw_dc_polytriangle);
    set_entry<ZT_ACTION_DC_RECTANGLE>(device, draw_dc_rectangle);
    set_entry<ZT_ACTION_DC_TEXT>(device, draw_dc_text);
    // The type that matches the display goes straight to GDI, the other through a standard
    // routine. The colour system must therefore be settled before this call.
    if (device.palette_display()) {
        set_entry<ZT_ACTION_DC_INDEX8_IMAGE>(device, GDI_Draw_Index8_Image);
        set_entry<ZT_ACTION_DC_RGB32_IMAGE>(device, ZD_Standard_Draw_DC_RGB32_Image);
    } else {
        set_entry<ZT_ACTION_DC_INDEX8_IMAGE>(device, ZD_Standard_Draw_DC_Index8_Image);
        set_entry<ZT_ACTION_DC_RGB32_IMAGE>(device, GDI_Draw_RGB32_Image);
    }
}
