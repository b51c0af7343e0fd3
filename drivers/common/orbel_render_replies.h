// The replies and palette entries of the renderer's requests that every display driver gives
// alike: 2001 and 2005 (the pixel format), 2008 (a palette entry set) and 2057.
#pragma once

#include <optional>

#include "drivers/common/orbel_packet.h"
#include "platform/draw/gdi_types.h"

namespace drivers {

struct RenderFormat {
    int width = 0, height = 0;  // the screen's
    bool palette = false;       // 8-bit palette pixels, else 24-bit
    int levels = 256;           // of each primary
};

// 2001 and 2005: the format, the size, a 1:1 pixel aspect and the palette's size and levels;
// the device name's field is left as it is.
void answer_render_open(OrbelPacket& packet, const RenderFormat& format);

// 2057: head 0, bits 0x81 joined to the capabilities, the rest zero.
void answer_render_capabilities(OrbelPacket& packet);

// 2008: the entry the packet sets, its levels of `bits_per_primary` bits shifted up to 8 and
// reserved while the host is not in front; none for an index outside 0..255.
std::optional<platform::PaletteEntry> render_palette_entry(const OrbelPacket& packet,
                                                           int bits_per_primary,
                                                           bool foreground);

}  // namespace drivers
