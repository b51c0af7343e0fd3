// The graphics tests' scene: lines, wide dashed lines, polygons with holes, Gouraud triangles,
// markers and ellipses drawn through a renderer's entries, on a window of 320 x 240 whose
// palette holds a 6 x 6 x 6 colour cube at index 10.
#pragma once

#include "graphics/zt.h"

namespace zt_test {

inline constexpr int kSceneWidth = 320, kSceneHeight = 240;
inline constexpr int kSceneCubeFirst = 10;  // clear of the 20 static colours

// The palette index of cube level (r, g, b), each 0 to 5.
inline int scene_cube(int r, int g, int b) {
    return kSceneCubeFirst + 36 * r + 6 * g + b;
}

// The palette the scene's colours come from.
ZT_Palette scene_palette();

// Draws the scene through the renderer's entries (remapped where an entry has a mapper).
void draw_test_scene(const ZT_Renderer* renderer);

}  // namespace zt_test
