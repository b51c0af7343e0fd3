// What the render window tells its device.
#pragma once

#include "render/output/rwin_child.h"

// The child's window is gone: the device draws no more into it.
void mdidev_forget_child(const RenderChild* child);
