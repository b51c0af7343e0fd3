// The render window: its strings, message boxes, .bmp files and the maths of its windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "platform/messages.h"
#include "render/output/rwin_child.h"

// ---- Strings of the module's string table ----------------------------------------------------

namespace rwin_string_id {
inline constexpr int kSettings = 1;        // ini section and file name
inline constexpr int kNotBmp = 501;        // "%s no es ningún archivo ..."
inline constexpr int kCaption = 502;
inline constexpr int kRendering = 503;
inline constexpr int kNoMemory = 504;
inline constexpr int kNoResources = 505;
inline constexpr int kNotABmp = 506;
inline constexpr int kBadBitmapSize = 507;
inline constexpr int kCannotSave = 508;
inline constexpr int kMetafileStatus = 510;
inline constexpr int kPlainMetafileStatus = 511;
inline constexpr int kBitmapStatus = 512;
inline constexpr int kSaveTitle = 514;
inline constexpr int kBitmapRefused = 515;
inline constexpr int kNoColourResolution = 516;
}  // namespace rwin_string_id

// The text of string `id`; empty when the table has none.
std::string_view rwin_string(int id);

// A box captioned with string 502 and the error icon, system-modal without an owner; its text
// is string `id` when one is given, else `text`; nothing is shown when neither is given.
void rwin_message_box(platform::WindowHandle owner, int id, std::string_view text);
// Centres `window` over its parent's (a pop-up's owner's) window rectangle, never left of or
// above the screen's origin, then pulled back so that its right and bottom edges stay on the
// screen; size and Z order kept. `placement` is always 0 (centred).
void rwin_place_window(platform::WindowHandle window, int placement);

// ---- Files ----------------------------------------------------------------------------------

// 1 when the file opens and begins with "BM".
int rwin_is_bmp(const char* path);
// Reads a .bmp into `child` (its metafile, pixels and palette none, kind 0 first). 1 when it is
// now a bitmap child with pixels, or, with `preview`, a bitmap child at all; without
// `preview` a metafile file gives a metafile child (rwin_read_metafile) and 1. A file that is
// neither, or one refused, shows string 501 with the path unless `preview`.
int rwin_load_bmp(platform::WindowHandle owner, RenderChild& child, const char* path,
                  bool preview);
// Metafile files: whether the first bytes begin a placeable metafile (its key) or a plain one
// (type 1 or 2, header size 9); and the file read into `child` as a metafile child (kind 1, its
// metafile, its frame from the first window origin and extent records or else the placeable
// box, its polygon count from the comment "LUC Rendered Metafile <n>", its records counted, its
// logical palette from the first palette-creation record, with a palette object with "UsePal").
// False, the child left without content, for a malformed metafile or one without a window.
bool rwin_is_metafile_start(const unsigned char* bytes, std::size_t count);
bool rwin_read_metafile(RenderChild& child, platform::File& file);
// RLE8 (compression 1) or RLE4 (compression 2) bytes expanded into the child's pixel buffer,
// never past it; afterwards the header's compression is 0.
void rwin_expand_rle(RenderChild& child, const unsigned char* bytes, std::size_t count);
// Saves a child: a bitmap child as a .bmp file; a metafile child as a metafile, with "WrtHdr"
// copied into a temporary disk metafile ("LUC" prefix) and written behind the placeable header
// of the child as `child_window` shows it (the screen's size without one), else copied to the
// path as a disk metafile. 1 when everything was written, else 0 after string 508.
int rwin_save(platform::WindowHandle owner, const RenderChild& child, const char* path,
              platform::WindowHandle child_window = 0);
// Copies a child to the clipboard. A bitmap child as a DIB (its colours-used and
// colours-important set to the palette's entry count first) and, with palette entries, a
// palette object; a metafile child as a metafile picture of a memory copy of its metafile,
// isotropic with "KeepAspect" (else anisotropic), its extents the frame `owner`'s client size
// in hundredths of a millimetre. Nothing is placed when the memory cannot be had or the
// clipboard cannot be opened.
void rwin_copy(platform::WindowHandle owner, RenderChild& child);
// The name the save dialog proposes: the child's name without its extension.
std::string rwin_save_name(const char* name);

// The 22-byte placeable-metafile header of a metafile child whose origin and extent are given,
// shown in a client area of `client_width` x `client_height` on a screen of
// `pixels_per_inch` logical pixels an inch horizontally.
inline constexpr std::size_t kRwinPlaceableHeaderSize = 22;
// The screen's logical pixels an inch horizontally (LOGPIXELSX).
int rwin_screen_pixels_per_inch();
void rwin_placeable_header(const RwinMetafileFrame& frame, int client_width, int client_height,
                           int pixels_per_inch, unsigned char* header);
