// The process's clipboard and the files its data is written to.
#include "platform/clipboard.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/draw/device_context.h"
#include "platform/endian.h"
#include "platform/file_stream.h"
#include "platform/os_failure.h"
#include "platform/path.h"
#include "platform/window.h"

namespace platform {
namespace {

struct ClipboardState {
    std::mutex lock;
    bool open = false;
    WindowHandle opener = 0;
    WindowHandle owner = 0;
    std::map<std::uint32_t, ClipboardData> data;
};

ClipboardState& clipboard() {
    static auto* state = new ClipboardState;  // never destroyed, as the tables it refers to
    return *state;
}

bool is_global_format(std::uint32_t format) {
    return format == clipboard_format::kText || format == clipboard_format::kDib ||
           format == clipboard_format::kMetafilePict;
}

bool is_known_format(std::uint32_t format) {
    return is_global_format(format) || format == clipboard_format::kBitmap ||
           format == clipboard_format::kPalette;
}

// True when `data` is a handle of the kind `format` takes.
bool fits_format(std::uint32_t format, ClipboardData data) {
    if (is_global_format(format)) return is_global_block(GlobalHandle{data});
    const ObjectType type = object_type(GdiObject{data});
    return format == clipboard_format::kBitmap ? type == ObjectType::kBitmap
                                               : type == ObjectType::kPalette;
}

// The bytes of a global block, copied.
std::vector<std::uint8_t> block_bytes(GlobalHandle block) {
    auto size = global_size(block);
    auto bytes = global_lock(block);
    if (!size || !bytes) return {};
    const auto* first = static_cast<const std::uint8_t*>(*bytes);
    std::vector<std::uint8_t> copy(first, first + *size);
    (void)global_unlock(block);
    return copy;
}

// The metafile a CF_METAFILEPICT block names; none when the block is too short.
Metafile picture_metafile(GlobalHandle block) {
    const std::vector<std::uint8_t> bytes = block_bytes(block);
    return bytes.size() >= kMetafilePictSize ? load_metafile_pict(bytes.data()).metafile
                                             : Metafile{};
}

void free_data(std::uint32_t format, ClipboardData data) {
    if (format == clipboard_format::kMetafilePict) {
        const Metafile metafile = picture_metafile(GlobalHandle{data});
        if (metafile != Metafile{}) (void)delete_metafile(metafile);
    }
    if (is_global_format(format)) {
        (void)global_free(GlobalHandle{data});
    } else {
        (void)delete_object(GdiObject{data});
    }
}

Win32Error not_open(std::string_view call) {
    return detail::record_failure(call, "", Win32Error::kClipboardNotOpen,
                                  "the clipboard is not open");
}

// The BMP file header of a CF_DIB block; empty when the block is too short for what its
// BITMAPINFOHEADER says precedes the pixels.
std::vector<std::uint8_t> bmp_file_header(const std::vector<std::uint8_t>& dib) {
    if (dib.size() < 40) return {};
    const std::uint32_t header_size = load_le32(&dib[0]);
    const std::uint16_t bits = load_le16(&dib[14]);
    const std::uint32_t compression = load_le32(&dib[16]);
    const std::uint32_t colours_used = load_le32(&dib[32]);
    std::uint64_t colours = 0;
    if (bits <= 8) colours = colours_used != 0 ? colours_used : (1u << bits);
    std::uint64_t table = colours * 4;
    if (compression == 3 && header_size == 40) table = 12;  // BI_BITFIELDS masks
    const std::uint64_t offset = 14 + std::uint64_t{header_size} + table;
    if (header_size < 40 || offset - 14 > dib.size()) return {};
    std::vector<std::uint8_t> header(14, 0);
    header[0] = 'B';
    header[1] = 'M';
    store_le32(&header[2], static_cast<std::uint32_t>(14 + dib.size()));
    store_le32(&header[10], static_cast<std::uint32_t>(offset));
    return header;
}

}  // namespace

void store_metafile_pict(const MetafilePict& picture, std::uint8_t* bytes) {
    store_le32(bytes, static_cast<std::uint32_t>(picture.mapping_mode));
    store_le32(bytes + 4, static_cast<std::uint32_t>(picture.x_extent));
    store_le32(bytes + 8, static_cast<std::uint32_t>(picture.y_extent));
    store_le32(bytes + 12, static_cast<std::uint32_t>(picture.metafile));
}

MetafilePict load_metafile_pict(const std::uint8_t* bytes) {
    return {static_cast<std::int32_t>(load_le32(bytes)),
            static_cast<std::int32_t>(load_le32(bytes + 4)),
            static_cast<std::int32_t>(load_le32(bytes + 8)), Metafile{load_le32(bytes + 12)}};
}

Win32Error open_clipboard(WindowHandle owner) {
    if (owner != 0 && !is_window(owner)) {
        return detail::record_failure("OpenClipboard", std::to_string(owner),
                                      Win32Error::kInvalidWindowHandle, "no such window");
    }
    const std::lock_guard guard(clipboard().lock);
    if (clipboard().open && clipboard().opener != owner) {
        return detail::record_failure("OpenClipboard", std::to_string(owner),
                                      Win32Error::kAccessDenied, "another window holds it open");
    }
    clipboard().open = true;
    clipboard().opener = owner;
    return Win32Error::kSuccess;
}

Win32Error empty_clipboard() {
    const std::lock_guard guard(clipboard().lock);
    if (!clipboard().open) return not_open("EmptyClipboard");
    for (const auto& [format, data] : clipboard().data) free_data(format, data);
    clipboard().data.clear();
    clipboard().owner = clipboard().opener;
    return Win32Error::kSuccess;
}

Win32Error set_clipboard_data(std::uint32_t format, ClipboardData data) {
    if (!is_known_format(format)) {
        return detail::record_failure("SetClipboardData", std::to_string(format),
                                      Win32Error::kInvalidParameter, "unknown format");
    }
    const std::lock_guard guard(clipboard().lock);
    if (!clipboard().open) return not_open("SetClipboardData");
    if (!fits_format(format, data)) {
        return detail::record_failure("SetClipboardData", std::to_string(data),
                                      Win32Error::kInvalidHandle, "not a handle of the format");
    }
    auto [at, added] = clipboard().data.try_emplace(format, data);
    if (!added && at->second != data) {
        free_data(format, at->second);
        at->second = data;
    }
    return Win32Error::kSuccess;
}

ClipboardData get_clipboard_data(std::uint32_t format) {
    const std::lock_guard guard(clipboard().lock);
    auto found = clipboard().data.find(format);
    return found != clipboard().data.end() ? found->second : 0;
}

bool is_clipboard_format_available(std::uint32_t format) {
    return get_clipboard_data(format) != 0;
}

Win32Error close_clipboard() {
    const std::lock_guard guard(clipboard().lock);
    if (!clipboard().open) return not_open("CloseClipboard");
    clipboard().open = false;
    clipboard().opener = 0;
    return Win32Error::kSuccess;
}

WindowHandle clipboard_owner() {
    const std::lock_guard guard(clipboard().lock);
    return is_window(clipboard().owner) ? clipboard().owner : 0;
}

Win32Error write_clipboard_data(std::uint32_t format, std::string_view path) {
    if (format != clipboard_format::kText && format != clipboard_format::kDib &&
        format != clipboard_format::kMetafilePict) {
        return detail::record_failure("write_clipboard_data", std::to_string(format),
                                      Win32Error::kInvalidParameter, "format not written");
    }
    const ClipboardData data = get_clipboard_data(format);
    if (data == 0) {
        return detail::record_failure("write_clipboard_data", std::to_string(format),
                                      Win32Error::kFileNotFound, "no data of the format");
    }
    std::vector<std::uint8_t> bytes = block_bytes(GlobalHandle{data});
    std::vector<std::uint8_t> file_bytes;  // a BMP's file header, then the block
    if (format == clipboard_format::kText) {
        // The text ends at its zero, or with the block when it has none.
        const auto* zero =
            static_cast<const std::uint8_t*>(std::memchr(bytes.data(), 0, bytes.size()));
        if (zero != nullptr) bytes.resize(static_cast<std::size_t>(zero - bytes.data()));
    } else if (format == clipboard_format::kMetafilePict) {
        const auto metafile = metafile_bits(picture_metafile(GlobalHandle{data}));
        if (!metafile.ok()) {
            return detail::record_failure("write_clipboard_data", path,
                                          Win32Error::kInvalidParameter, "no metafile");
        }
        bytes = metafile.value();
    } else {
        file_bytes = bmp_file_header(bytes);
        if (file_bytes.empty()) {
            return detail::record_failure("write_clipboard_data", path,
                                          Win32Error::kInvalidParameter, "DIB block too short");
        }
    }
    std::FILE* stream = open_stream(native_path(path).c_str(), "w");
    if (stream == nullptr) return last_error();
    file_bytes.insert(file_bytes.end(), bytes.begin(), bytes.end());
    const bool written = file_bytes.empty() || std::fwrite(file_bytes.data(), 1, file_bytes.size(),
                                                           stream) == file_bytes.size();
    if (std::fclose(stream) != 0 || !written) {
        return detail::record_failure("write_clipboard_data", path, Win32Error::kDiskFull,
                                      "the file could not be written");
    }
    return Win32Error::kSuccess;
}

}  // namespace platform
