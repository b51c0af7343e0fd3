// The scene light table filled from a scene's light mode: its listed lights (0), every light of
// the drawing (1), or one distant light from the viewer (2, also 1 in a drawing without lights).
#pragma once

#include "render/pipeline/render_view.h"

// RTNORM, or RTFAULT after a message of group 91.
int scene_lights_load(const QelItem* scene_data, const SceneView& view);
