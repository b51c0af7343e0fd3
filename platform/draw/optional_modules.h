// Modules loaded at run time by name (LoadLibrary, SetErrorMode), among them the optional
// modules of the original, which this platform reports absent: WinG ("wing32.dll") and the
// 16-bit companion library ("Tharp16.dll"). A test can tell the platform which shared library
// stands for an optional module, and then it loads like any other.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/draw/bitmaps.h"
#include "platform/draw/gdi_types.h"
#include "platform/error.h"
#include "platform/library.h"

namespace platform {

// LoadLibrary: an optional module (its name compared case-blind, without a directory) gives
// kModNotFound unless a test stood a library in for it; any other name loads as
// SharedLibrary::load does.
Result<SharedLibrary> load_module(std::string_view name);

// Test hook: `path` stands for the optional module `name` from now on (an empty path makes it
// absent again). Production code never calls it.
void set_optional_module(std::string_view name, std::string path);

// SetErrorMode: kept and returned as the previous mode; there are no error boxes to switch off.
std::uint32_t set_error_mode(std::uint32_t mode);

// The WinG entry points, with this platform's types.
struct WinGEntries {
    DeviceContext (*create_dc)() = nullptr;                   // WinGCreateDC
    int (*recommend_dib_format)(BitmapInfo* info) = nullptr;  // WinGRecommendDIBFormat
    GdiObject (*create_bitmap)(DeviceContext dc, const BitmapInfo* info,
                               void** bits) = nullptr;  // WinGCreateBitmap
    std::uint32_t (*set_dib_color_table)(DeviceContext dc, std::uint32_t first, std::uint32_t count,
                                         const RgbQuad* colors) = nullptr;  // WinGSetDIBColorTable
    int (*bit_blt)(DeviceContext dest, int x, int y, int width, int height, DeviceContext source,
                   int source_x, int source_y) = nullptr;  // WinGBitBlt
};

struct WinG {
    SharedLibrary library;
    WinGEntries entries;
};

// Loads WinG and finds its five entry points; WinGCreateDC must yield a context (deleted again).
// With error boxes off (SetErrorMode 0x8000, restored afterwards), as its callers do.
// kModNotFound when WinG is absent, kProcNotFound when an entry point is missing, kGenFailure
// when WinGCreateDC yields none: in each case the caller does without WinG.
Result<WinG> load_wing();

}  // namespace platform
