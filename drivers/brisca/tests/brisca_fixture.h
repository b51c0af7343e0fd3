// Test fixture of brisca: the host's drawing window (its palette, font and brushes) on a
// true-colour display, a BrsContext initialised by request 1, packets built field by field,
// and readers of the pixels of the window and of the backing store.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "drivers/brisca/brs_context.h"
#include "drivers/common/orbel_packet.h"
#include "platform/draw/gdi_types.h"
#include "standins/host/display/drawing_window.h"

namespace brisca::testing {

// Packed 0xRRGGBB values of the host palette's entries used here.
inline constexpr std::uint32_t kBlack = 0x000000;
inline constexpr std::uint32_t kWhite = 0xFFFFFF;
inline constexpr std::uint32_t kRed = 0xFF0000;   // entry 1
inline constexpr std::uint32_t kBlue = 0x0000FF;  // entry 5

// The colour of every pixel of `source`'s surface (width x height), rows top to bottom.
std::vector<std::uint32_t> read_pixels(platform::DeviceContext source, int width, int height);

class BriscaTest : public ::testing::Test {
  protected:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    void SetUp() override;
    void TearDown() override;

    // Ends the context (request 2) and starts a new one with `settings` and `host` (request 1).
    void restart(const BrsSettings& settings, BrsHost host = {});

    // Request 102: viewport `number` on the screen rectangle (0, 0)-(99, 99) showing the
    // window 0..100 by 0..100, so world (x, y) is window pixel (x, top - y).
    void create_square_viewport(std::int16_t number);

    // Sends `packet` through the request entry and returns it.
    OrbelPacket& send(OrbelPacket& packet);
    OrbelPacket send(std::int16_t code);

    // The colour of every pixel of the window (or the backing store), rows top to bottom.
    std::vector<std::uint32_t> window_pixels() const;
    std::vector<std::uint32_t> backing_pixels() const;
    std::uint32_t window_pixel(int x, int y) const { return window_pixels()[y * kWidth + x]; }
    // The pixels that are not the background.
    std::vector<platform::Point> drawn(const std::vector<std::uint32_t>& pixels) const;

    // A vector batch entry of request 97 at entry `index`.
    static void put_batch_vector(OrbelPacket& packet, int index, std::int16_t colour,
                                 std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                                 std::int16_t viewport);

    OrbelDisplayState& state() { return window_->state(); }
    std::int32_t top() const { return context_->top(); }

    std::unique_ptr<quillhost::DrawingWindow> window_;
    std::unique_ptr<BrsContext> context_;
};

}  // namespace brisca::testing
