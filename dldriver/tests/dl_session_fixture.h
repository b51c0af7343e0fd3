// What the tests of vexlist loaded through the host's display side share: a session on the
// library with its requests, pixels and viewports.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "drivers/common/handle_tokens.h"
#include "drivers/common/orbel_requests.h"
#include "drivers/tests/driver_session.h"
#include "platform/window_paint.h"

namespace dl_session_test {

using drivers::testing::Field;
using drivers::testing::make_packet;

inline constexpr int kWidth = 640;
inline constexpr int kHeight = 480;
inline constexpr std::uint32_t kBlack = 0;

inline drivers::testing::DriverLibrary vexlist_library() {
    return {"vexlist", VEXLIST_LIBRARY};
}

class VexlistRequests : public ::testing::Test {
  protected:
    void SetUp() override {
        session_ = drivers::testing::open_session(vexlist_library());
        ASSERT_NE(session_, nullptr);
    }

    OrbelPacket& send(std::int16_t code, std::initializer_list<Field> fields) {
        packet_ = make_packet(code, fields);
        EXPECT_EQ(session_->send(*packet_), 1);
        return *packet_;
    }
    // The colour at screen pixel (x, y), y counted up from the bottom.
    std::uint32_t pixel(int x, int y) const {
        return drivers::testing::SurfacePixels(session_->window().window_dc(), kWidth, kHeight)
            .at(x, kHeight - 1 - y);
    }
    std::vector<std::uint32_t> pixels() const {
        return drivers::testing::SurfacePixels(session_->window().window_dc(), kWidth, kHeight)
            .all();
    }
    // Viewport n over the screen rectangle, its window equal to it (a pixel window).
    void make_viewport(int n, int x0, int y0, int x1, int y1) {
        send(OREQ_CREATE_VIEWPORT, {{'s', 2, n}, {'s', 4, x0}, {'s', 6, y0}, {'s', 8, x1},
                                    {'s', 10, y1}});
        send(OREQ_VIEWPORT_WINDOW,
             {{'s', 2, n}, {'i', 4, x0}, {'i', 8, y0}, {'i', 12, x1}, {'i', 16, y1}});
    }
    void vector(int n, int colour, int flags, int x1, int y1, int x2, int y2) {
        send(OREQ_VIEWPORT_VECTOR, {{'s', 2, x1}, {'s', 4, y1}, {'s', 6, x2}, {'s', 8, y2},
                                    {'s', 10, colour}, {'s', 12, flags}, {'s', 14, n}});
    }
    void update(int n = 0) { send(OREQ_VIEWPORT_EVENT, {{'s', 6, n}, {'s', 10, 104}}); }
    void repaint() {
        send(OREQ_REPAINT, {{'i', 2, drivers::token_of(session_->window().window_dc())}});
    }
    bool frame_invalidated() const {
        const platform::Rect r = platform::update_rect(session_->window().frame_window());
        return r.right > r.left;
    }

    std::unique_ptr<quillhost::DisplaySession> session_;
    std::unique_ptr<OrbelPacket> packet_;
};

}  // namespace dl_session_test
