// What the user does with the mouse and what windows show of it: a window's own scroll bars and
// the scroll messages, system metrics, cursors (system, module and class cursors, the cursor
// moved over a window, capture), and files dropped on a window.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/cursors.h"
#include "platform/draw/display_settings.h"
#include "platform/dropped_files.h"
#include "platform/messages.h"
#include "platform/mouse_input.h"
#include "platform/scroll_bars.h"
#include "platform/system_metrics.h"
#include "platform/window.h"
#include "platform/window_family.h"

namespace platform {
namespace {

struct Received {
    WindowHandle window;
    std::uint32_t id;
    std::uintptr_t wparam;
    std::intptr_t lparam;
};
// Filled by the window procedure and shared by all tests here. input_window empties it, so windows
// are created before the step whose messages are counted.
std::vector<Received>& received() {
    static std::vector<Received> messages;
    return messages;
}
// What the procedure answers to kSetCursor: 0 lets the class cursor be shown, anything else keeps
// the cursor as it is.
std::intptr_t cursor_answer = 0;

// kSetCursor is recorded but never passed to the default handling, so cursor_answer alone decides
// the outcome.
std::intptr_t input_procedure(WindowHandle window, std::uint32_t id, std::uintptr_t wparam,
                              std::intptr_t lparam) {
    received().push_back({window, id, wparam, lparam});
    if (id == message::kSetCursor) return cursor_answer;
    return default_window_procedure(window, id, wparam, lparam);
}

// Creates a visible window, registering the class on the first call only. A child's rectangle is
// relative to its parent. Returns 0 after a recorded failure.
WindowHandle input_window(Rect rect, WindowHandle parent = 0, std::uint32_t style = 0) {
    static const bool registered = [] {
        (void)register_window_class({"InputTestWindow", &input_procedure, 0});
        return true;
    }();
    (void)registered;
    auto made = create_placed_window("InputTestWindow", "", style | family_style::kVisible,
                                     {parent, 0, rect, {}});
    EXPECT_TRUE(made.ok());
    // Drops the messages of creation, and with them whatever earlier steps had left in the list.
    received().clear();
    return made ? *made : 0;
}

TEST(ScrollBars, RangesPositionsVisibilityAndTheUsersScroll) {
    const WindowHandle window = input_window({0, 0, 100, 100});
    // Without a range the bar is hidden, and a user cannot scroll what is not there.
    EXPECT_FALSE(is_scroll_bar_shown(window, scroll_bar::kHorizontal));
    EXPECT_EQ(user_scroll(window, scroll_bar::kHorizontal, scroll_code::kLineDown, 0),
              Win32Error::kInvalidParameter);
    ASSERT_EQ(set_scroll_range(window, scroll_bar::kHorizontal, 0, 50), Win32Error::kSuccess);
    EXPECT_TRUE(is_scroll_bar_shown(window, scroll_bar::kHorizontal));
    // Returns the former position, 0, not the new one.
    EXPECT_EQ(set_scroll_pos(window, scroll_bar::kHorizontal, 80), 0);
    EXPECT_EQ(scroll_pos(window, scroll_bar::kHorizontal), 50);  // kept inside the range
    ASSERT_EQ(set_scroll_range(window, scroll_bar::kHorizontal, 0, 20), Win32Error::kSuccess);
    // Narrowing the range pulls the position along, from 50 to 20.
    EXPECT_EQ(scroll_pos(window, scroll_bar::kHorizontal), 20);
    EXPECT_EQ(scroll_range(window, scroll_bar::kHorizontal)->maximum, 20);
    // A minimum above the maximum is refused, whereas equal ends, as below, are accepted and hide
    // the bar.
    EXPECT_EQ(set_scroll_range(window, scroll_bar::kVertical, 5, 4),
              Win32Error::kInvalidParameter);
    ASSERT_EQ(set_scroll_range(window, scroll_bar::kVertical, 0, 0), Win32Error::kSuccess);
    EXPECT_FALSE(is_scroll_bar_shown(window, scroll_bar::kVertical));
    // Shows the vertical bar although its range is still empty; the thumb message below needs it
    // shown.
    ASSERT_EQ(show_scroll_bar(window, scroll_bar::kBoth, true), Win32Error::kSuccess);
    EXPECT_TRUE(is_scroll_bar_shown(window, scroll_bar::kVertical));

    // Codes in the low word, a thumb's position in the high word; the position stays as it was.
    ASSERT_EQ(user_scroll(window, scroll_bar::kHorizontal, scroll_code::kPageDown, 7),
              Win32Error::kSuccess);
    ASSERT_EQ(user_scroll(window, scroll_bar::kVertical, scroll_code::kThumbTrack, 7),
              Win32Error::kSuccess);
    ASSERT_EQ(received().size(), 2u);
    EXPECT_EQ(received()[0].id, 0x0114u);  // WM_HSCROLL
    // The 7 passed with kPageDown is dropped: the high word carries a position only for the thumb
    // codes.
    EXPECT_EQ(received()[0].wparam, std::uintptr_t(scroll_code::kPageDown));
    EXPECT_EQ(received()[1].id, 0x0115u);  // WM_VSCROLL
    EXPECT_EQ(received()[1].wparam, std::uintptr_t(scroll_code::kThumbTrack | (7 << 16)));
    // The user's scroll only tells the window; moving the thumb is left to the window's own
    // set_scroll_pos.
    EXPECT_EQ(scroll_pos(window, scroll_bar::kHorizontal), 20);

    // A bar control's scroll goes to its parent, naming the control.
    const WindowHandle bar = input_window({0, 90, 100, 100}, window);
    ASSERT_EQ(user_scroll(bar, scroll_bar::kControl, scroll_code::kLineUp, 0),
              Win32Error::kSuccess);
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0].window, window);
    EXPECT_EQ(received()[0].lparam, static_cast<std::intptr_t>(bar));
    destroy_window(window);
    EXPECT_EQ(set_scroll_range(window, scroll_bar::kHorizontal, 0, 1),
              Win32Error::kInvalidWindowHandle);
}

TEST(SystemMetrics, ScreenAndWindowParts) {
    EXPECT_EQ(system_metrics(system_metric::kScreenWidth), display_settings().width);
    EXPECT_EQ(system_metrics(system_metric::kScreenHeight), display_settings().height);
    EXPECT_EQ(system_metrics(system_metric::kVerticalScrollWidth), 16);
    EXPECT_EQ(system_metrics(system_metric::kHorizontalScrollHeight), 16);
    // An index that is not known gives 0, not an error.
    EXPECT_EQ(system_metrics(9999), 0);
}

// Zero bytes are enough: the tests look at how resources are found and at the hotspot, not at the
// pixels.
constexpr std::uint8_t kMask[128] = {};
constexpr CursorResource kCursors[] = {{405, {16, 16}, kMask, kMask}};
constexpr std::uint8_t kIconBits[32 * 96] = {};
// The icon has the same id as the cursor, 405; each kind is looked up in its own table.
constexpr IconResource kIcons[] = {{405, kMask, kIconBits}};

TEST(Icons, LoadIconFindsTheModulesIcon) {
    const IconTableRegistration registration(kIcons);
    const ModuleHandle module = *module_of(&kIcons);
    // The pointer leads into the registered table itself, not to a copy.
    EXPECT_EQ(load_icon(module, 405), &kIcons[0]);
    EXPECT_EQ(load_icon(module, 406), nullptr);
    EXPECT_EQ(load_icon(ModuleHandle{}, 405), nullptr);
}

TEST(Cursors, SystemModuleAndClassCursorsFollowTheMouseUnlessCaptured) {
    const CursorTableRegistration registration(kCursors);
    const ModuleHandle module = *module_of(&kCursors);
    // The system cursors are asked for with an empty module handle; the module's own 405 is not
    // found that way.
    for (const std::uint32_t id : {system_cursor::kArrow, system_cursor::kWait,
                                   system_cursor::kSizeNwse, system_cursor::kSizeNesw,
                                   system_cursor::kSizeWe, system_cursor::kSizeNs}) {
        EXPECT_TRUE(load_cursor(ModuleHandle{}, id).ok()) << id;
    }
    EXPECT_EQ(load_cursor(ModuleHandle{}, 405).error(), Win32Error::kResourceNameNotFound);
    auto move = load_cursor(module, 405);
    ASSERT_TRUE(move.ok());
    // Loading again gives the same handle, which is what allows the handle comparisons below.
    EXPECT_EQ(*load_cursor(module, 405), *move);
    EXPECT_EQ(cursor_resource(*move)->hotspot.x, 16);
    // A system cursor has a handle but no resource behind it.
    EXPECT_EQ(cursor_resource(*load_cursor(ModuleHandle{}, system_cursor::kWait)), nullptr);

    const CursorHandle arrow = *load_cursor(ModuleHandle{}, system_cursor::kArrow);
    const CursorHandle wait = *load_cursor(ModuleHandle{}, system_cursor::kWait);
    // Sets a known cursor first, because set_cursor returns the former one and that is compared
    // next.
    set_cursor(wait);
    EXPECT_EQ(set_cursor(arrow), wait);
    EXPECT_EQ(current_cursor(), arrow);

    // Over the child of a window: the child is asked; answering 0 gives its class's cursor.
    const WindowHandle window = input_window({3000, 3000, 3100, 3100});
    // On the screen this child covers 3010 to 3050 both ways, so 3020, 3020 is over it and 3005,
    // 3005 only over its parent.
    const WindowHandle inner = input_window({10, 10, 50, 50}, window);
    // The class was registered as "InputTestWindow"; the lower-case name reaches it because class
    // names ignore case.
    set_class_cursor("inputtestwindow", *move);
    cursor_answer = 0;
    set_cursor_pos({3020, 3020});
    EXPECT_EQ(cursor_pos().x, 3020);
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0].window, inner);
    EXPECT_EQ(received()[0].id, message::kSetCursor);
    // The low word says which part of the window was hit, the high word which mouse message caused
    // it, 0x0200 being WM_MOUSEMOVE.
    EXPECT_EQ(received()[0].lparam, kHitClient | (0x0200 << 16));
    EXPECT_EQ(current_cursor(), *move);
    // A window that sets its own answers 1: its cursor stays.
    cursor_answer = 1;
    set_cursor(wait);
    set_cursor_pos({3005, 3005});
    EXPECT_EQ(received().back().window, window);
    EXPECT_EQ(current_cursor(), wait);

    // Captured: no window is asked.
    received().clear();
    // Returns the former capture window, 0 for none.
    EXPECT_EQ(set_capture(window), 0u);
    EXPECT_EQ(capture_window(), window);
    // The same point made the child answer earlier; with the capture held, not even the capture
    // window is asked.
    set_cursor_pos({3020, 3020});
    EXPECT_TRUE(received().empty());
    release_capture();
    EXPECT_EQ(capture_window(), 0u);
    set_capture(inner);
    // Destroying the parent destroys the child that holds the capture, and the capture must not
    // keep a dead handle.
    destroy_window(window);
    EXPECT_EQ(capture_window(), 0u);
    // The class outlives the windows, so its cursor is reset or later tests would show it.
    set_class_cursor("inputtestwindow", 0);
}

TEST(MouseInput, ADragGoesDownOnTheWindowAndMovesToTheCaptureOrTheWindowUnderIt) {
    const WindowHandle window = input_window({4000, 4000, 4200, 4200});
    const WindowHandle inner = input_window({10, 10, 50, 50}, window);
    // Turns the recorded messages into window, id and point, leaving out kSetCursor, and empties
    // the list, so each call covers one drag.
    const auto mouse = [] {
        std::vector<std::tuple<WindowHandle, std::uint32_t, int, int>> seen;
        for (const Received& r : received()) {
            if (r.id == message::kSetCursor) continue;
            const Point at = mouse_point(r.lparam);
            seen.emplace_back(r.window, r.id, at.x, at.y);
        }
        received().clear();
        return seen;
    };
    using Seen = std::vector<std::tuple<WindowHandle, std::uint32_t, int, int>>;
    // Points are relative to the window dragged from. That window is 40 high, so 5, 60 lies below
    // it, over the parent, where it is 5 + 10, 60 + 10 = 15, 70.
    const Point out[] = {{5, 5}, {5, 60}};
    ASSERT_EQ(user_drag(inner, out), Win32Error::kSuccess);
    EXPECT_EQ(mouse(), (Seen{{inner, message::kLeftButtonDown, 5, 5},
                             {window, message::kMouseMove, 15, 70},
                             {window, message::kLeftButtonUp, 15, 70}}));
    // The cursor stays where the drag ended: 4000 + 10 + 5 on the screen.
    EXPECT_EQ(cursor_pos().x, 4015);
    // Captured, the moves go to the capture window, left of it as negative numbers.
    set_capture(window);
    const Point captured[] = {{5, 5}, {20, 20}, {-30, 5}};
    ASSERT_EQ(user_drag(inner, captured), Win32Error::kSuccess);
    // The press still goes to the window under the mouse; the capture takes over from the first
    // move. The last point, -30 + 10 = -20, comes out right only if the packed halves are read as
    // signed.
    EXPECT_EQ(mouse(), (Seen{{inner, message::kLeftButtonDown, 5, 5},
                             {window, message::kMouseMove, 30, 30},
                             {window, message::kMouseMove, -20, 15},
                             {window, message::kLeftButtonUp, -20, 15}}));
    release_capture();
    // A drag needs at least one point, the place of the press.
    EXPECT_EQ(user_drag(inner, {}), Win32Error::kInvalidParameter);
    destroy_window(window);
    EXPECT_EQ(user_drag(inner, out), Win32Error::kInvalidWindowHandle);
}

// Dispatches the posted messages of this thread.
void dispatch_posted() {
    Message next;
    while (peek_message(next, PeekMode::kRemove)) dispatch_message(next);
}

TEST(DroppedFiles, ADropReachesTheAcceptingWindowWithItsNamesAndPoint) {
    const WindowHandle window = input_window({200, 100, 400, 300});
    // Covers 210 to 250 by 110 to 150 on the screen, so the drop at 230, 130 falls on this child.
    const WindowHandle inner = input_window({10, 10, 50, 50}, window);
    const std::vector<std::string> paths = {"C:\\escenas\\uno.bmp", "/tmp/dos.bmp"};
    // Neither the child nor its parent accepts files yet.
    EXPECT_EQ(drop_files(inner, paths, {230, 130}), Win32Error::kAccessDenied);
    ASSERT_EQ(drag_accept_files(window, true), Win32Error::kSuccess);
    EXPECT_EQ(drop_files(inner, {}, {0, 0}), Win32Error::kInvalidParameter);
    // The child still does not accept, so the drop goes up to the parent, which does.
    ASSERT_EQ(drop_files(inner, paths, {230, 130}), Win32Error::kSuccess);
    // The drop is posted, not sent, so nothing has arrived until the queue is dispatched.
    dispatch_posted();
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0].window, window);
    EXPECT_EQ(received()[0].id, message::kDropFiles);
    // The message carries the block's handle, and whoever receives it has to end with drag_finish.
    const auto drop = static_cast<GlobalHandle>(received()[0].wparam);

    EXPECT_EQ(drag_query_file(drop, kDropFileCount, nullptr, 0), 2u);
    // Without a buffer the length comes back, not counting the closing zero.
    EXPECT_EQ(drag_query_file(drop, 0, nullptr, 0), paths[0].size());
    char name[90];
    EXPECT_EQ(drag_query_file(drop, 1, name, sizeof name), paths[1].size());
    EXPECT_EQ(std::string(name), paths[1]);
    // Of the 6 bytes one goes to the closing zero, and the result counts only the 5 characters
    // copied.
    EXPECT_EQ(drag_query_file(drop, 0, name, 6), 5u);  // cut to the buffer
    EXPECT_EQ(std::string(name), "C:\\es");
    // Two names have the indexes 0 and 1, so 2 is past the end and gives 0.
    EXPECT_EQ(drag_query_file(drop, 2, name, sizeof name), 0u);
    Point point;
    ASSERT_TRUE(drag_query_point(drop, point));
    // Relative to the accepting window, not to the child under the mouse: 230 - 200 and 130 - 100.
    EXPECT_EQ(point.x, 30);
    EXPECT_EQ(point.y, 30);

    // The block as the original lays it out.
    auto* bytes = static_cast<const unsigned char*>(*global_lock(drop));
    // The block starts with the offset of the names, low byte first; they follow the header of 20
    // bytes.
    EXPECT_EQ(bytes[0], 20);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 20)), paths[0]);
    (void)global_unlock(drop);
    drag_finish(drop);
    // drag_finish has freed the block, and a query on the old handle gives 0 files.
    EXPECT_EQ(drag_query_file(drop, kDropFileCount, nullptr, 0), 0u);

    ASSERT_EQ(drag_accept_files(window, false), Win32Error::kSuccess);
    // Acceptance can be withdrawn, and the same drop is refused again.
    EXPECT_EQ(drop_files(window, paths, {230, 130}), Win32Error::kAccessDenied);
    destroy_window(window);
}

TEST(DroppedFiles, ANameRunningToTheEndOfAShortBlockStaysInsideIt) {
    // 20 bytes of header and 4 for names. Zeroed, so the header bytes not set below hold no stray
    // values.
    auto drop = global_alloc(global_flag::kZeroInit, 24);
    ASSERT_TRUE(drop.ok());
    auto* bytes = static_cast<unsigned char*>(*global_lock(*drop));
    bytes[0] = 20;
    bytes[20] = 'a';
    bytes[21] = 'b';
    bytes[22] = 'c';
    bytes[23] = 'd';  // no zero behind it
    (void)global_unlock(*drop);
    char name[16];
    EXPECT_EQ(drag_query_file(*drop, kDropFileCount, nullptr, 0), 1u);
    // The block's size ends the name where no zero does. All 4 characters are counted, and the
    // copy in the buffer still gets its closing zero.
    EXPECT_EQ(drag_query_file(*drop, 0, name, sizeof name), 4u);
    EXPECT_EQ(std::string(name), "abcd");
    drag_finish(*drop);
    // Smaller than the header itself, so there are no names to look for and the count is 0.
    auto tiny = global_alloc(0, 4);
    EXPECT_EQ(drag_query_file(*tiny, kDropFileCount, nullptr, 0), 0u);
    drag_finish(*tiny);
}

}  // namespace
}  // namespace platform
