// The host's answer to its drawing window being uncovered: the window's surface is wiped with
// the background brush and request 136 sent with the window's context; when the driver
// invalidated the frame window instead of drawing (it still had work outstanding), the host
// paints once more.
#pragma once

#include "standins/host/display/display_session.h"

namespace quillhost {

// Returns the number of requests 136 sent (1 or 2).
int send_expose(DisplaySession& session);

}  // namespace quillhost
