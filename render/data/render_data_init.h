// The steps of the render-data initialisation (dispatch code 120) in files of their own.
#pragma once

#include "render/frame/rnd.h"

// The text style "UMBREL" of the render blocks' attributes, made when missing: 1, or 0 after
// message (97,18) or (97,19).
int style_ensure();
// The older CAMERA references of `set` turned into named views and erased: RTNORM.
int camera_convert(const HostName* set);
