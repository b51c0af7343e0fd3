// What the screen-transfer requests (77, 2001-2057) keep between requests: the pixel format of
// the display state last seen, the depth the last 2001 reported, and the palettes request 77
// made, which alone it deletes.
#pragma once

#include <vector>

#include "drivers/common/orbel_display_state.h"
#include "platform/draw/gdi_types.h"

struct DL_Transfer_State {
    const OrbelDisplayState* seen = nullptr;  // the display state the format was read for
    int bits_per_primary = 8;
    int depth = 24;  // 8 on a palette screen, else 24, as the last 2001 reported it
    std::vector<platform::GdiObject> saved_palettes;
};
