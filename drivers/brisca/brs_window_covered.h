// Whether another window covers the host's drawing window, so that what the screen shows of it
// is not all its own: then brisca copies nothing from the window into the backing store
// (request 135) and draws display lists through the window's context, not on the screen.
#pragma once

#include "platform/messages.h"

namespace brisca {

// True when the drawing window reaches outside its grandparent, or a visible window above the
// frame window (among the top-level windows), or above the grandparent (among its siblings),
// overlaps it. A drawing window without a parent and a grandparent counts as uncovered.
bool brs_window_covered(platform::WindowHandle frame, platform::WindowHandle drawing);

}  // namespace brisca
