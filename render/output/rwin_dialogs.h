// The render window's dialogs: their templates' numbers and item ids.
#pragma once

#include "platform/module_handle.h"

inline constexpr int kRwinAbortDialog = 402;
inline constexpr int kRwinOptionsDialog = 403;
inline constexpr int kRwinPrintDialog = 404;

namespace rwin_item {
// Options dialog 403.
inline constexpr int kSize640 = 300, kSize1024 = 301, kSizeUser = 302, kSizeWindow = 303;
inline constexpr int kUserWidth = 304, kUserHeight = 305;
inline constexpr int kColours8 = 306, kColours24 = 307;
inline constexpr int kWriteHeader = 308, kKeepAspect = 309;
inline constexpr int kUsePalette = 310, kNoPalette = 311;
inline constexpr int kFitBits = 312, kBitRestore = 313;
// Print dialog 404.
inline constexpr int kBrighten = 314, kCopies = 320, kPreview = 321, kColumns = 322, kRows = 323;
inline constexpr int kColumnsValue = 324, kRowsValue = 325;
// Abort dialog 402.
inline constexpr int kPageCounter = 326, kPrintingName = 327;
}  // namespace rwin_item

// The module that holds the render window's resources (the library's own).
platform::ModuleHandle rwin_module();
