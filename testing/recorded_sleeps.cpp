// RecordedSleeps: the call table's nanosleep swapped for one that records the pause.
#include "testing/recorded_sleeps.h"

#include <numeric>
#include <utility>

#include "platform/syscalls.h"

namespace quill::testing {
namespace {

RecordedSleeps* g_recording = nullptr;  // the object whose record() the table calls

}  // namespace

RecordedSleeps::RecordedSleeps(OnSleep on_sleep) : on_sleep_(std::move(on_sleep)) {
    g_recording = this;
    platform::syscalls().nanosleep = &RecordedSleeps::record;
}

RecordedSleeps::~RecordedSleeps() {
    platform::restore_syscalls();
    g_recording = nullptr;
}

std::uint32_t RecordedSleeps::total_ms() const {
    return std::accumulate(ms_.begin(), ms_.end(), std::uint32_t{0});
}

int RecordedSleeps::record(const struct timespec* duration, struct timespec*) {
    RecordedSleeps& self = *g_recording;
    self.ms_.push_back(
        static_cast<std::uint32_t>(duration->tv_sec * 1000 + duration->tv_nsec / 1000000));
    if (self.on_sleep_) self.on_sleep_(self.ms_);
    return 0;
}

}  // namespace quill::testing
