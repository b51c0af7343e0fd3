// Writing what a device context's surface shows as a PNG file, so a person can look at it.
//
// The image is the whole surface (the screen, the window's client area or the selected bitmap),
// 8-bit RGB, rows top to bottom, not interlaced; 8-bit surfaces are written through their colour
// table or the system palette as it stands at the call. The encoder (libpng) writes to a byte
// sink; only write_png opens a file.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/draw/gdi_types.h"
#include "platform/error.h"

namespace platform {

// The PNG file's bytes. kInvalidHandle for a bad context; kNotEnoughMemory when the encoder
// fails.
Result<std::vector<std::uint8_t>> encode_png(DeviceContext dc);

// Writes encode_png's bytes to `path` (created or replaced; "\" or "/" paths).
Win32Error write_png(DeviceContext dc, std::string_view path);

}  // namespace platform
