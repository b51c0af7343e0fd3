// The GDI device's frame buffers of format 1: DIB sections, WinG bitmaps or plain memory, each
// shown on the device context (other formats and foreign buffers go to the standard routines).
#include <memory>

#include "graphics/frame_buffer.h"
#include "graphics/gdi_device.h"
#include "platform/draw/bitmaps.h"
#include "platform/draw/device_context.h"
#include "platform/draw/regions.h"

namespace {

// What the device keeps with one of its frame buffers.
struct GDI_Buffer_Record {
    // Stays null for a plain-memory buffer; otherwise the record owns the handle, and it must be
    // deleted with the record.
    platform::GdiObject bitmap{};     // DIB section or WinG bitmap
    platform::GdiObject displaced{};  // the bitmap the DIB section displaced in memory_dc
    // Set for buffer kind 2 alone; a non-null value tells the clean-up code that a bitmap must be
    // swapped out before anything is deleted.
    platform::DeviceContext memory_dc{};
    platform::BitmapInfo info;  // plain memory: one palette-index row
};

// Adding 7 before the integer division rounds up: 13 gives 20 / 8 = 2, so 16, while 16 stays 16.
// With one-byte pixels the result serves both as bitmap width and as row bytes.
int rounded_to_8(int width) {
    return (width + 7) / 8 * 8;
}

// The GDI palette's colours as a DIB colour table.
std::vector<platform::RgbQuad> palette_colors(const GDI_Device& device) {
    // The table keeps 256 entries even when a palette query fails, because display_buffer hands
    // WinG a count of 256 with this vector's data.
    std::vector<platform::RgbQuad> colors(256);
    const auto entries = platform::palette_entries(device.gdi_palette, 0, 256);
    if (!entries) return colors;
    // An explicit entry names a system palette index in its low byte: its colour is that one's.
    const auto system = platform::system_palette_entries(device.context, 0, 256);
    for (std::size_t i = 0; i < entries->size() && i < colors.size(); ++i) {
        platform::PaletteEntry entry = (*entries)[i];
        // When the system palette cannot be read or is too short for the index, the entry's own
        // bytes are taken as the colour.
        if ((entry.flags & platform::palette_flag::kExplicit) != 0 && system &&
            entry.red < system->size())
            entry = (*system)[entry.red];
        colors[i] = {entry.blue, entry.green, entry.red, 0};
    }
    return colors;
}

// The colour table holds palette indices in place of RGB values, so the header has to be used with
// ColorUse::kPalColors. A negative height describes rows stored from the top down.
platform::BitmapInfo palette_index_info(int width, int height) {
    platform::BitmapInfo info;
    info.width = width;
    info.height = height;
    info.bit_count = 8;
    info.indices = GDI_Palette_Indices();
    return info;
}

// A buffer on the record's pixels (or its own for plain memory), the record hung on it; null
// (the record's objects left to the caller) when either cannot be allocated.
ZT_Frame_Buffer* make_buffer(int width, int height, void* bits,
                             std::unique_ptr<GDI_Buffer_Record> record) {
    // Given bits are stepped by the bitmap's padded width, not the buffer's own: a width of 13 has
    // rows 16 bytes apart.
    ZT_Frame_Buffer* buffer =
        bits != nullptr
            ? new ZT_Frame_Buffer(width, height, ZT_Image::FORMAT_INDEX8, rounded_to_8(width), bits)
            : new ZT_Frame_Buffer(width, height, ZT_Image::FORMAT_INDEX8);
    if (buffer == nullptr) return nullptr;
    if (buffer->pixels == nullptr) {
        delete buffer;
        return nullptr;
    }
    // From here the buffer owns the record, and destroy_buffer releases it.
    buffer->renderer_resources = record.release();
    return buffer;
}

void create_buffer(const ZT_Renderer* renderer, int width, int height, ZT_Image::Format format,
                   ZT_Frame_Buffer** result) {
    *result = nullptr;
    if (format != ZT_Image::FORMAT_INDEX8 || width < 1 || height < 1) {
        ZD_Standard_Create_Frame_Buffer(renderer, width, height, format, result);
        return;
    }
    GDI_Device& device = GDI_Device_Of(renderer);
    // The smart pointer frees just the struct; GDI handles need an explicit release on failure.
    auto record = std::make_unique<GDI_Buffer_Record>();
    void* bits = nullptr;
    if (device.buffer_kind == 2) {
        // The height is negated so that bits points at the top row.
        const platform::BitmapInfo info = palette_index_info(rounded_to_8(width), -height);
        const auto section =
            platform::create_dib_section(device.context, info, platform::ColorUse::kPalColors);
        const auto memory = platform::create_compatible_dc(device.context);
        if (!section || !memory) {
            if (section) (void)platform::delete_object(section->bitmap);
            if (memory) (void)platform::delete_dc(*memory);
            return;
        }
        record->bitmap = section->bitmap;
        record->memory_dc = *memory;
        // GDI does not delete a bitmap that is still selected into a device context, so the
        // displaced one is kept to be put back first.
        if (const auto displaced = platform::select_object(*memory, section->bitmap)) {
            record->displaced = *displaced;
        }
        bits = section->bits;
    } else if (device.buffer_kind == 1) {
        platform::BitmapInfo info;
        device.wing->entries.recommend_dib_format(&info);
        // The size is set after the recommendation so that it overrides whatever was filled in,
        // and the negative height forces top-down rows.
        info.width = rounded_to_8(width);
        info.height = -height;
        record->bitmap = device.wing->entries.create_bitmap(device.wing_context, &info, &bits);
        if (record->bitmap == platform::GdiObject{} || bits == nullptr) return;
    } else {
        // One row high, since display_buffer sends plain-memory rows one at a time.
        record->info = palette_index_info(rounded_to_8(width), 1);
    }
    // make_buffer takes the record and destroys it on failure, so the handles are copied
    // beforehand for the clean-up below.
    const GDI_Buffer_Record kept = *record;
    *result = make_buffer(width, height, bits, std::move(record));
    if (*result == nullptr) {
        if (kept.memory_dc != platform::DeviceContext{}) {
            (void)platform::select_object(kept.memory_dc, kept.displaced);
            (void)platform::delete_dc(kept.memory_dc);
        }
        if (kept.bitmap != platform::GdiObject{}) (void)platform::delete_object(kept.bitmap);
    }
}

void destroy_buffer(const ZT_Renderer* renderer, ZT_Frame_Buffer* buffer) {
    auto* record = static_cast<GDI_Buffer_Record*>(buffer->renderer_resources);
    if (record == nullptr) {
        ZD_Standard_Destroy_Frame_Buffer(renderer, buffer);
        return;
    }
    // The order matters: the bitmap leaves the memory context, the context goes, and then the
    // bitmap can be deleted.
    if (record->memory_dc != platform::DeviceContext{}) {
        (void)platform::select_object(record->memory_dc, record->displaced);
        (void)platform::delete_dc(record->memory_dc);
    }
    if (record->bitmap != platform::GdiObject{}) (void)platform::delete_object(record->bitmap);
    delete record;
    // The buffer object itself is not deleted here. Pixels that lay in a deleted bitmap must no
    // longer be read through it.
    buffer->renderer_resources = nullptr;
}

void display_buffer(const ZT_Renderer* renderer, const ZT_Point3D* top_left,
                    const ZT_Point3D* bottom_right, const ZT_Frame_Buffer* buffer, int column,
                    int row) {
    const auto* record = static_cast<const GDI_Buffer_Record*>(buffer->renderer_resources);
    if (record == nullptr) {
        ZD_Standard_Display_Frame_Buffer(renderer, top_left, bottom_right, buffer, column, row);
        return;
    }
    GDI_Device& device = GDI_Device_Of(renderer);
    GDI_Flush_Batch(device);
    const platform::DeviceContext dc = device.context;
    const int x = static_cast<int>(top_left->x);
    // Device y runs upward and window y downward: with bottom_row 479, a top y of 479 lands on
    // window row 0.
    const int y = device.bottom_row - static_cast<int>(top_left->y);
    // Both corners are inclusive, hence the 1: columns 10 to 19 are 10 pixels.
    const int width = static_cast<int>(bottom_right->x) - x + 1;
    const int height = static_cast<int>(top_left->y) - static_cast<int>(bottom_right->y) + 1;
    // The branch follows the device's kind, not the record's, so the kind must not change while
    // buffers exist. Colours are reloaded on every display, which lets the buffer follow palette
    // changes.
    if (device.buffer_kind == 2) {
        (void)platform::set_dib_color_table(record->memory_dc, 0, palette_colors(device));
        (void)platform::select_clip_region(dc, {});
        (void)platform::realize_palette(dc);
        (void)platform::bit_blt(dc, {x, y}, {width, height}, record->memory_dc, {column, row},
                                platform::raster_op::kSourceCopy);
    } else if (device.buffer_kind == 1) {
        const platform::WinGEntries& wing = device.wing->entries;
        (void)platform::realize_palette(dc);
        // The WinG context is shared by the device's buffers, so the bitmap is selected just for
        // this blit. The colour table applies to the selected bitmap and must be set after this
        // step.
        const auto displaced = platform::select_object(device.wing_context, record->bitmap);
        const std::vector<platform::RgbQuad> colors = palette_colors(device);
        wing.set_dib_color_table(device.wing_context, 0, 256, colors.data());
        (void)platform::select_clip_region(dc, {});
        wing.bit_blt(dc, x, y, width, height, device.wing_context, column, row);
        if (displaced) (void)platform::select_object(device.wing_context, *displaced);
    } else {
        (void)platform::select_clip_region(dc, {});
        // The second condition stops at the buffer's last row: with 100 rows, row 90 and a height
        // of 20, ten rows are sent. A negative row is not caught, so callers must pass 0 or more.
        for (int i = 0; i < height && row + i < buffer->height; ++i) {
            const std::span<const std::uint8_t> bits(buffer->rows[row + i],
                                                     static_cast<std::size_t>(buffer->row_bytes));
            (void)platform::set_dib_bits_to_device(dc, {x, y + i}, {width, 1}, {column, 0},
                                                   record->info, bits,
                                                   platform::ColorUse::kPalColors);
        }
    }
    // The context's clip region was replaced directly, so the cached keys no longer describe it
    // and are invalidated.
    device.cache.clip_key = kGdiInvalid;
    device.cache.attribute_key = kGdiInvalid;
}

}  // namespace

void GDI_Set_Frame_Buffer_Entries(GDI_Device& device) {
    device.actions[ZT_ACTION_CREATE_FRAME_BUFFER].set<ZT_ACTION_CREATE_FRAME_BUFFER>(&device,
                                                                                     create_buffer);
    device.actions[ZT_ACTION_DESTROY_FRAME_BUFFER].set<ZT_ACTION_DESTROY_FRAME_BUFFER>(
        &device, destroy_buffer);
    device.actions[ZT_ACTION_DISPLAY_FRAME_BUFFER].set<ZT_ACTION_DISPLAY_FRAME_BUFFER>(
        &device, display_buffer);
    // Without a mapper the corners arrive unmapped, as display_buffer needs, since it reads them
    // as device pixels.
    for (int index : {ZT_ACTION_CREATE_FRAME_BUFFER, ZT_ACTION_DESTROY_FRAME_BUFFER,
                      ZT_ACTION_DISPLAY_FRAME_BUFFER}) {
        device.actions[index].mapper.reset();
    }
}
