// The vexlist library loaded through the host's display side: replies checked byte by byte
// (against plainda's where the two drivers answer alike), bad packets, and what the viewport
// requests leave on the drawing window's surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "drivers/common/handle_tokens.h"
#include "drivers/common/orbel_requests.h"
#include "dldriver/tests/dl_session_fixture.h"
#include "drivers/tests/driver_session.h"
#include "platform/wait.h"
#include "platform/window_paint.h"
#include "standins/host/display/display_expose.h"

namespace {

using dl_session_test::kBlack;
using dl_session_test::kHeight;
using dl_session_test::kWidth;
using dl_session_test::VexlistRequests;
using drivers::testing::Field;
using drivers::testing::make_packet;

// Bytes first..last of two packets are equal.
void expect_same_bytes(const OrbelPacket& a, const OrbelPacket& b, std::size_t first,
                       std::size_t last, std::initializer_list<std::size_t> skipped) {
    // Both ends are included, and skipped holds offsets in the same numbering as first and last.
    // EXPECT rather than ASSERT lets the loop go on, so one run reports every differing offset.
    for (std::size_t at = first; at <= last; ++at) {
        if (std::find(skipped.begin(), skipped.end(), at) != skipped.end()) continue;
        EXPECT_EQ(a.byte_at(at), b.byte_at(at)) << "byte +" << at;
    }
}

// Two libraries are open at once here: the fixture's session on vexlist and a second one on
// plainda, which serves as the reference for the reply's layout.
TEST_F(VexlistRequests, TheLayoutRepliesAsPlaindaDoesButForTheCapabilities) {
    auto plainda = drivers::testing::open_session(drivers::testing::plainda_library());
    ASSERT_NE(plainda, nullptr);
    const OrbelPacket& mine = session_->initialize_reply();
    EXPECT_EQ(mine.short_at(2), 1);
    EXPECT_EQ(mine.int_at(4), 515159);
    EXPECT_EQ(mine.short_at(8), 0);  // vexlist adds no bits of its own
    EXPECT_EQ(mine.short_at(14), kHeight - 1);
    EXPECT_EQ(mine.short_at(20), 8);
    EXPECT_LT(mine.short_at(12), kWidth - 1);  // the text area takes the right edge
    // Offsets 4 to 9 are the int at +4 and the short at +8. They were checked by value above, so
    // they are left out of the comparison with plainda.
    expect_same_bytes(mine, plainda->initialize_reply(), 2, 53, {4, 5, 6, 7, 8, 9});
    // 57 lays the screen out again with the same reply.
    const auto again = std::make_unique<OrbelPacket>(session_->resize(kWidth, kHeight));
    // Nothing is skipped here: the second reply must repeat vexlist's own first one, including +4
    // to +9, where it differs from plainda.
    expect_same_bytes(*again, mine, 2, 53, {});
    const auto plainda_again = std::make_unique<OrbelPacket>(plainda->resize(kWidth, kHeight));
    expect_same_bytes(*again, *plainda_again, 2, 53, {4, 5, 6, 7, 8, 9});
}

TEST_F(VexlistRequests, FixedRepliesAndDeviceInformation) {
    EXPECT_EQ(send(OREQ_CLEAR_VIEWPORT, {{'s', 4, 0}}).short_at(2), 34);
    EXPECT_EQ(send(OREQ_VIEWPORT_LIMIT, {}).short_at(2), 64);
    for (std::int16_t code : {OREQ_QUERY_7, OREQ_QUERY_8, OREQ_QUERY_46, OREQ_QUERY_98,
                              OREQ_QUERY_99}) {
        EXPECT_EQ(send(code, {{'s', 2, 9}}).short_at(2), 0) << code;
    }
    // The request sets bit 0x2 in the byte at +14 and keeps the bits the caller sent: 0x41 becomes
    // 0x43.
    EXPECT_EQ(send(OREQ_VIEWPORT_WINDOW_SHORTS, {{'b', 14, 0x41}}).byte_at(14), 0x43);

    auto plainda = drivers::testing::open_session(drivers::testing::plainda_library());
    ASSERT_NE(plainda, nullptr);
    const OrbelPacket& mine = send(OREQ_DEVICE_INFO, {});
    auto theirs = make_packet(OREQ_DEVICE_INFO, {});
    plainda->send(*theirs);
    EXPECT_EQ(mine.int_at(10), 515159);
    // The low part depends on the display the test runs on, so the expected value is 0x24004 with
    // a palette and 0x24008 without.
    EXPECT_EQ(mine.int_at(14), (drivers::testing::palette_display() ? 4 : 8) | 0x24000);
    EXPECT_EQ(mine.short_at(58), -1);  // no current viewport yet
    EXPECT_EQ(mine.short_at(60), 0);
    EXPECT_EQ(mine.short_at(64), 0);
    // Fields plainda answers otherwise: +8, +10, +14 (their bits) and the current viewport.
    std::initializer_list<std::size_t> differ = {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 58, 59};
    // Only the short at +58 is skipped among the viewport fields. The size and origin after it
    // must match plainda's even while no viewport is current.
    expect_same_bytes(mine, *theirs, 2, 81, differ);

    make_viewport(1, 10, 20, 110, 220);
    // Creating the viewport does not make it the current one in this test; the event with sub-code
    // 0 does. The device information then gives its size and origin instead of its corners: 110 -
    // 10 = 100 wide, 220 - 20 = 200 high, starting at 10, 20.
    send(OREQ_VIEWPORT_EVENT, {{'s', 6, 1}, {'s', 10, 0}});
    EXPECT_EQ(session_->window().state().current_viewport, 1);
    const OrbelPacket& current = send(OREQ_DEVICE_INFO, {});
    EXPECT_EQ(current.short_at(58), 1);
    EXPECT_EQ(current.short_at(60), 100);
    EXPECT_EQ(current.short_at(62), 200);
    EXPECT_EQ(current.short_at(64), 10);
    EXPECT_EQ(current.short_at(66), 20);
}

TEST_F(VexlistRequests, BadPacketsAreAnsweredAsUnknownAndDrawNothing) {
    make_viewport(1, 0, 0, 300, 300);
    const auto before = pixels();
    // The limit request answers 64, so slots run from 0 to 63, and 64 and -1 are the nearest bad
    // numbers on either side. The other entries have a bad point or vector count, or a repaint
    // value the driver does not accept. Viewport 1 exists, so entries that name it fail for their
    // other field.
    const struct {
        std::int16_t code;
        std::initializer_list<Field> fields;
    } cases[] = {
        {OREQ_CLEAR_VIEWPORT, {{'s', 4, 64}}},
        {OREQ_VIEWPORT_EVENT, {{'s', 6, -1}, {'s', 10, 0}}},
        {OREQ_REGEN_VIEWPORT, {{'s', 4, 1}, {'s', 6, 64}}},
        {OREQ_VIEWPORT_VECTOR, {{'s', 6, 100}, {'s', 8, 100}, {'s', 10, 1}, {'s', 14, 64}}},
        {OREQ_FREE_VIEWPORT, {{'s', 2, 64}}},
        {OREQ_MOVE_VIEWPORT, {{'s', 2, -2}, {'s', 8, 5}, {'s', 10, 5}}},
        {OREQ_WIDE_VECTOR, {{'s', 4, 1}, {'i', 16, 100}, {'i', 20, 100}, {'s', 24, 64}}},
        // The second entry's viewport is bad: not even the first is drawn.
        {OREQ_VECTOR_BATCH,
         {{'s', 4, 2}, {'s', 6, 1}, {'i', 18, 100}, {'i', 22, 100}, {'s', 26, 1},
          {'s', 28, 1}, {'s', 48, 64}}},
        {OREQ_VECTOR_BATCH, {{'s', 4, 30000}, {'s', 6, 1}, {'i', 18, 100}}},
        {OREQ_VIEWPORT_OVERLAY, {{'s', 20, 0}, {'s', 22, 64}}},
        {OREQ_CREATE_VIEWPORT, {{'s', 2, 64}, {'s', 8, 10}, {'s', 10, 10}}},
        {OREQ_VIEWPORT_WINDOW, {{'s', 2, -1}, {'i', 12, 10}, {'i', 16, 10}}},
        {OREQ_POLYLINE, {{'s', 2, 64}, {'s', 4, 1}, {'s', 8, 2}, {'i', 18, 100}}},
        {OREQ_POLYLINE, {{'s', 2, 1}, {'s', 4, 1}, {'s', 8, 9000}, {'i', 18, 100}}},
        {OREQ_POLYLINE, {{'s', 2, 1}, {'s', 4, 1}, {'s', 8, -1}}},
        {OREQ_REPAINT, {{'i', 2, 12345}}},
    };
    for (const auto& c : cases) {
        auto packet = make_packet(c.code, c.fields);
        // The driver answers in the packet it was sent, so a copy has to be taken first. A refused
        // request still returns 1, and the untouched bytes are the only sign of the refusal.
        const auto sent = std::make_unique<OrbelPacket>(*packet);
        EXPECT_EQ(session_->send(*packet), 1);
        EXPECT_TRUE(*packet == *sent) << c.code;
    }
    // Vectors wait in a list until an update. Without this call a wrongly accepted vector would
    // stay queued and the pixel comparison would pass for the wrong reason.
    update(1);
    EXPECT_EQ(pixels(), before);
    // No vectors: 97 with a count of 0 and 133 with one point enter nothing.
    send(OREQ_VECTOR_BATCH, {{'s', 4, 0}});
    send(OREQ_POLYLINE, {{'s', 2, 1}, {'s', 4, 1}, {'s', 8, 1}, {'i', 10, 5}, {'i', 14, 5}});
    update(1);
    EXPECT_EQ(pixels(), before);
}

TEST_F(VexlistRequests, AnExclusiveOrVectorSentTwiceLeavesTheScreenAsBefore) {
    vector(0, 1, 0, 0, 100, 300, 100);  // something to cross
    update();
    const auto before = pixels();
    // The mode 0x2 line runs from 50, 50 to 250, 150 and so crosses the horizontal line at 150,
    // 100. That way the test covers inverted pixels on a drawn line as well as on the background.
    vector(0, -1, 0x2, 50, 50, 250, 150);
    update();
    // This check is needed: if neither vector drew anything, the final comparison would hold too.
    EXPECT_NE(pixels(), before);
    vector(0, -1, 0x2, 50, 50, 250, 150);
    update();
    EXPECT_EQ(pixels(), before);
}

TEST_F(VexlistRequests, ARepaintWithWorkOutstandingOnlyInvalidatesTheNextDraws) {
    make_viewport(1, 0, 0, 300, 300);
    update(1);
    (void)platform::validate_rect(session_->window().frame_window());
    vector(1, 1, 0, 10, 10, 200, 10);  // pending in viewport 1
    repaint();
    // The window was validated after the first update, so the invalid area found here comes from
    // this repaint. The vector is still pending and its pixel still black.
    EXPECT_TRUE(frame_invalidated());
    EXPECT_EQ(pixel(100, 10), kBlack);
    // The same request now draws, because the first repaint left no work outstanding.
    repaint();
    EXPECT_EQ(pixel(100, 10), drivers::testing::palette_colour(1));
    // The host's expose does both when it has to.
    vector(1, 2, 0, 10, 20, 200, 20);
    // The result 2 matches the two repaints sent by hand above: one that meets the pending vector
    // and one that draws it. The first vector must survive this redraw.
    EXPECT_EQ(quillhost::send_expose(*session_), 2);
    EXPECT_EQ(pixel(100, 20), drivers::testing::palette_colour(2));
    EXPECT_EQ(pixel(100, 10), drivers::testing::palette_colour(1));
}

TEST_F(VexlistRequests, Regen24OfViewport0DiscardsSlots1To63Only) {
    make_viewport(1, 0, 0, 300, 300);
    make_viewport(2, 320, 0, 600, 300);
    vector(1, 1, 0, 10, 10, 200, 10);
    vector(2, 2, 0, 330, 10, 500, 10);
    // This line lies at y 400, below both viewports, which end at 300, so its pixel shows the
    // state of viewport 0 alone.
    vector(0, 3, 0, 10, 400, 500, 400);
    update(1);
    EXPECT_EQ(pixel(100, 10), drivers::testing::palette_colour(1));
    // The short at +4 holds the flags and the one at +6 the viewport. Flag 1 on viewport 0 empties
    // the lists of the other slots but keeps its own, so the line at y 400 has to remain after the
    // update.
    EXPECT_EQ(send(OREQ_REGEN_VIEWPORT, {{'s', 4, 1}, {'s', 6, 0}}).short_at(2), 1);
    update(1);
    EXPECT_EQ(pixel(100, 10), kBlack);
    EXPECT_EQ(pixel(400, 10), kBlack);
    EXPECT_EQ(pixel(100, 400), drivers::testing::palette_colour(3));
    // Flag 2 (show the long-term list again) answers 1 too.
    EXPECT_EQ(send(OREQ_REGEN_VIEWPORT, {{'s', 4, 2}, {'s', 6, 2}}).short_at(2), 1);
}

TEST_F(VexlistRequests, FreeingAndRecreatingAViewportTakesItsDrawingAway) {
    make_viewport(2, 0, 0, 300, 300);
    vector(2, 1, 0, 10, 10, 200, 10);
    update(2);
    EXPECT_EQ(pixel(100, 10), drivers::testing::palette_colour(1));
    // Each step of this test draws at its own height (10, 30, 50, 70), so a pixel that is still
    // coloured tells which vector was wrongly kept.
    send(OREQ_FREE_VIEWPORT, {{'s', 2, 2}});
    update();
    EXPECT_EQ(pixel(100, 10), kBlack);
    vector(2, 1, 0, 10, 30, 200, 30);  // the placeholder draws nothing
    update();
    EXPECT_EQ(pixel(100, 30), kBlack);

    // 102 on a slot that holds a viewport: the old one goes with its drawing.
    make_viewport(3, 0, 0, 300, 300);
    vector(3, 2, 0, 10, 50, 200, 50);
    update(3);
    // The slot is not freed first. Creating over a live viewport has to drop the old list, or the
    // line at y 50 would be drawn together with the new one.
    make_viewport(3, 0, 0, 300, 300);
    vector(3, 4, 0, 10, 70, 200, 70);
    update(3);
    // The expose redraws from the stored lists, so it would bring the old line back if only its
    // pixels had been cleared.
    quillhost::send_expose(*session_);
    EXPECT_EQ(pixel(100, 50), kBlack);
    EXPECT_EQ(pixel(100, 70), drivers::testing::palette_colour(4));
}

TEST_F(VexlistRequests, Request57RebuildsTheGraphicsAndViewportsComeBackFromTheirLists) {
    make_viewport(1, 0, 0, 300, 300);
    vector(1, 1, 0, 10, 10, 200, 10);
    update(1);
    EXPECT_EQ(session_->resize(kWidth, kHeight).short_at(2), 1);
    // No vector is sent after the resize, so the line can only come from the list viewport 1 kept
    // through the rebuild.
    quillhost::send_expose(*session_);
    EXPECT_EQ(pixel(100, 10), drivers::testing::palette_colour(1));
}

TEST_F(VexlistRequests, TheOverlayIsShownShiftedAndTakenAway) {
    make_viewport(1, 0, 0, 300, 300);
    update(1);
    const auto before = pixels();
    // The short at +20 carries the sub-code in and the answer out. The four ints before it are
    // coordinates or, for sub-code 4, a shift in the first two.
    const auto overlay = [this](int sub_code, int a = 0, int b = 0, int c = 0, int d = 0) {
        return send(OREQ_VIEWPORT_OVERLAY, {{'i', 2, a}, {'i', 6, b}, {'i', 10, c},
                                            {'i', 14, d}, {'s', 20, sub_code}, {'s', 22, 1}})
            .short_at(20);
    };
    overlay(1);  // a drag begins
    // The two segments form one path: along y 10 from x 10 to 200, then down x 200 to y 100.
    overlay(0, 10, 10, 200, 10);
    overlay(0, 200, 10, 200, 100);
    EXPECT_EQ(overlay(3), 1);  // drawn as it came, then drawn again: gone
    EXPECT_EQ(pixels(), before);
    EXPECT_EQ(overlay(4, 5, 20), 2);
    // This picture is kept to show that a second sub-code 4 with another shift, 40, 40, does not
    // move an overlay that is already on the screen.
    const auto shifted = pixels();
    EXPECT_NE(shifted, before);
    // The first segment, shifted by 5, 20, runs from 15, 30 to 205, 30, so the point 100, 10 of
    // the path now lies at 105, 30.
    EXPECT_NE(pixel(105, 30), kBlack);
    EXPECT_EQ(overlay(4, 40, 40), 2);  // already shown: nothing changes
    EXPECT_EQ(pixels(), shifted);
    // Sub-code 3 answers 1 and restores the pixels also after a shifted display, so it must erase
    // at the place where the overlay was shown, not where it was entered.
    EXPECT_EQ(overlay(3), 1);
    EXPECT_EQ(pixels(), before);
}

TEST_F(VexlistRequests, TheUpdateTimerRunsItsWorkAtTheNextRequest) {
    // The scale applies to the whole process and is set before the timer starts, so the test need
    // not wait for the full interval.
    setenv("QUILL_WAIT_SCALE", "0.001", 1);  // 2 ms
    // Returns once a timer is due (or after 200 ms without one).
    const auto wait_for_timer = [] {
        (void)platform::wait_any({}, 200, platform::WaitInput::kMessages);
    };
    make_viewport(1, 0, 0, 300, 300);
    update(1);
    // Sub-code 1 starts the timer; its work shows what viewport 0 queued.
    send(OREQ_VIEWPORT_EVENT, {{'s', 6, 1}, {'s', 10, 1}});
    vector(0, 1, 0, 10, 400, 200, 400);
    EXPECT_EQ(pixel(100, 400), kBlack);
    // A due timer draws nothing by itself; its work runs when the next request comes in. The limit
    // request serves for that because its own answer is a fixed number and it draws nothing.
    wait_for_timer();
    send(OREQ_VIEWPORT_LIMIT, {});
    EXPECT_EQ(pixel(100, 400), drivers::testing::palette_colour(1));
    // Sub-code -2 stops it (and updates); then nothing runs between requests.
    send(OREQ_VIEWPORT_EVENT, {{'s', 6, 1}, {'s', 10, -2}});
    vector(0, 2, 0, 10, 420, 200, 420);
    wait_for_timer();
    send(OREQ_VIEWPORT_LIMIT, {});
    // The wait and the request are the same as before, so a black pixel means the timer no longer
    // runs.
    EXPECT_EQ(pixel(100, 420), kBlack);
    // Sub-code 2 for viewport 1 starts it without clearing viewport 1.
    vector(1, 3, 0, 10, 10, 200, 10);
    update(1);
    send(OREQ_VIEWPORT_EVENT, {{'s', 6, 1}, {'s', 10, 2}});
    wait_for_timer();
    send(OREQ_VIEWPORT_LIMIT, {});
    // Viewport 1 was drawn before the event, so its line shows that sub-code 2 left the viewport's
    // contents alone.
    EXPECT_EQ(pixel(100, 10), drivers::testing::palette_colour(3));
    // The vector queued in viewport 0 while the timer was stopped was not lost and is on the
    // screen by now.
    EXPECT_EQ(pixel(100, 420), drivers::testing::palette_colour(2));
    // Removed again so that later tests in the same process wait at normal speed.
    unsetenv("QUILL_WAIT_SCALE");
}

}  // namespace
