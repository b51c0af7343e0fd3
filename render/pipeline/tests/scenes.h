// Meshes the golden pictures and the benchmark draw: a tessellated unit sphere with vertex
// normals, a tessellated cube, and a seeded terrain.
#pragma once

#include <cstdint>
#include <vector>

#include "render/pipeline/scan.h"

namespace scan_test {

// A unit sphere at the origin of `steps_around` steps around and `steps_down` from pole to
// pole, as quadrilaterals with vertex normals equal to their positions (the caller sets the
// material).
std::vector<ScanPrimitive> sphere_quads(int steps_around, int steps_down);

// A cube of side 2 at the origin, each face cut into n x n quadrilaterals without normals.
std::vector<ScanPrimitive> tessellated_cube(int n);

// A grid of n x n cells over [-1, 1]^2 in x and z with seeded random heights in y, two
// triangles a cell.
std::vector<ScanPrimitive> terrain_triangles(int n, std::uint32_t seed);

}  // namespace scan_test
