// The statistics box (DlAv_Stats): how many long-term drawables each viewport holds inside its
// window, with the totals.
#pragma once

#include <string>

#include "platform/messages.h"

struct DL_Driver;

// One line "Viewport N: \t<count> long-term drawables\n" per slot that holds a viewport of its
// own, numbered from 0 over the listed slots only, then an empty line and the totals. Slots
// before request 1 (or after a failed one, or request 2) hold none. The text grows with its
// lines, so 64 viewports fit. Changes nothing but making the placeholder viewport.
std::string DL_Statistics_Text(DL_Driver& driver);

// Shows the text in a message box owned by `owner` (none for 0), caption "Skarv Driver
// Statistics", information icon; returns the box's answer.
int DL_Show_Statistics(DL_Driver& driver, platform::WindowHandle owner);
