// The update timer: its firing only marks work pending, which the next request runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "dldriver/dl_update_timer.h"
#include "graphics/tests/recording_device.h"
#include "platform/thread.h"
#include "platform/wait.h"
#include "platform/window.h"

namespace {

// Empties the message queue without blocking. Dispatching a timer message is what marks the work
// pending, so tests call this between waiting and run_pending().
void dispatch_waiting_messages() {
    platform::Message message;
    while (platform::peek_message(message, platform::PeekMode::kRemove)) {
        platform::dispatch_message(message);
    }
}

class DLUpdateTimerTest : public ::testing::Test {
  protected:
    DLUpdateTimerTest() {
        ::setenv("QUILL_WAIT_SCALE", "0.005", 1);  // 10 ms
        zt_test::establish_window(device, 0, 0, 64, 48);
        graphics->device = &device;
        graphics->target = &device;
        // Forgets the calls made while the window was set up, so device_updates() starts at 0.
        recording.calls.clear();
    }
    // The variable belongs to the whole process, so it is removed before later tests can pick up
    // the shortened wait.
    ~DLUpdateTimerTest() override { ::unsetenv("QUILL_WAIT_SCALE"); }

    int device_updates() const {
        int n = 0;
        // rfind with position 0 can only match at the start, so this counts the calls whose text
        // begins with "update".
        for (const std::string& call : recording.calls) n += call.rfind("update", 0) == 0;
        return n;
    }

    zt_test::Recording recording;
    zt_test::RecordingDevice device{recording};
    std::unique_ptr<DL_Graphics> graphics = std::make_unique<DL_Graphics>();
    // Bound to the unique_ptr itself rather than to the object, so a later graphics.reset() is
    // visible to the timer. Declared last, it is destroyed first.
    DL_Update_Timer timer{graphics};
};

TEST_F(DLUpdateTimerTest, AFiringRunsItsWorkAtTheNextRequestAndSetsTheTimerAgain) {
    timer.start();
    EXPECT_TRUE(timer.active());
    // Returns as soon as a message is waiting but does not remove or dispatch it.
    ASSERT_EQ(*platform::wait_any({}, platform::kInfinite, platform::WaitInput::kMessages), 0u);
    timer.run_pending();  // due, but not yet dispatched: nothing to do
    EXPECT_EQ(device_updates(), 0);

    dispatch_waiting_messages();
    EXPECT_TRUE(timer.pending());
    EXPECT_EQ(device_updates(), 0);  // the firing itself draws nothing
    timer.run_pending();
    EXPECT_EQ(device_updates(), 1);
    EXPECT_FALSE(timer.pending());

    // Set again: it fires once more.
    ASSERT_EQ(*platform::wait_any({}, platform::kInfinite, platform::WaitInput::kMessages), 0u);
    // No second start() was made, so this firing shows that run_pending() set the timer again.
    dispatch_waiting_messages();
    timer.run_pending();
    EXPECT_EQ(device_updates(), 2);
}

TEST_F(DLUpdateTimerTest, AStoppedTimerNeverFires) {
    timer.start();
    timer.stop();
    EXPECT_FALSE(timer.active());
    // Several times the shortened 10 ms period, long enough for a timer still running to have
    // fired.
    platform::sleep_ms(40);
    dispatch_waiting_messages();
    timer.run_pending();
    EXPECT_FALSE(timer.pending());
    EXPECT_EQ(device_updates(), 0);
}

TEST_F(DLUpdateTimerTest, WithoutAGraphicsObjectTheWorkIsDropped) {
    graphics.reset();
    timer.start();
    ASSERT_EQ(*platform::wait_any({}, platform::kInfinite, platform::WaitInput::kMessages), 0u);
    dispatch_waiting_messages();
    timer.run_pending();
    EXPECT_FALSE(timer.pending());
    // Dropping the work still sets the timer again, hence the explicit stop().
    EXPECT_TRUE(timer.active());
    timer.stop();
}

}  // namespace
