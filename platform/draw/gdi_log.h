// The drawing call log: while it runs, every call of the drawing services that creates, selects,
// deletes, sets or draws is recorded under its Win32 name with its arguments, so a test can
// check which calls a caller made (handles as their numbers, colours as COLORREF values, points
// as x, y pairs, in the order of the call's parameters).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace platform {

struct GdiCall {
    std::string name;  // "PolyPolyline", "SelectObject", ...
    std::vector<std::int64_t> args;
    friend bool operator==(const GdiCall&, const GdiCall&) = default;
};

// Starts recording (emptying the log); stops recording. The log is per process.
void start_gdi_log();
void stop_gdi_log();

// The calls recorded since the log was started or last taken; the log is emptied.
std::vector<GdiCall> take_gdi_log();

// Internal to the drawing services: records a call while the log runs.
void log_gdi_call(const char* name, std::initializer_list<std::int64_t> args);
void log_gdi_call(const char* name, std::vector<std::int64_t> args);

// A handle (device context, GDI object) as a logged argument: its number.
template <typename Handle>
std::int64_t handle_number(Handle handle) {
    return static_cast<std::int64_t>(handle);
}

}  // namespace platform
