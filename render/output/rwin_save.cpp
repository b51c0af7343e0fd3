// Saving a child: a bitmap child as a .bmp file (the file header, the child's bitmap header, one
// (blue, green, red, 0) entry per palette entry and the rows as the child holds them), a
// metafile child as a metafile, with "WrtHdr" after a placeable header.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/draw/device_context.h"
#include "platform/draw/metafile.h"
#include "platform/endian.h"
#include "platform/file.h"
#include "platform/temp_file_name.h"
#include "render/output/rwin.h"
#include "render/output/rwin_settings.h"

namespace {

constexpr std::size_t kWritePiece = 16384;
constexpr std::uint32_t kFileAndInfoHeaders = 54;

bool write_all(platform::File& file, const unsigned char* bytes, std::size_t count) {
    while (count > 0) {
        const std::size_t piece = std::min(count, kWritePiece);
        const auto put = file.write(bytes, piece);
        if (!put.ok() || put.value() != piece) return false;
        bytes += piece;
        count -= piece;
    }
    return true;
}

// The headers and colour table. The length field holds the file's length in bytes, and a
// palette image's colours-used field the number of entries that follow, so that readers which
// size the table from the header find the rows where they are.
std::vector<unsigned char> bmp_headers(const RenderChild& child) {
    const std::uint32_t entries = child.bits_per_pixel == 24 ? 0 : child.palette.count;
    const std::uint32_t offset = kFileAndInfoHeaders + 4 * entries;
    const std::uint64_t rows =
        static_cast<std::uint64_t>(child.bytes_per_row) * static_cast<std::uint64_t>(child.height);
    std::vector<unsigned char> bytes(offset);
    bytes[0] = 'B';
    bytes[1] = 'M';
    platform::store_le32(bytes.data() + 2, static_cast<std::uint32_t>(offset + rows));
    platform::store_le32(bytes.data() + 10, offset);
    RwinBitmapHeader header = child.header;
    if (entries != 0) header.colours_used = entries;
    rwin_store_bitmap_header(header, bytes.data() + 14);
    for (std::uint32_t i = 0; i < entries; ++i) {
        const RwinPaletteEntry& entry = child.palette.entries[i];
        unsigned char* slot = bytes.data() + kFileAndInfoHeaders + 4 * i;
        slot[0] = entry.blue;
        slot[1] = entry.green;
        slot[2] = entry.red;
        slot[3] = 0;
    }
    return bytes;
}

bool write_bmp(const RenderChild& child, const char* path) {
    if (child.pixels == nullptr) return false;
    auto file = platform::File::open(path, platform::FileAccess::kReadWrite,
                                     platform::Disposition::kCreateAlways, platform::kShareRead);
    if (!file.ok()) return false;
    const std::vector<unsigned char> headers = bmp_headers(child);
    const std::size_t rows =
        static_cast<std::size_t>(child.bytes_per_row) * static_cast<std::size_t>(child.height);
    return write_all(file.value(), headers.data(), headers.size()) &&
           write_all(file.value(), child.pixels, rows);
}

// The placeable header of the child as its window shows it (the screen's size without one).
std::vector<unsigned char> placeable_header(const RenderChild& child,
                                            platform::WindowHandle window) {
    auto client = platform::client_rect(window != 0 ? window : platform::desktop_window());
    const platform::Rect area = client.ok() ? client.value() : platform::Rect{};
    std::vector<unsigned char> header(kRwinPlaceableHeaderSize);
    rwin_placeable_header(child.frame, area.right, area.bottom, rwin_screen_pixels_per_inch(),
                          header.data());
    return header;
}

// Copies `source` behind `header` into a new file at `path`, in pieces.
bool write_behind_header(const std::string& source, const std::vector<unsigned char>& header,
                         const char* path) {
    auto from = platform::File::open(source, platform::FileAccess::kRead,
                                     platform::Disposition::kOpenExisting, platform::kShareRead);
    if (!from.ok()) return false;
    const auto length = from.value().size();
    auto to = platform::File::open(path, platform::FileAccess::kReadWrite,
                                   platform::Disposition::kCreateAlways, platform::kShareRead);
    if (!length.ok() || !to.ok() || !write_all(to.value(), header.data(), header.size())) {
        return false;
    }
    std::vector<unsigned char> piece(kWritePiece);
    std::uint64_t left = length.value();
    while (left > 0) {
        const auto got = from.value().read(piece.data(), piece.size());
        if (!got.ok() || got.value() == 0 || !write_all(to.value(), piece.data(), got.value())) {
            return false;
        }
        left -= std::min<std::uint64_t>(left, got.value());
    }
    return to.value().close() == platform::Win32Error::kSuccess;
}

bool write_metafile(const RenderChild& child, const char* path, platform::WindowHandle window) {
    if (child.metafile == platform::Metafile{}) return false;
    if (rwin_settings().write_header == 0) {
        const auto copy = platform::copy_metafile(child.metafile, path);
        if (!copy.ok()) return false;
        (void)platform::delete_metafile(copy.value());
        return true;
    }
    const auto temporary = platform::temp_file_name(platform::temp_path(), "LUC", 0);
    if (!temporary.ok()) return false;
    bool saved = false;
    const auto copy = platform::copy_metafile(child.metafile, temporary.value());
    if (copy.ok()) {
        (void)platform::delete_metafile(copy.value());
        saved = write_behind_header(temporary.value(), placeable_header(child, window), path);
    }
    (void)platform::delete_file(temporary.value());
    return saved;
}

}  // namespace

int rwin_save(platform::WindowHandle owner, const RenderChild& child, const char* path,
              platform::WindowHandle child_window) {
    const bool saved = child.kind == kRwinBitmapChild
                           ? write_bmp(child, path)
                           : child.kind == kRwinMetafileChild &&
                                 write_metafile(child, path, child_window);
    if (!saved) rwin_message_box(owner, rwin_string_id::kCannotSave, {});
    return saved ? 1 : 0;
}

std::string rwin_save_name(const char* name) {
    const std::string whole(name);
    const std::size_t point = whole.rfind('.');
    if (point == std::string::npos || whole.find_first_of("\\:", point) != std::string::npos) {
        return whole;
    }
    return whole.substr(0, point);
}
