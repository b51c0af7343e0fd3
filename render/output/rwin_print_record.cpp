// The record filter of printing and the print preview: the printing's own mapping kept, and
// with "PrtLght" the palette, pen and brush colours brightened.
#include <cstring>
#include <vector>

#include "platform/endian.h"
#include "render/output/rwin_print.h"

namespace {

constexpr std::size_t kPenColourAt = 12;
constexpr std::size_t kBrushColourAt = 8;
constexpr std::size_t kPaletteCountAt = 8;
constexpr std::size_t kPaletteEntriesAt = 10;

void brighten_colour_at(std::vector<std::uint8_t>& record, std::size_t at, RwinPalette& palette) {
    if (record.size() < at + 4) return;
    std::uint32_t colour = platform::load_le32(record.data() + at);
    rwin_brighten_colour(&colour, palette);
    platform::store_le32(record.data() + at, colour);
}

// A palette-creation record's entries, as many as it holds: the brightened palette's when the
// child has a palette object, else its own brightened.
void brighten_palette_record(std::vector<std::uint8_t>& record, RwinPrintFilter& filter) {
    if (record.size() < kPaletteEntriesAt) return;
    const std::size_t held = std::min<std::size_t>(platform::load_le16(record.data() + kPaletteCountAt),
                                                   (record.size() - kPaletteEntriesAt) / 4);
    for (std::size_t i = 0; i < held && i < 256; ++i) {
        std::uint8_t* entry = record.data() + kPaletteEntriesAt + 4 * i;
        RwinPaletteEntry colour = filter.palette.entries[i];
        if (!filter.child_palette) {
            std::uint32_t own = entry[0] | (entry[1] << 8) | (entry[2] << 16);
            rwin_brighten_colour(&own, filter.palette);
            colour = {static_cast<std::uint8_t>(own), static_cast<std::uint8_t>(own >> 8),
                      static_cast<std::uint8_t>(own >> 16), entry[3]};
        }
        entry[0] = colour.red;
        entry[1] = colour.green;
        entry[2] = colour.blue;
        entry[3] = colour.flags;
    }
}

}  // namespace

int rwin_print_record(platform::DeviceContext dc, platform::HandleTable& table,
                      std::span<const std::uint8_t> record, RwinPrintFilter& filter) {
    namespace f = platform::meta_function;
    const std::uint16_t function = platform::meta_record_function(record);
    if (function == f::kSetMapMode || function == f::kSetWindowOrg ||
        function == f::kSetWindowExt) {
        return 1;
    }
    const bool coloured = function == f::kCreatePalette || function == f::kCreatePenIndirect ||
                          function == f::kCreateBrushIndirect;
    if (!filter.brighten || !coloured) {
        (void)platform::play_metafile_record(dc, table, record);
        return 1;
    }
    // Brightened in a copy of the record, so every page and every preview brightens the
    // colours once.
    std::vector<std::uint8_t> copy(record.begin(), record.end());
    if (function == f::kCreatePalette) brighten_palette_record(copy, filter);
    if (function == f::kCreatePenIndirect) brighten_colour_at(copy, kPenColourAt, filter.palette);
    if (function == f::kCreateBrushIndirect) brighten_colour_at(copy, kBrushColourAt, filter.palette);
    (void)platform::play_metafile_record(dc, table, copy);
    return 1;
}
