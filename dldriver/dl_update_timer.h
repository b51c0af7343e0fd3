// The driver's two-second update timer: a thread timer whose firing only marks work pending;
// the work (the graphics object's deferred update) runs at the start of the next request, and
// then the timer is set again, so the screen is refreshed at most every two seconds and only
// while requests arrive.
#pragma once

#include <cstdint>
#include <memory>

#include "dldriver/dl_graphics.h"
#include "platform/timer_callbacks.h"

class DL_Update_Timer {
  public:
    static constexpr std::uint32_t kPeriodMs = 2000;  // shortened by the platform's wait scale

    // `graphics` is the driver's graphics object pointer, read whenever the work runs.
    explicit DL_Update_Timer(const std::unique_ptr<DL_Graphics>& graphics) : graphics_(graphics) {}
    ~DL_Update_Timer();
    DL_Update_Timer(const DL_Update_Timer&) = delete;
    DL_Update_Timer& operator=(const DL_Update_Timer&) = delete;

    // Sets the timer (again) and marks it active.
    void start();
    // Kills the timer if one is set and clears the active mark.
    void stop();
    // When the timer fired: the deferred update, then the timer is set again.
    void run_pending();

    bool active() const { return active_; }
    bool pending() const { return pending_; }

  private:
    static void timer_proc(platform::WindowHandle, std::uint32_t, std::uintptr_t id, std::uint32_t);
    void kill();

    const std::unique_ptr<DL_Graphics>& graphics_;
    std::uint32_t id_ = 0;
    bool pending_ = false;
    bool active_ = false;
};
