// The clipboard (OpenClipboard, EmptyClipboard, SetClipboardData, GetClipboardData,
// IsClipboardFormatAvailable, CloseClipboard), one per process.
//
// A window opens the clipboard; while it holds it open, another window's open is refused
// (kAccessDenied). EmptyClipboard frees what the clipboard holds and makes the opener its
// owner. SetClipboardData takes the handle given (the clipboard frees it when the format's
// data is replaced or emptied, the caller no longer does) and refuses a handle of the wrong
// kind with kInvalidHandle: CF_TEXT, CF_DIB and CF_METAFILEPICT take global memory blocks
// (global_memory.h), CF_BITMAP a bitmap and CF_PALETTE a palette (device_context.h); freeing a
// CF_METAFILEPICT block also deletes the metafile it names. Setting,
// emptying and closing need the clipboard open (kClipboardNotOpen); reading does not.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/draw/metafile.h"
#include "platform/error.h"
#include "platform/global_memory.h"
#include "platform/messages.h"

namespace platform {

namespace clipboard_format {
inline constexpr std::uint32_t kText = 1;          // CF_TEXT: zero-ended bytes
inline constexpr std::uint32_t kBitmap = 2;        // CF_BITMAP
inline constexpr std::uint32_t kMetafilePict = 3;  // CF_METAFILEPICT
inline constexpr std::uint32_t kDib = 8;           // CF_DIB: BITMAPINFO, colours and pixels
inline constexpr std::uint32_t kPalette = 9;       // CF_PALETTE
}  // namespace clipboard_format

// A metafile picture (METAFILEPICT), 16 bytes little-endian: mapping mode, x extent, y extent
// (32 bits each, signed) and the metafile's handle (32 bits).
struct MetafilePict {
    std::int32_t mapping_mode = 0;
    std::int32_t x_extent = 0;
    std::int32_t y_extent = 0;
    Metafile metafile{};
};
inline constexpr std::size_t kMetafilePictSize = 16;
void store_metafile_pict(const MetafilePict& picture, std::uint8_t* bytes);
MetafilePict load_metafile_pict(const std::uint8_t* bytes);

// A clipboard handle: a GlobalHandle's or a GdiObject's number, by format.
using ClipboardData = std::uint32_t;

Win32Error open_clipboard(WindowHandle owner);
Win32Error empty_clipboard();
// kInvalidParameter for a format other than those above.
Win32Error set_clipboard_data(std::uint32_t format, ClipboardData data);
// The format's data; 0 when there is none.
ClipboardData get_clipboard_data(std::uint32_t format);
bool is_clipboard_format_available(std::uint32_t format);
Win32Error close_clipboard();
// GetClipboardOwner: the window that emptied it last; 0 when none.
WindowHandle clipboard_owner();

// Writes a format's data to a file, for scripts and tests: CF_TEXT its bytes before the zero,
// CF_DIB as a BMP file (its 14-byte file header, then the block), CF_METAFILEPICT the bytes of
// its metafile. kFileNotFound when the clipboard holds no data of the format; kInvalidParameter
// for another format, a DIB block too short for its header or a picture naming no metafile.
Win32Error write_clipboard_data(std::uint32_t format, std::string_view path);

}  // namespace platform
