// The shown state of windows: minimised, active, owned pop-ups; and thread timers with
// callbacks run by dispatch_message.
#include "platform/window_state.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/timer_callbacks.h"
#include "platform/window.h"

namespace platform {
namespace {

// Checks the state kept beside each window (minimised, active, owner) and the callbacks of thread
// timers. The fixture gives each window test a frame and a pop-up of one class, and the tests then
// change the state and destroy windows to see it forgotten. The timer tests use no window: they
// take a timer message from the thread's queue and dispatch it by hand, so they can tell its
// arrival from the callback's run.
class WindowStateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(register_window_class({"STATE_TEST", default_window_procedure, 0}),
                  Win32Error::kSuccess);
        frame_ = *create_window("STATE_TEST", "frame", 0);
        popup_ = *create_window("STATE_TEST", "popup", 0);
    }
    void TearDown() override {
        for (WindowHandle window : {frame_, popup_}) {
            // Some tests destroy the pop-up themselves, so only windows that still exist are
            // destroyed here, before their class is unregistered.
            if (is_window(window)) destroy_window(window);
        }
        EXPECT_EQ(unregister_window_class("STATE_TEST"), Win32Error::kSuccess);
    }
    WindowHandle frame_ = 0;
    WindowHandle popup_ = 0;
};

TEST_F(WindowStateTest, MinimisedUntilRestored) {
    EXPECT_FALSE(is_iconic(frame_));
    ASSERT_EQ(set_iconic(frame_, true), Win32Error::kSuccess);
    EXPECT_TRUE(is_iconic(frame_));
    EXPECT_FALSE(is_iconic(popup_));
    ASSERT_EQ(set_iconic(frame_, false), Win32Error::kSuccess);
    EXPECT_FALSE(is_iconic(frame_));
    // For a handle that names no window, setting the state reports an error while reading it just
    // answers false.
    EXPECT_EQ(set_iconic(0x7fffffff, true), Win32Error::kInvalidWindowHandle);
    EXPECT_FALSE(is_iconic(0x7fffffff));
}

TEST_F(WindowStateTest, ActiveWindowAndLastActivePopup) {
    EXPECT_EQ(last_active_popup(frame_), frame_);
    ASSERT_EQ(set_window_owner(popup_, frame_), Win32Error::kSuccess);
    ASSERT_TRUE(set_active_window(frame_));
    EXPECT_EQ(active_window(), frame_);
    EXPECT_EQ(last_active_popup(frame_), frame_);

    auto previous = set_active_window(popup_);
    ASSERT_TRUE(previous);
    EXPECT_EQ(*previous, frame_);
    EXPECT_EQ(active_window(), popup_);
    EXPECT_EQ(last_active_popup(frame_), popup_);

    // A destroyed pop-up is neither active nor the owner's last pop-up any more.
    ASSERT_EQ(destroy_window(popup_), Win32Error::kSuccess);
    // Activation does not pass back to the frame that was active before: no window is active.
    EXPECT_EQ(active_window(), 0u);
    EXPECT_EQ(last_active_popup(frame_), frame_);
    EXPECT_EQ(set_window_owner(popup_, frame_), Win32Error::kInvalidWindowHandle);
}

TEST_F(WindowStateTest, DestroyingForgetsTheMinimisedState) {
    ASSERT_EQ(set_iconic(popup_, true), Win32Error::kSuccess);
    const WindowHandle gone = popup_;
    ASSERT_EQ(destroy_window(popup_), Win32Error::kSuccess);
    EXPECT_FALSE(is_iconic(gone));
}

TEST_F(WindowStateTest, AThreadThatEndsTakesTheStateOfItsWindowsWithIt) {
    // A window of a thread that ends without destroying it: minimised and active.
    WindowHandle gone = 0;
    std::thread owner([&gone] {
        gone = *create_window("STATE_TEST", "of a thread", 0);
        EXPECT_EQ(set_iconic(gone, true), Win32Error::kSuccess);
        EXPECT_TRUE(set_active_window(gone));
    });
    // The join makes the thread's write to `gone` visible here and ensures that the thread has
    // ended before its window is checked.
    owner.join();
    ASSERT_FALSE(is_window(gone));
    // Window slots are taken in turn: a new window gets the handle again within one round.
    WindowHandle again = 0;
    // Each round destroys the previous window before creating the next, so at most one extra
    // window exists at a time. The loop stops with the window holding the reused handle still
    // alive, for the checks below.
    for (int round = 0; round < 1024 && again != gone; ++round) {
        if (again != 0) {
            ASSERT_EQ(destroy_window(again), Win32Error::kSuccess);
        }
        again = *create_window("STATE_TEST", "new", 0);
    }
    ASSERT_EQ(again, gone);
    // State left behind under the old handle would show up on this new window, which was never
    // minimised or activated.
    EXPECT_FALSE(is_iconic(again));
    EXPECT_NE(active_window(), again);
    EXPECT_EQ(destroy_window(again), Win32Error::kSuccess);
}

// The callback is a plain function pointer and cannot capture, so it reports through these
// globals.
std::uintptr_t fired_id = 0;
int fired_count = 0;

void count_firing(WindowHandle window, std::uint32_t message, std::uintptr_t id, std::uint32_t) {
    EXPECT_EQ(window, 0u);
    EXPECT_EQ(message, message::kTimer);
    fired_id = id;
    ++fired_count;
}

TEST(TimerCallbacks, DispatchRunsTheCallbackOfAThreadTimer) {
    fired_count = 0;
    auto id = set_thread_timer(1, &count_firing);
    ASSERT_TRUE(id);
    EXPECT_NE(*id, 0u);
    Message message;
    ASSERT_TRUE(get_message(message));
    EXPECT_EQ(message.id, message::kTimer);
    EXPECT_EQ(message.window, 0u);
    EXPECT_EQ(fired_count, 0);  // only dispatching runs it
    EXPECT_EQ(dispatch_message(message), 0);
    EXPECT_EQ(fired_count, 1);
    EXPECT_EQ(fired_id, *id);

    EXPECT_EQ(kill_thread_timer(*id), Win32Error::kSuccess);
    // The timer's interval is 1, so it may have come due again since the first message; after the
    // kill no timer message may remain to be fetched.
    EXPECT_FALSE(peek_message(message, PeekMode::kRemove));
    EXPECT_EQ(kill_thread_timer(*id), Win32Error::kInvalidParameter);
    // Once the timer is killed, its callback can no longer be run from a message.
    EXPECT_FALSE(run_timer_callback(message));
}

TEST(TimerCallbacks, NoCallbackNoTimer) {
    EXPECT_EQ(set_thread_timer(10, nullptr).error(), Win32Error::kInvalidParameter);
}

}  // namespace
}  // namespace platform
