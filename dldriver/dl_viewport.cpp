// The viewport's place in its graphics object's list.
#include "dldriver/dl_viewport.h"

#include "dldriver/dl_graphics.h"

DL_Viewport::DL_Viewport(DL_Graphics& graphics_) : graphics(&graphics_) {
    graphics->link_viewport(*this);
}

DL_Viewport::~DL_Viewport() {
    graphics->unlink_viewport(*this);
}
