// The bounded copy of a caller's text that the datetime and interval readers parse.
#pragma once

#include <algorithm>
#include <cstring>

// Longest text a datetime or interval reader looks at.
inline constexpr int kKuvTextInputLength = 64;

// At most kKuvTextInputLength bytes of a text, up to its first NUL, always terminated; empty for
// a null text or a length of 0 or less. `text` may be changed by the reader.
struct KuvTextInput {
    char text[kKuvTextInputLength + 1] = {};

    KuvTextInput(const char* source, int length) {
        if (!source || length <= 0) return;
        const auto limit = static_cast<std::size_t>(std::min(length, kKuvTextInputLength));
        std::memcpy(text, source, strnlen(source, limit));
    }
};
