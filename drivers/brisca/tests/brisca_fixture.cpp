// The brisca test fixture.
#include "drivers/brisca/tests/brisca_fixture.h"

#include "drivers/common/orbel_requests.h"
#include "platform/draw/bitmaps.h"
#include "platform/draw/device_context.h"
#include "platform/draw/display_settings.h"

namespace brisca::testing {

// The surface is first copied into a bitmap of its own, because the pixel reader works on a bitmap
// and not on a context. A failed copy or read is reported but does not stop the test.
std::vector<std::uint32_t> read_pixels(platform::DeviceContext source, int width, int height) {
    const platform::DeviceContext dc = platform::create_compatible_dc(source).value();
    const platform::GdiObject bitmap =
        platform::create_compatible_bitmap(source, width, height).value();
    // The previous bitmap is kept so that it can be selected back before the deletes: GDI does not
    // delete a bitmap that is still selected into a context.
    const platform::GdiObject old = platform::select_object(dc, bitmap).value();
    EXPECT_EQ(platform::bit_blt(dc, {0, 0}, {width, height}, source, {0, 0},
                                platform::raster_op::kSourceCopy),
              platform::Win32Error::kSuccess);
    platform::BitmapInfo info;
    info.width = width;
    // A negative height asks for rows from top to bottom, which lets callers find a pixel at y *
    // width + x.
    info.height = -height;
    info.bit_count = 32;
    std::vector<std::uint8_t> bits(platform::dib_row_size(width, 32) * height);
    EXPECT_TRUE(
        platform::get_dib_bits(dc, bitmap, 0, height, info, bits, platform::ColorUse::kRgbColors)
            .ok());
    (void)platform::select_object(dc, old);
    platform::delete_object(bitmap);
    platform::delete_dc(dc);
    std::vector<std::uint32_t> colors;
    for (std::size_t i = 0; i < bits.size(); i += 4) {
        // A 32-bit pixel is stored as blue, green, red and an unused byte, so the bytes 00 00 FF
        // 00 become 0xFF0000, which is kRed.
        colors.push_back((bits[i + 2] << 16) | (bits[i + 1] << 8) | bits[i]);
    }
    return colors;
}

void BriscaTest::SetUp() {
    platform::DisplaySettings display;
    display.bits_per_pixel = 24;
    platform::set_display_settings(display);
    quillhost::DrawingWindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.backing_store = true;
    auto window = quillhost::DrawingWindow::create(options);
    ASSERT_TRUE(window.ok());
    window_ = std::move(window.value());
    restart({});
}

void BriscaTest::restart(const BrsSettings& settings, BrsHost host) {
    // The old context must end while it still exists, before the assignment below replaces it. On
    // the first call, from SetUp, there is none to end.
    if (context_) send(OREQ_TERMINATE);
    context_ = std::make_unique<BrsContext>(drivers::read_screen_colors(), settings,
                                            std::move(host));
    send(OREQ_INITIALIZE);
}

void BriscaTest::TearDown() {
    // The terminate request uses both the context and the window's state, so it goes first; the
    // context is then dropped before the window. The check covers a SetUp that stopped before
    // making a context.
    if (context_) send(OREQ_TERMINATE);
    context_.reset();
    window_.reset();
    platform::set_display_settings({});
}

void BriscaTest::create_square_viewport(std::int16_t number) {
    OrbelPacket create(OREQ_CREATE_VIEWPORT);
    create.set_short(2, number);
    create.set_short(8, 99);
    create.set_short(10, 99);
    create.set_int(12, 100);
    create.set_int(16, 100);
    send(create);
}

OrbelPacket& BriscaTest::send(OrbelPacket& packet) {
    EXPECT_EQ(brs_request(context_.get(), &state(), &packet), 1);
    return packet;
}

OrbelPacket BriscaTest::send(std::int16_t code) {
    OrbelPacket packet(code);
    send(packet);
    return packet;
}

std::vector<std::uint32_t> BriscaTest::window_pixels() const {
    return read_pixels(window_->state().window_dc, kWidth, kHeight);
}

std::vector<std::uint32_t> BriscaTest::backing_pixels() const {
    return read_pixels(window_->state().backing_dc, kWidth, kHeight);
}

std::vector<platform::Point> BriscaTest::drawn(const std::vector<std::uint32_t>& pixels) const {
    std::vector<platform::Point> points;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Anything drawn in black counts as background here and is not listed.
            if (pixels[y * kWidth + x] != kBlack) points.push_back({x, y});
        }
    }
    return points;
}

void BriscaTest::put_batch_vector(OrbelPacket& packet, int index, std::int16_t colour,
                                  std::int32_t x1, std::int32_t y1, std::int32_t x2,
                                  std::int32_t y2, std::int16_t viewport) {
    // Entries are 22 bytes each after a 6-byte head: entry 1 starts at byte 28 and has its
    // viewport at byte 48. The entry count in the head is left to the caller.
    const std::size_t at = 6 + 22 * index;
    packet.set_short(at, colour);
    packet.set_short(at + 2, 0);
    packet.set_int(at + 4, x1);
    packet.set_int(at + 8, y1);
    packet.set_int(at + 12, x2);
    packet.set_int(at + 16, y2);
    packet.set_short(at + 20, viewport);
}

}  // namespace brisca::testing
