// Files dropped on a window: DragAcceptFiles, the user's drop (kDropFiles posted to the window
// or its nearest parent that accepts files), DragQueryFile, DragQueryPoint and DragFinish.
//
// The drop is a global memory block (global_memory.h) laid out as the original's DROPFILES,
// little-endian: the offset of the names (20), the drop point (two signed 32-bit words, the
// receiving window's client pixels), a non-client flag and a wide-character flag (both 0),
// then each name with a zero behind it and one more zero. Reading it never goes past the block.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/draw/gdi_types.h"
#include "platform/error.h"
#include "platform/global_memory.h"
#include "platform/messages.h"

namespace platform {

namespace message {
inline constexpr std::uint32_t kDropFiles = 0x0233;  // WM_DROPFILES: wparam the drop's block
}  // namespace message

inline constexpr std::uint32_t kDropFileCount = 0xFFFFFFFF;  // DragQueryFile's count index

// DragAcceptFiles. kInvalidWindowHandle for a handle that names no window.
Win32Error drag_accept_files(WindowHandle window, bool accept);

// The user drops `paths` at `point` (screen pixels) on `window`: the drop is posted to it or to
// its nearest parent that accepts files. kAccessDenied when none does (nothing is posted);
// kInvalidParameter for no path or one holding a zero.
Win32Error drop_files(WindowHandle window, std::span<const std::string> paths, Point point);

// DragQueryFile: with kDropFileCount the number of names; with no buffer the length of name
// `index`; else at most `size` - 1 of its bytes and a zero into `buffer`, answering the bytes
// copied. 0 for a bad block or index.
std::uint32_t drag_query_file(GlobalHandle drop, std::uint32_t index, char* buffer,
                              std::uint32_t size);
// DragQueryPoint: where the files were dropped; false for a bad block.
bool drag_query_point(GlobalHandle drop, Point& point);
// DragFinish: frees the drop.
void drag_finish(GlobalHandle drop);

}  // namespace platform
