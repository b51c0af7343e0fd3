// The three rasterisers of the core: they fill the depth and colour arrays with the pixels of
// one clipped, transformed polygon record, drawn as the fan of triangles (0, i - 1, i).
#pragma once

#include "render/pipeline/scan_context.h"

namespace scan {

// Flat: every pixel gets the face colour (three floats in [0, 1]).
void tri_flat(ScanContext& ctx, const ClipPolygon& polygon, const float colour[3]);

// Smooth and Phong records carry weights: a clipped vertex's attributes are the weighted sums
// of the unclipped triangle's three.
//
// Smooth: the colours of the unclipped triangle's three vertices, interpolated.
void tri_smooth(ScanContext& ctx, const ClipPolygon& polygon, const float* const colours[3]);

// Phong variant bits: normals interpolated, view vector interpolated (perspective).
constexpr int kPhongNormals = 1;
constexpr int kPhongView = 2;

// Phong: every visible pixel shaded with the context's material and light table; positions
// and normals are the unclipped triangle's, in world coordinates.
void tri_phong(ScanContext& ctx, const ClipPolygon& polygon, const Vec3 positions[3],
               const Vec3 normals[3], int variant);

}  // namespace scan
