// The update timer.
#include "dldriver/dl_update_timer.h"

#include "platform/wait_scale.h"

namespace {

// The timer whose thread timer is set: a timer procedure learns only the timer's id, and the
// driver has one update timer.
DL_Update_Timer* g_dl_set_update_timer = nullptr;

}  // namespace

DL_Update_Timer::~DL_Update_Timer() {
    stop();
}

void DL_Update_Timer::start() {
    kill();
    active_ = true;
    if (auto id = platform::set_thread_timer(platform::scaled_wait(kPeriodMs), &timer_proc)) {
        id_ = *id;
        g_dl_set_update_timer = this;
    }
}

void DL_Update_Timer::stop() {
    kill();
    active_ = false;
}

void DL_Update_Timer::kill() {
    if (id_ == 0) return;
    platform::kill_thread_timer(id_);
    id_ = 0;
    if (g_dl_set_update_timer == this) g_dl_set_update_timer = nullptr;
}

void DL_Update_Timer::timer_proc(platform::WindowHandle, std::uint32_t, std::uintptr_t id,
                                 std::uint32_t) {
    DL_Update_Timer* timer = g_dl_set_update_timer;
    if (timer == nullptr || timer->id_ != id) {
        platform::kill_thread_timer(static_cast<std::uint32_t>(id));
        return;
    }
    timer->pending_ = true;
    timer->kill();
}

void DL_Update_Timer::run_pending() {
    if (!pending_) return;
    pending_ = false;
    if (graphics_ != nullptr) graphics_->deferred_update();
    start();
}
