// The drawing call log.
#include "platform/draw/gdi_log.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace platform {
namespace {

// Keeps one process-wide list of recorded calls behind a mutex, with an atomic flag that lets
// log_gdi_call return without locking while recording is off.
struct Log {
    std::mutex mutex;
    std::atomic<bool> running = false;
    std::vector<GdiCall> calls;
};

Log& log() {
    static Log instance;
    return instance;
}

}  // namespace

void start_gdi_log() {
    std::lock_guard lock(log().mutex);
    log().running = true;
    log().calls.clear();
}

void stop_gdi_log() {
    std::lock_guard lock(log().mutex);
    log().running = false;
}

std::vector<GdiCall> take_gdi_log() {
    std::lock_guard lock(log().mutex);
    // Leaves the running flag alone, so recording goes on into an empty list.
    return std::exchange(log().calls, {});
}

void log_gdi_call(const char* name, std::initializer_list<std::int64_t> args) {
    if (!log().running) return;
    log_gdi_call(name, std::vector<std::int64_t>(args));
}

void log_gdi_call(const char* name, std::vector<std::int64_t> args) {
    if (!log().running) return;
    std::lock_guard lock(log().mutex);
    // Checked again under the lock, since stop_gdi_log may have run after the first check.
    if (log().running) log().calls.push_back({name, std::move(args)});
}

}  // namespace platform
