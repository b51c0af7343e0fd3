// Copying a child to the clipboard: a bitmap child's header, colour table and rows as a DIB,
// and its palette as a palette object; a metafile child's metafile as a metafile picture.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/clipboard.h"
#include "platform/draw/device_context.h"
#include "platform/draw/mapping.h"
#include "platform/draw/metafile.h"
#include "render/output/rwin.h"
#include "render/output/rwin_settings.h"

namespace {

// The DIB block: the 40-byte header, one (blue, green, red, 0) entry per palette entry, the
// rows; none when the memory cannot be had.
platform::GlobalHandle dib_block(const RenderChild& child) {
    const std::size_t entries = child.palette.count;
    const std::size_t rows =
        static_cast<std::size_t>(child.bytes_per_row) * static_cast<std::size_t>(child.height);
    // For example, 480 rows of 640 bytes with 256 palette entries need 40 + 1024 + 307200 = 308264
    // bytes. With no palette entries the rows follow the header directly.
    const std::size_t size = kRwinBitmapHeaderSize + 4 * entries + rows;
    // The clipboard takes global memory only as a moveable block, so the block must be locked
    // before it has an address to write to.
    auto block = platform::global_alloc(platform::global_flag::kMoveable |
                                            platform::global_flag::kDdeShare,
                                        size);
    if (!block.ok()) return {};
    auto locked = platform::global_lock(block.value());
    // From here the block exists, so this exit has to free it; the exit above has nothing to free.
    if (!locked.ok()) {
        (void)platform::global_free(block.value());
        return {};
    }
    auto* bytes = static_cast<unsigned char*>(locked.value());
    rwin_store_bitmap_header(child.header, bytes);
    for (std::size_t i = 0; i < entries; ++i) {
        const RwinPaletteEntry& entry = child.palette.entries[i];
        unsigned char* slot = bytes + kRwinBitmapHeaderSize + 4 * i;
        // A DIB colour entry runs blue, green, red, so the components are stored one by one rather
        // than copied as a struct.
        slot[0] = entry.blue;
        slot[1] = entry.green;
        slot[2] = entry.red;
        slot[3] = 0;
    }
    // The rows go over as they lie in the child, in the order and with the padding they already
    // have, so bytes_per_row must match the width and depth in the header.
    std::memcpy(bytes + kRwinBitmapHeaderSize + 4 * entries, child.pixels, rows);
    (void)platform::global_unlock(block.value());
    // The block is returned unlocked and belongs to the caller until the clipboard accepts it.
    return block.value();
}

// Builds the DIB before opening the clipboard, so a failed allocation leaves the previous
// clipboard contents alone. Does nothing for a child without pixels.
void copy_bitmap(platform::WindowHandle owner, RenderChild& child) {
    if (child.pixels == nullptr) return;
    // Both counts must equal the number of entries dib_block writes, since a reader uses them to
    // find where the rows start. They are set in the child's own header and stay there after the
    // copy.
    child.header.colours_used = child.palette.count;
    child.header.colours_important = child.palette.count;
    const platform::GlobalHandle block = dib_block(child);
    if (block == platform::GlobalHandle{}) return;
    if (platform::open_clipboard(owner) != platform::Win32Error::kSuccess) {
        (void)platform::global_free(block);
        return;
    }
    (void)platform::empty_clipboard();
    // Once this succeeds the system owns the block and it must not be freed here; only a refused
    // block is still ours.
    if (platform::set_clipboard_data(platform::clipboard_format::kDib,
                                     static_cast<platform::ClipboardData>(block)) !=
        platform::Win32Error::kSuccess) {
        (void)platform::global_free(block);
    }
    if (child.palette.count > 0) {
        // A fresh palette object is made because the clipboard takes over what it is given; the
        // child's palette_object stays with the child. The object is deleted here only when it is
        // refused.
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

// Hundredths of a millimetre of `pixels` screen pixels.
std::int32_t himetric(int pixels, int pixels_per_inch) {
    // An inch is 2540 hundredths of a millimetre: 640 pixels at 96 per inch give 640 * 2540 / 96 =
    // 16933, the fraction dropped. The LL constant makes the product 64 bits wide.
    return static_cast<std::int32_t>(std::abs(pixels) * 2540LL / pixels_per_inch);
}

// The metafile picture block; none when the memory cannot be had.
platform::GlobalHandle picture_block(platform::WindowHandle owner, platform::Metafile copy) {
    const auto client = platform::client_rect(owner);
    // When the client area cannot be read, the picture gets extents of 0 and is still built.
    const platform::Rect area = client.ok() ? client.value() : platform::Rect{};
    const int pixels_per_inch = rwin_screen_pixels_per_inch();
    const platform::MetafilePict picture{rwin_settings().keep_aspect != 0
                                             ? platform::map_mode::kIsotropic
                                             : platform::map_mode::kAnisotropic,
                                         himetric(area.right, pixels_per_inch),
                                         himetric(area.bottom, pixels_per_inch), copy};
    auto block = platform::global_alloc(platform::global_flag::kMoveable |
                                            platform::global_flag::kDdeShare,
                                        platform::kMetafilePictSize);
    if (!block.ok()) return {};
    auto locked = platform::global_lock(block.value());
    if (!locked.ok()) {
        (void)platform::global_free(block.value());
        return {};
    }
    platform::store_metafile_pict(picture, static_cast<std::uint8_t*>(locked.value()));
    (void)platform::global_unlock(block.value());
    return block.value();
}

// Hands over a duplicate of the metafile, so that the child keeps its own. Until the clipboard
// accepts the picture block, the duplicate and the block are two separate things to release.
void copy_metafile_picture(platform::WindowHandle owner, const RenderChild& child) {
    if (child.metafile == platform::Metafile{}) return;
    const auto copy = platform::copy_metafile(child.metafile);
    if (!copy.ok()) return;
    const platform::GlobalHandle block = picture_block(owner, copy.value());
    if (block == platform::GlobalHandle{} ||
        platform::open_clipboard(owner) != platform::Win32Error::kSuccess) {
        // Reached with or without a block: the duplicate metafile is deleted either way, the block
        // only if it was made.
        if (block != platform::GlobalHandle{}) (void)platform::global_free(block);
        (void)platform::delete_metafile(copy.value());
        return;
    }
    (void)platform::empty_clipboard();
    // The block holds just the metafile's handle, so freeing the block does not release the
    // metafile; a refusal needs both calls below.
    if (platform::set_clipboard_data(platform::clipboard_format::kMetafilePict,
                                     static_cast<platform::ClipboardData>(block)) !=
        platform::Win32Error::kSuccess) {
        (void)platform::global_free(block);
        (void)platform::delete_metafile(copy.value());
    }
    (void)platform::close_clipboard();
}

}  // namespace

// Picks the format by the child's kind; a child of another kind leaves the clipboard untouched.
void rwin_copy(platform::WindowHandle owner, RenderChild& child) {
    if (child.kind == kRwinBitmapChild) copy_bitmap(owner, child);
    if (child.kind == kRwinMetafileChild) copy_metafile_picture(owner, child);
}
