// The frame of the driver program querrin: start-up, the one window of the process with its
// procedure, the message loop, and the end of the process when the window is destroyed.
//
// Start-up: the server name comes from the command line (the program's path, as the client
// starts it); a window class of that name, and a window titled "KUV DBMS Server: <name>",
// shown minimised only when "Debug" is on; the start of the back end, and every connection
// served by a driver entry of the parts the program hands in (querrin its shipped parts,
// shipped_parts.h); then the listener (or, on
// Win32s, the server block) through the launcher. The listener sends WM_DESTROY when the server has
// become idle, and the process ends inside the window procedure with exit code 0.
#pragma once

#include <cstdint>

#include "platform/messages.h"

struct KuvDriverParts;

// What WM_GETMINMAXINFO fills in, in pixels.
struct KuvMinMaxInfo {
    std::int32_t max_width = 0, max_height = 0;              // the maximised size
    std::int32_t max_track_width = 0, max_track_height = 0;  // the largest size by dragging
};

// The width of a sizing frame (SM_CXFRAME, SM_CYFRAME), in pixels.
inline constexpr std::int32_t kKuvFrameWidth = 4;

// Runs the program over `parts` (kept for the life of the process): start-up, the message
// loop, and the stop after a quit message. Returns 0 when the start failed, else the quit
// message's code.
int KuvServerMain(const char* command_line, const KuvDriverParts& parts);

// The server window's procedure.
std::intptr_t KuvServerWndProc(platform::WindowHandle window, std::uint32_t id,
                               std::uintptr_t wparam, std::intptr_t lparam);
