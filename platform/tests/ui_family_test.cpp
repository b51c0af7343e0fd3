// Windows in a family: parents and ids, rectangles through parents, Z order, visibility,
// enabling and focus, replaced procedures, painting and the composed picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/draw/device_context.h"
#include "platform/draw/filled_shapes.h"
#include "platform/draw/pens_brushes.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "platform/window_family.h"
#include "platform/window_paint.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace platform {
namespace {

// Message ids in the order family_procedure got them, from every window of its class together, so
// a test clears the list just before the action it measures. It has no lock: the second thread of
// the last test adds to it only while the main thread waits in join.
std::vector<std::uint32_t>& family_messages() {
    static std::vector<std::uint32_t> seen;
    return seen;
}

// Records the id before acting on it, then paints blue on kPaint and leaves the rest to the
// default procedure.
std::intptr_t family_procedure(WindowHandle window, std::uint32_t id, std::uintptr_t wparam,
                               std::intptr_t lparam) {
    family_messages().push_back(id);
    if (id == message::kPaint) {
        // Beginning the paint takes the update area over and limits drawing to it. That is why the
        // oversized fill below colours only the invalid part, and why update_rect is empty
        // afterwards.
        auto paint = begin_paint(window);
        if (paint) {
            auto brush = create_solid_brush(rgb(0, 0, 255));
            fill_rect(paint->dc, {0, 0, 1000, 1000}, *brush);
            delete_object(*brush);
            end_paint(window, *paint);
        }
        return 0;
    }
    return default_window_procedure(window, id, wparam, lparam);
}

// The numbers of a plain netpbm file, one space after each.
std::string plain_numbers(const std::string& text) {
    std::istringstream in(text);
    std::string numbers;
    // Reading by words drops the line breaks, so a comparison does not depend on where pngtopnm
    // wraps its lines.
    for (std::string word; in >> word;) numbers += word + " ";
    return numbers;
}

class WindowFamily : public ::testing::Test {
  protected:
    void SetUp() override {
        (void)register_window_class({"FamilyTest", &family_procedure, 0});
        // The list is static and still holds what earlier tests caused.
        family_messages().clear();
    }
    void TearDown() override {
        // Only top-level windows are listed, as destroying one takes its children along. The
        // is_window check passes over those a test has destroyed itself.
        for (const WindowHandle window : made_) {
            if (is_window(window)) destroy_window(window);
        }
    }
    // A parent of 0 makes a top-level window, which is remembered for TearDown. The rectangle is
    // left, top, right and bottom relative to the parent, not a position and a size.
    WindowHandle make(WindowHandle parent, int id, Rect rect, std::uint32_t style = 0) {
        auto window = create_placed_window("FamilyTest", "w", style, {parent, id, rect, {}});
        EXPECT_TRUE(window.ok());
        if (parent == 0) made_.push_back(*window);
        return window.ok() ? *window : 0;
    }
    // The Z order from top to bottom, limited to windows this test has put in made_, so that
    // others in the process do not disturb the comparison.
    std::vector<WindowHandle> top_level() {
        std::vector<WindowHandle> order;
        enum_windows([&](WindowHandle window) {
            if (std::ranges::find(made_, window) != made_.end()) order.push_back(window);
            // Returning true keeps the enumeration going to the last window.
            return true;
        });
        return order;
    }
    std::vector<WindowHandle> made_;
};

TEST_F(WindowFamily, ZOrderFollowsCreationAndSetWindowPos) {
    const WindowHandle a = make(0, 0, {0, 0, 10, 10});
    const WindowHandle b = make(0, 0, {0, 0, 10, 10});
    const WindowHandle c = make(0, 0, {0, 0, 10, 10});
    EXPECT_EQ(top_level(), (std::vector{c, b, a}));  // new top-level windows go on top

    // With both flags set the empty rectangle passed below is ignored and only the Z order
    // changes.
    const std::uint32_t keep = window_pos::kNoMove | window_pos::kNoSize;
    struct Case {
        WindowHandle window, after;
        std::vector<WindowHandle> order;
    };
    // The steps build on each other. From c, b, a, sending c to the bottom gives b, a, c; placing
    // b after a gives a, b, c; raising c gives c, a, b.
    for (const Case& step : std::vector<Case>{{c, window_pos::kBottom, {b, a, c}},
                                              {b, a, {a, b, c}},
                                              {c, window_pos::kTop, {c, a, b}}}) {
        ASSERT_EQ(set_window_pos(step.window, step.after, {}, keep), Win32Error::kSuccess);
        EXPECT_EQ(top_level(), step.order);
    }
    ASSERT_EQ(bring_window_to_top(b), Win32Error::kSuccess);
    EXPECT_EQ(top_level(), (std::vector{b, c, a}));
    // Previous is the sibling above in the Z order, next the one below.
    EXPECT_EQ(related_window(c, WindowRelation::kPrevious), b);
    EXPECT_EQ(related_window(c, WindowRelation::kNext), a);

    const WindowHandle child = make(a, 1, {0, 0, 1, 1});
    EXPECT_EQ(set_window_pos(b, child, {}, keep), Win32Error::kInvalidParameter);  // not a sibling
}

TEST_F(WindowFamily, ChildrenByIdAndRectanglesThroughTwoParents) {
    const WindowHandle top = make(0, 0, {100, 50, 400, 300});
    const WindowHandle group = make(top, 10, {20, 30, 220, 130}, family_style::kChild);
    const WindowHandle first = make(group, 11, {5, 6, 55, 26}, family_style::kChild);
    const WindowHandle second = make(group, 12, {5, 40, 55, 60}, family_style::kChild);

    EXPECT_EQ(dialog_item(group, 12), second);
    // An unknown id gives the null handle, with the reason in last_error.
    EXPECT_EQ(dialog_item(group, 99), 0u);
    EXPECT_EQ(last_error(), Win32Error::kControlIdNotFound);
    EXPECT_EQ(control_id(first), 11);
    EXPECT_EQ(parent_window(first), group);
    EXPECT_EQ(parent_window(top), 0u);
    EXPECT_EQ(related_window(group, WindowRelation::kChild), first);  // children in made order
    EXPECT_EQ(related_window(first, WindowRelation::kNext), second);

    // Origins add up through the parents: 100 + 20 + 5 = 125 and 50 + 30 + 6 = 86, and the point
    // (1, 2) inside first makes (126, 88).
    EXPECT_EQ(*client_to_screen(first, {1, 2}), (Point{126, 88}));
    EXPECT_EQ(*screen_to_client(first, {126, 88}), (Point{1, 2}));
    EXPECT_EQ(*window_rect(first), (Rect{125, 86, 175, 106}));

    ASSERT_EQ(move_window(group, {0, 0, 300, 200}), Win32Error::kSuccess);
    // The child keeps its place within the group, so only the group's share changes: 100 + 0 + 5 =
    // 105 and 50 + 0 + 6 = 56.
    EXPECT_EQ(*window_rect(first), (Rect{105, 56, 155, 76}));
    EXPECT_EQ(*client_rect(group), (Rect{0, 0, 300, 200}));  // the surface follows the size

    ASSERT_EQ(destroy_window(top), Win32Error::kSuccess);
    EXPECT_FALSE(is_window(first));  // children go first
    EXPECT_FALSE(is_window(group));
    EXPECT_EQ(window_rect(first).error(), Win32Error::kInvalidWindowHandle);
}

TEST_F(WindowFamily, VisibilityEnablingAndFocus) {
    const WindowHandle top = make(0, 0, {0, 0, 50, 50});
    const WindowHandle child =
        make(top, 1, {0, 0, 5, 5}, family_style::kChild | family_style::kVisible);
    EXPECT_FALSE(is_window_visible(child));  // its parent is hidden
    // show_window answers whether the window was visible before the call, hence false here and
    // true for the later kHide.
    EXPECT_FALSE(*show_window(top, show_command::kShow));
    EXPECT_TRUE(is_window_visible(child));
    EXPECT_EQ(foreground_window(), top);
    EXPECT_TRUE(*show_window(top, show_command::kHide));
    EXPECT_NE(foreground_window(), top);

    // The value is the previous focus, none here. The parent has just been hidden again, so a
    // window need not be visible to take the focus.
    ASSERT_EQ(*set_focus(child), 0u);
    EXPECT_EQ(focus_window(), child);
    // enable_window answers whether the window was disabled before: false now, true when it is
    // enabled again below.
    EXPECT_FALSE(*enable_window(child, false));
    EXPECT_FALSE(is_window_enabled(child));
    EXPECT_EQ(focus_window(), 0u);  // a disabled window loses the focus
    EXPECT_EQ(set_focus(child).error(), Win32Error::kAccessDenied);
    EXPECT_TRUE(*enable_window(child, true));
    // One kEnable for each of the two changes. The single kKillFocus comes from disabling the
    // focused child; the refused set_focus adds none.
    EXPECT_EQ(std::ranges::count(family_messages(), message::kEnable), 2);
    EXPECT_EQ(std::ranges::count(family_messages(), message::kKillFocus), 1);
}

std::vector<std::string>& replaced_seen() {
    static std::vector<std::string> seen;
    return seen;
}
// The procedure that replacing_procedure hands messages on to. It must be set before a message
// other than kUser arrives, and stay set until the window is gone, as destroying it in TearDown
// still sends messages through the replacement.
WindowProcedure replaced_original = nullptr;

// Answers kUser itself with 7 and does not pass it on; other messages go to the replaced procedure
// unchanged.
std::intptr_t replacing_procedure(WindowHandle window, std::uint32_t id, std::uintptr_t wparam,
                                  std::intptr_t lparam) {
    if (id == message::kUser) {
        replaced_seen().push_back("replacement");
        return 7;
    }
    return replaced_original(window, id, wparam, lparam);
}

TEST_F(WindowFamily, ReplacedProcedureSeesMessagesFirstAndPassesOthersOn) {
    const WindowHandle window = make(0, 0, {0, 0, 5, 5});
    auto original = set_window_procedure(window, &replacing_procedure);
    ASSERT_TRUE(original.ok());
    replaced_original = *original;
    EXPECT_EQ(*send_message(window, message::kUser, 0, 0), 7);
    EXPECT_EQ(replaced_seen(), (std::vector<std::string>{"replacement"}));
    // Drops the messages from the window's creation, so that the next comparison sees only what
    // was passed on.
    family_messages().clear();
    // The message goes through the replacement to family_procedure, and from there to the default
    // procedure, which answers 0.
    EXPECT_EQ(*send_message(window, message::kUser + 1, 0, 0), 0);
    EXPECT_EQ(family_messages(), (std::vector<std::uint32_t>{message::kUser + 1}));
    EXPECT_EQ(set_window_procedure(0x7777, &replacing_procedure).error(),
              Win32Error::kInvalidWindowHandle);
}

TEST_F(WindowFamily, PaintsOnlyWhatIsInvalidAndComposesVisibleChildren) {
    quill::testing::TempDir dir;
    const WindowHandle top = make(0, 0, {0, 0, 8, 4});
    const WindowHandle child =
        make(top, 1, {4, 0, 8, 4}, family_style::kChild | family_style::kVisible);
    make(top, 2, {0, 0, 4, 4}, family_style::kChild);  // hidden: not in the picture

    // The child paints itself blue where it was invalidated.
    auto dc = get_dc(child);
    // Drawing through get_dc invalidates nothing, so the update_window below finds no work. The
    // white is there to show afterwards which columns the blue did not reach.
    fill_rect(*dc, {0, 0, 4, 4}, stock_object(StockObject::kWhiteBrush));
    release_dc(child, *dc);
    family_messages().clear();
    ASSERT_EQ(update_window(child), Win32Error::kSuccess);
    EXPECT_TRUE(family_messages().empty());  // nothing invalid: no kPaint
    // The left two of the child's four columns, which are columns 4 and 5 of the parent.
    const Rect half{0, 0, 2, 4};
    ASSERT_EQ(invalidate_rect(child, &half, false), Win32Error::kSuccess);
    EXPECT_EQ(update_rect(child), half);
    ASSERT_EQ(update_window(child), Win32Error::kSuccess);
    EXPECT_EQ(family_messages(), (std::vector<std::uint32_t>{message::kPaint}));
    EXPECT_TRUE(update_rect(child).empty());
    EXPECT_EQ(window_from_dc(*get_dc(child)), child);

    auto top_dc = get_dc(top);
    // Fills the parent's whole surface, the child's place included; the child's own pixels still
    // win there when the picture is composed.
    fill_rect(*top_dc, {0, 0, 8, 4}, stock_object(StockObject::kBlackBrush));
    release_dc(top, *top_dc);

    const std::string png = dir.path("family.png");
    ASSERT_EQ(write_window_png(top, png), Win32Error::kSuccess);
    dir.leave("family.png");
    const auto pnm = quill::testing::run_command("pngtopnm -plain '" + png + "'");
    ASSERT_EQ(pnm.status, 0);
    // Row by row: the parent black at 0-3 (its hidden child left out), the child's blue half
    // at 4-5 and its white half at 6-7.
    const std::string row = "0 0 0 0 0 0 0 0 0 0 0 0 0 0 255 0 0 255 255 255 255 255 255 255 ";
    // The header of a plain colour picture: format, width, height and the largest sample value.
    std::string expected = "P3 8 4 255 ";
    for (int y = 0; y < 4; ++y) expected += row;
    EXPECT_EQ(plain_numbers(pnm.output), expected);
}

TEST_F(WindowFamily, ScrollWindowMovesTheContentChildrenAndUpdateArea) {
    quill::testing::TempDir dir;
    const WindowHandle top = make(0, 0, {0, 0, 8, 1});
    // Without kVisible the child stays out of the picture, so it does not cover the column it is
    // moved to.
    const WindowHandle child = make(top, 1, {6, 0, 7, 1}, family_style::kChild);
    auto dc = get_dc(top);
    for (int x = 0; x < 8; ++x) {
        // Every column gets its own red, from 0 to 30 * 7 = 210, so the picture tells where each
        // one went.
        auto brush = create_solid_brush(rgb(static_cast<std::uint8_t>(30 * x), 0, 0));
        fill_rect(*dc, {x, 0, x + 1, 1}, *brush);
        delete_object(*brush);
    }
    release_dc(top, *dc);
    // Columns 4 and 5 move to 2 and 3, and the scroll uncovers 6 and 7. The update area is
    // reported as one rectangle around both, so it runs from 2 to 8 and takes in the columns
    // between.
    const Rect waiting{4, 0, 6, 1};
    ASSERT_EQ(invalidate_rect(top, &waiting, false), Win32Error::kSuccess);
    ASSERT_EQ(scroll_window(top, -2, 0), Win32Error::kSuccess);
    // What waited moved with the content; the two columns uncovered on the right were added.
    EXPECT_EQ(update_rect(top), (Rect{2, 0, 8, 1}));
    // The child moved with the content, from 6 to 4; the difference leaves out where the parent
    // stands on the screen.
    EXPECT_EQ(window_rect(child)->left - window_rect(top)->left, 4);
    const std::string png = dir.path("scrolled.png");
    dir.leave("scrolled.png");
    // Clears the update area so that no paint is due: family_procedure would fill blue over the
    // columns being checked.
    validate_rect(top);
    ASSERT_EQ(write_window_png(top, png), Win32Error::kSuccess);
    const auto pnm = quill::testing::run_command("pngtopnm -plain '" + png + "'");
    ASSERT_EQ(pnm.status, 0);
    // Columns 2 to 7 now at 0 to 5; the uncovered two keep what they held until painted.
    EXPECT_EQ(plain_numbers(pnm.output),
              "P3 8 1 255 60 0 0 90 0 0 120 0 0 150 0 0 180 0 0 210 0 0 180 0 0 210 0 0 ");
    EXPECT_EQ(scroll_window(0xDEAD, 1, 0), Win32Error::kInvalidWindowHandle);
}

TEST_F(WindowFamily, EnumWindowsListsAWindowNoCallOfTheFamilyNamedYet) {
    const WindowHandle placed = make(0, 0, {0, 0, 4, 4});
    auto plain = create_window("FamilyTest", "plain", 0);
    ASSERT_TRUE(plain.ok());
    // This window was not made by make(), so it is added by hand; otherwise top_level() would
    // filter it out and TearDown would leave it behind.
    made_.push_back(*plain);
    EXPECT_EQ(top_level(), (std::vector<WindowHandle>{*plain, placed}));
}

// Records the kPaint messages of a procedure that never calls BeginPaint.
std::vector<WindowHandle>& unpainted_paints() {
    static std::vector<WindowHandle> seen;
    return seen;
}

std::intptr_t unpainting_procedure(WindowHandle window, std::uint32_t id, std::uintptr_t wparam,
                                   std::intptr_t lparam) {
    // Notes the paint and passes it on without validating, so the window's update area is still
    // there afterwards.
    if (id == message::kPaint) unpainted_paints().push_back(window);
    return default_window_procedure(window, id, wparam, lparam);
}

// Dispatches what peek_message hands out until it has nothing (at most `limit` messages).
std::vector<std::uint32_t> drain_queue(int limit = 10) {
    std::vector<std::uint32_t> ids;
    Message next;
    // The limit is tested before the peek, so no message is removed and then lost when it is
    // reached. It also keeps a paint that is offered again and again from hanging the test.
    while (limit-- > 0 && peek_message(next, PeekMode::kRemove)) {
        ids.push_back(next.id);
        dispatch_message(next);
    }
    return ids;
}

TEST_F(WindowFamily, TheMessageLoopPaintsInvalidWindowsOfItsThreadAfterItsMessages) {
    (void)register_window_class({"UnpaintingTest", &unpainting_procedure, 0});
    unpainted_paints().clear();
    const WindowHandle painter = make(0, 0, {0, 0, 4, 4});
    auto lazy = create_window("UnpaintingTest", "lazy", 0);
    ASSERT_TRUE(lazy.ok());
    made_.push_back(*lazy);
    family_messages().clear();
    // Both windows are invalidated before the message is posted, so the order found below comes
    // from the queue's priority and not from the order of these calls.
    ASSERT_EQ(invalidate_rect(painter, nullptr, true), Win32Error::kSuccess);
    ASSERT_EQ(invalidate_rect(*lazy, nullptr, false), Win32Error::kSuccess);
    ASSERT_EQ(post_message(painter, message::kUser, 0, 0), Win32Error::kSuccess);

    // The posted message first, then one kPaint for each invalid window.
    EXPECT_EQ(drain_queue(),
              (std::vector<std::uint32_t>{message::kUser, message::kPaint, message::kPaint}));
    EXPECT_TRUE(update_rect(painter).empty());
    EXPECT_EQ(unpainted_paints(), (std::vector<WindowHandle>{*lazy}));
    EXPECT_EQ(update_rect(*lazy), *client_rect(*lazy));  // left as it was, not asked again
    // A fresh invalidation makes the window due again, for one more kPaint.
    ASSERT_EQ(invalidate_rect(*lazy, nullptr, false), Win32Error::kSuccess);
    EXPECT_EQ(drain_queue(), (std::vector<std::uint32_t>{message::kPaint}));

    // A window of another thread is painted by that thread's loop, not this one's.
    std::vector<std::uint32_t> other_thread_saw;
    // A window belongs to the thread that creates it, so this one is created, drained and
    // destroyed inside the thread. It bypasses make(), whose list is destroyed by the main thread.
    std::thread other([&] {
        auto window = create_placed_window("FamilyTest", "other", 0, {0, 0, {0, 0, 4, 4}, {}});
        ASSERT_TRUE(window.ok());
        (void)invalidate_rect(*window, nullptr, false);
        other_thread_saw = drain_queue();
        destroy_window(*window);
    });
    other.join();
    EXPECT_EQ(other_thread_saw, (std::vector<std::uint32_t>{message::kPaint}));
    // Nothing of the other thread's came to this queue, and the lazy window, still invalid, is not
    // offered again.
    EXPECT_TRUE(drain_queue().empty());
}

}  // namespace
}  // namespace platform
