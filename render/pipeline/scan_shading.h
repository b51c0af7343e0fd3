// Lights, materials and the shading equation of the core: ambient plus, for every distant,
// point and spot light, a diffuse term and a highlight of adjustable sharpness, with optional
// distance attenuation and a linear spot cone falloff. Both sides of a face are lit.
#pragma once

#include "render/pipeline/scan_context.h"

namespace scan {

// 16385 floats: entry 0 is 0, entry i is 1 / sqrt(i / 16384); built once per process.
constexpr int kInvSqrtEntries = 16385;
const float* inv_sqrt_table();

// Builds the light table from the light list (the first scan_polygon calls it); -1 when the
// arena cannot supply it.
int scan_prepare_lights(ScanContext& ctx);

// The colour of the current point with the current material, shading normal and view vector
// of the context, clamped: the largest channel above 1 scales all three down, then negative
// channels become 0.
void scan_shade_point(const ScanContext& ctx, float colour[3]);

// What one light of the table adds at point p with unit normal n and unit view vector v.
Vec3 light_contribution(const LightEntry& light, const ScanStoredMaterial& m, Vec3 p, Vec3 n,
                        Vec3 v);

// The highlight factor k * s / (k - s + 1) of reflection cosine s.
inline float highlight(float k, float s) {
    return k * s / (k - s + 1.0f);
}

// The clamp of the shading equation's colour sum.
void clamp_colour(float colour[3]);

// Spot cone attenuation of cone cosine c (c above the falloff cosine).
inline float spot_factor(const LightEntry& light, float c) {
    return c < light.cos_hotspot ? (c - light.cos_falloff) * light.inv_cone : 1.0f;
}

}  // namespace scan
