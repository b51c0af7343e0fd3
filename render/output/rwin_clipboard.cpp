// Copying a bitmap child to the clipboard: its header, colour table and rows as a DIB, and its
// palette as a palette object.
#include <cstring>
#include <vector>

#include "platform/clipboard.h"
#include "platform/draw/device_context.h"
#include "render/output/rwin.h"

namespace {

// The DIB block: the 40-byte header, one (blue, green, red, 0) entry per palette entry, the
// rows; none when the memory cannot be had.
platform::GlobalHandle dib_block(const RenderChild& child) {
    const std::size_t entries = child.palette.count;
    const std::size_t rows =
        static_cast<std::size_t>(child.bytes_per_row) * static_cast<std::size_t>(child.height);
    const std::size_t size = kRwinBitmapHeaderSize + 4 * entries + rows;
    auto block = platform::global_alloc(platform::global_flag::kMoveable |
                                            platform::global_flag::kDdeShare,
                                        size);
    if (!block.ok()) return {};
    auto locked = platform::global_lock(block.value());
    if (!locked.ok()) {
        (void)platform::global_free(block.value());
        return {};
    }
    auto* bytes = static_cast<unsigned char*>(locked.value());
    rwin_store_bitmap_header(child.header, bytes);
    for (std::size_t i = 0; i < entries; ++i) {
        const RwinPaletteEntry& entry = child.palette.entries[i];
        unsigned char* slot = bytes + kRwinBitmapHeaderSize + 4 * i;
        slot[0] = entry.blue;
        slot[1] = entry.green;
        slot[2] = entry.red;
        slot[3] = 0;
    }
    std::memcpy(bytes + kRwinBitmapHeaderSize + 4 * entries, child.pixels, rows);
    (void)platform::global_unlock(block.value());
    return block.value();
}

void copy_bitmap(platform::WindowHandle owner, RenderChild& child) {
    if (child.pixels == nullptr) return;
    child.header.colours_used = child.palette.count;
    child.header.colours_important = child.palette.count;
    const platform::GlobalHandle block = dib_block(child);
    if (block == platform::GlobalHandle{}) return;
    if (platform::open_clipboard(owner) != platform::Win32Error::kSuccess) {
        (void)platform::global_free(block);
        return;
    }
    (void)platform::empty_clipboard();
    if (platform::set_clipboard_data(platform::clipboard_format::kDib,
                                     static_cast<platform::ClipboardData>(block)) !=
        platform::Win32Error::kSuccess) {
        (void)platform::global_free(block);
    }
    if (child.palette.count > 0) {
        const platform::GdiObject palette = rwin_palette_object(child.palette);
        if (palette != platform::GdiObject{} &&
            platform::set_clipboard_data(platform::clipboard_format::kPalette,
                                         static_cast<platform::ClipboardData>(palette)) !=
                platform::Win32Error::kSuccess) {
            (void)platform::delete_object(palette);
        }
    }
    (void)platform::close_clipboard();
}

}  // namespace

void rwin_copy(platform::WindowHandle owner, RenderChild& child) {
    if (child.kind == kRwinBitmapChild) copy_bitmap(owner, child);
}
