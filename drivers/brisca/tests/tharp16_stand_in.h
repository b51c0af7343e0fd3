// The stand-in for the 16-bit companion library "Tharp16.DLL" that brisca's tests load through
// the universal thunk (platform/draw/universal_thunk.h). Its entry UT16PROC records every
// buffer with its code and answers the settable answer; it draws the records of 1001 buffers
// into the context behind the buffer's DC word, and those of 1003 buffers into the same context
// (the drawing window's) after taking off the window's screen origin, clipped to the rectangle
// of the last 1002 buffer: this platform has no shared screen surface to draw on.
#pragma once

#include <cstdint>
#include <vector>

struct Tharp16Message {
    std::uint32_t code = 0;
    std::vector<std::uint8_t> buffer;  // the 4096 bytes as passed
};

// The entries tests find in the loaded stand-in, by these names.
using Tharp16MessagesFunction = const std::vector<Tharp16Message>* (*)();
using Tharp16ClearFunction = void (*)();
using Tharp16SetAnswerFunction = void (*)(std::uint32_t answer);
inline constexpr const char* kTharp16Messages = "tharp16_messages";
inline constexpr const char* kTharp16Clear = "tharp16_clear";
inline constexpr const char* kTharp16SetAnswer = "tharp16_set_answer";
