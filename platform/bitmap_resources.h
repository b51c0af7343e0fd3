// Bitmaps (BITMAP resources) kept as C++ tables of DIBs in the module that owns them, and
// LoadBitmap.
//
// A library declares its bitmaps once, at namespace scope in a source file of the library:
//
//     constexpr std::uint8_t kLogoBits[] = {...};  // rows bottom-up, each a multiple of 4 bytes
//     constexpr platform::BitmapResource kBitmaps[] = {{101, 16, 16, 24, {}, kLogoBits}};
//     const platform::BitmapTableRegistration kBitmapTable(kBitmaps);
#pragma once

#include <cstdint>
#include <span>

#include "platform/draw/gdi_types.h"
#include "platform/error.h"
#include "platform/module_handle.h"
#include "platform/module_tables.h"

namespace platform {

struct BitmapResource {
    std::uint32_t id = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;             // positive: rows bottom-up, as a DIB stores them
    std::uint16_t bit_count = 24;        // 8, 24 or 32
    std::span<const RgbQuad> colors;     // the colour table of an 8-bit DIB
    std::span<const std::uint8_t> bits;  // the rows
};

// The registration that files a table while it lives, under the module holding the table or a
// module given (module_tables.h).
template <>
detail::ModuleTables<BitmapResource>& detail::tables_of<BitmapResource>();
using BitmapTableRegistration = detail::TableRegistration<BitmapResource>;

// LoadBitmap: a bitmap compatible with the display holding the DIB's picture; the caller
// deletes it. kResourceNameNotFound when the module has no such bitmap; kInvalidParameter for a
// DIB whose rows are shorter than its size says or whose depth is not 8, 24 or 32.
Result<GdiObject> load_bitmap(ModuleHandle module, std::uint32_t id);

}  // namespace platform
