/*
 * Fills replies to the renderer's requests in place and turns a palette-entry request into a
 * platform palette entry. The open reply is built from the caller's format alone, while the
 * capabilities reply keeps bits already in the packet.
 */
#include "drivers/common/orbel_render_replies.h"

#include <algorithm>

#include "drivers/common/orbel_fields.h"

namespace drivers {

// The device name field is left as it was.
void answer_render_open(OrbelPacket& packet, const RenderFormat& format) {
    using F = OrbelRenderOpenFields;
    packet.set(F::kFormat, format.palette ? 2640 : 2896);
    packet.set(F::kWidth, static_cast<std::int16_t>(format.width));
    packet.set(F::kHeight, static_cast<std::int16_t>(format.height));
    packet.set(F::kAspectX, 1);
    packet.set(F::kAspectY, 1);
    packet.set(F::kPaletteSize, format.palette ? 256 : 0);
    // With 6 levels on a palette device this is 5 and the next field 6; without a palette the next
    // field is 0.
    packet.set(F::kLargestLevel, static_cast<std::int16_t>(format.levels - 1));
    packet.set(F::kPaletteLevels, static_cast<std::int16_t>(format.palette ? format.levels : 0));
}

void answer_render_capabilities(OrbelPacket& packet) {
    using F = OrbelRenderCapabilitiesFields;
    packet.set(F::kHead, 0);
    // Bits already set survive: 0x100 becomes 0x181.
    packet.set(F::kCapabilities, packet.get(F::kCapabilities) | 0x81);
    const auto zeros = packet.bytes(F::kZeros, F::kZerosLength);
    std::fill(zeros.begin(), zeros.end(), 0);
}

std::optional<platform::PaletteEntry> render_palette_entry(const OrbelPacket& packet,
                                                           int bits_per_primary,
                                                           bool foreground) {
    using F = OrbelPaletteEntryFields;
    const int index = packet.get(F::kIndex);
    if (index < 0 || index > 255) return std::nullopt;
    // Scales a level to 8 bits: with 6 bits per primary, 63 << 2 is 252. The cast keeps the low
    // byte, so 64 would wrap to 0. bits_per_primary must not exceed 8, or the shift is negative.
    const int shift = 8 - bits_per_primary;
    return platform::PaletteEntry{
        static_cast<std::uint8_t>(packet.get(F::kRed) << shift),
        static_cast<std::uint8_t>(packet.get(F::kGreen) << shift),
        static_cast<std::uint8_t>(packet.get(F::kBlue) << shift),
        foreground ? std::uint8_t{0} : platform::palette_flag::kReserved};
}

}  // namespace drivers
