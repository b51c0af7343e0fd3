// The placeable-metafile header written before a saved metafile.
#include <algorithm>
#include <cstdlib>

#include "platform/draw/device_caps.h"
#include "platform/draw/device_context.h"
#include "platform/endian.h"
#include "render/output/rwin.h"

namespace {
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;

// Logical units an inch: the extent shown in the client area, keeping its aspect, spans s
// screen pixels across its width.
int units_per_inch(const RwinMetafileFrame& frame, int client_width, int client_height,
                   int pixels_per_inch) {
    // Extents may be negative, as with an upward y axis, so only their sizes count. The wide type
    // also keeps the products below from overflowing an int.
    const long long w = std::llabs(frame.extent_x), h = std::llabs(frame.extent_y);
    // An extent of 0 would be a divisor below; the result 0 then goes into the header as it is.
    if (w == 0 || h == 0) return 0;
    long long shown = client_width * h / w;
    if (client_height < shown) shown = w * client_height / h;
    // A client area without width or height comes to 0 here and must not reach the division.
    if (shown == 0) return 0;
    return static_cast<int>(w * pixels_per_inch / shown);
}
}  // namespace

// Fills the caller's buffer, which must hold `kRwinPlaceableHeaderSize` bytes.
void rwin_placeable_header(const RwinMetafileFrame& frame, int client_width, int client_height,
                           int pixels_per_inch, unsigned char* header) {
    // With a negative extent the far corner lies before the origin, so the box is sorted by min
    // and max. Origin y 220 with extent -200 gives far y 20, stored as top 20 and bottom 220.
    const std::int32_t far_x = frame.origin_x + frame.extent_x;
    const std::int32_t far_y = frame.origin_y + frame.extent_y;
    platform::store_le32(header, kPlaceableKey);
    platform::store_le16(header + 4, 0);
    platform::store_le16(header + 6, static_cast<std::uint16_t>(std::min(frame.origin_x, far_x)));
    platform::store_le16(header + 8, static_cast<std::uint16_t>(std::min(frame.origin_y, far_y)));
    platform::store_le16(header + 10, static_cast<std::uint16_t>(std::max(frame.origin_x, far_x)));
    platform::store_le16(header + 12, static_cast<std::uint16_t>(std::max(frame.origin_y, far_y)));
    platform::store_le16(header + 14, static_cast<std::uint16_t>(
                                          units_per_inch(frame, client_width, client_height,
                                                         pixels_per_inch)));
    platform::store_le32(header + 16, 0);
    // The checksum is the exclusive or of the ten 16-bit words before it, at offsets 0 to 18, so
    // every other field must already be written.
    std::uint16_t checksum = 0;
    for (std::size_t at = 0; at + 2 < kRwinPlaceableHeaderSize; at += 2) {
        checksum ^= platform::load_le16(header + at);
    }
    platform::store_le16(header + 20, checksum);
}

int rwin_screen_pixels_per_inch() {
    // 96 stays the answer when the screen context or its capability cannot be had, or when the
    // value is not positive.
    int pixels_per_inch = 96;
    if (auto screen = platform::get_dc(0); screen.ok()) {
        const auto caps = platform::device_caps(screen.value(), platform::device_cap::kLogPixelsX);
        if (caps.ok() && caps.value() > 0) pixels_per_inch = caps.value();
        (void)platform::release_dc(0, screen.value());
    }
    return pixels_per_inch;
}
