// The per-thread handler-frame stack behind raise.h, shared with the thread words that own it.
#pragma once

#include <cstdint>

struct KuvTryStack {
    std::int32_t depth = -1;     // innermost open frame, -1 when none
    const char* text = nullptr;  // text argument of the first pending raise
    std::int32_t value = 0;      // numeric argument of the first pending raise
    std::int32_t pending = 0;    // code of the latest raise, 0 when none
};

// Frees a stack made by the first KuvTryPush of a thread; null is ignored.
void KuvFreeTryStack(KuvTryStack* stack);
