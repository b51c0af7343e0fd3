// The capabilities of a device context (GetDeviceCaps), with the original's item numbers. Every
// context reports the display's (display_settings.h), memory contexts too:
//   item          8-bit palette display          true-colour display
//   TECHNOLOGY    1 (DT_RASDISPLAY)              1
//   HORZSIZE      width x 25.4 / 96 mm           same
//   VERTSIZE      height x 25.4 / 96 mm          same
//   HORZRES       width                          width
//   VERTRES       height                         height
//   BITSPIXEL     8                              24 or 32
//   PLANES        1                              1
//   NUMCOLORS     20                             -1
//   RASTERCAPS    kRasterCapsBase | RC_PALETTE   kRasterCapsBase
//   LOGPIXELSX/Y  96                             96
//   SIZEPALETTE   256                            0
//   NUMRESERVED   20                             0
//   COLORRES      18                             24
// Any other item answers 0. Printer contexts answer their printer's (printer.h).
#pragma once

#include <cstdint>

#include "platform/draw/gdi_types.h"
#include "platform/error.h"

namespace platform {

namespace device_cap {
inline constexpr int kTechnology = 2;
inline constexpr int kHorizontalSize = 4;
inline constexpr int kVerticalSize = 6;
inline constexpr int kHorizontalResolution = 8;  // HORZRES
inline constexpr int kVerticalResolution = 10;   // VERTRES
inline constexpr int kBitsPerPixel = 12;         // BITSPIXEL
inline constexpr int kPlanes = 14;
inline constexpr int kNumColors = 24;
inline constexpr int kRasterCaps = 38;
inline constexpr int kLogPixelsX = 88;
inline constexpr int kLogPixelsY = 90;
inline constexpr int kSizePalette = 104;
inline constexpr int kNumReserved = 106;
inline constexpr int kColorResolution = 108;  // COLORRES
}  // namespace device_cap

// RASTERCAPS bits.
inline constexpr std::int32_t kRcBitBlt = 0x0001;   // RC_BITBLT
inline constexpr std::int32_t kRcPalette = 0x0100;  // RC_PALETTE
// RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHDIB
inline constexpr std::int32_t kRasterCapsBase = 0x0001 | 0x0008 | 0x0010 | 0x0080 | 0x0200 | 0x2000;

// GetDeviceCaps. kInvalidHandle for a bad context.
Result<std::int32_t> device_caps(DeviceContext dc, int item);

}  // namespace platform
