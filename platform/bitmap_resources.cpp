// Bitmap tables by module, and their DIBs put on display-compatible bitmaps.
#include "platform/bitmap_resources.h"

#include <string>
#include <vector>

#include "platform/draw/bitmaps.h"
#include "platform/draw/device_context.h"
#include "platform/module_tables.h"
#include "platform/os_failure.h"

namespace platform {
namespace {

// Copies the DIB onto `bitmap` through a memory context on the screen.
Win32Error put_dib(const BitmapResource& resource, GdiObject bitmap, DeviceContext screen) {
    auto memory = create_compatible_dc(screen);
    if (!memory) return memory.error();
    auto displaced = select_object(*memory, bitmap);
    BitmapInfo info;
    info.width = resource.width;
    info.height = resource.height;
    info.bit_count = resource.bit_count;
    info.colors.assign(resource.colors.begin(), resource.colors.end());
    auto rows = set_dib_bits_to_device(*memory, {0, 0}, {resource.width, resource.height}, {0, 0},
                                       info, resource.bits, ColorUse::kRgbColors);
    if (displaced) (void)select_object(*memory, *displaced);
    delete_dc(*memory);
    return rows.error();
}

}  // namespace

template <>
detail::ModuleTables<BitmapResource>& detail::tables_of<BitmapResource>() {
    static detail::ModuleTables<BitmapResource> tables;
    return tables;
}

Result<GdiObject> load_bitmap(ModuleHandle module, std::uint32_t id) {
    const BitmapResource* resource = detail::tables_of<BitmapResource>().find(
        module, [id](const BitmapResource& bitmap) { return bitmap.id == id; });
    if (resource == nullptr) {
        return detail::record_failure("LoadBitmap", std::to_string(id),
                                      Win32Error::kResourceNameNotFound,
                                      "no such bitmap in the module");
    }
    auto screen = get_dc(0);
    if (!screen) return screen.error();
    auto bitmap = create_compatible_bitmap(*screen, resource->width, resource->height);
    if (!bitmap) {
        release_dc(0, *screen);
        return bitmap.error();
    }
    const Win32Error put = put_dib(*resource, *bitmap, *screen);
    release_dc(0, *screen);
    if (put != Win32Error::kSuccess) {
        delete_object(*bitmap);
        return put;
    }
    return bitmap;
}

}  // namespace platform
