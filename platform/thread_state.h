// Internal to the platform layer: what a started thread shares with its Thread object.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/thread.h"

namespace platform::detail {

struct ThreadState {
    ThreadFunction function = nullptr;
    void* argument = nullptr;
    std::atomic<ThreadId> id{0};  // set by the thread once it runs; the starter waits for it
    std::uint32_t ended = 0;      // 1 once the function has returned; a futex word (wait.h)
};

}  // namespace platform::detail
