// The host's regen: the visible model-space entities of the drawing become the requests a host
// sends a display driver to show them, so every driver is given the same packets.
//
//   102, 103   viewport 1 over the graphics area, its window equal to its screen rectangle
//   32         a LINE (or any two-point piece): a vector in screen pixels, y up
//   133        a POLYLINE, and CIRCLEs and ARCs as chords of at most half a pixel's error
//   6          a SOLID or TRACE: its four corners in boundary order, flags 0
//   31         a TEXT at its insertion point, in pixels (flag 0x8), y counted from the top
//   23         sub-code 0 for viewport 1: it becomes current and the driver updates
//
// The drawing's extents are fitted into the graphics area with a margin. INSERTs draw their
// block's entities through the insert's placement (nested blocks too). Colours: the entity's
// own (1-255), BYLAYER (256 or none) its layer's, BYBLOCK (0) the insert's; entities on a
// layer that is off or frozen are left out.
#pragma once

#include <functional>

#include "drivers/common/orbel_packet.h"
#include "standins/host/model/host_model.h"

namespace quillhost {

// Sends the regen's requests; `right_edge` and `top` are the graphics area's last pixel column
// and row (the reply of request 1). Returns the number of requests sent.
int send_regen(const model::HostModel& model, int right_edge, int top,
               const std::function<void(OrbelPacket&)>& send);

}  // namespace quillhost
