// The light list and table, the material table and the shading equation.
#include "render/pipeline/scan_shading.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace scan {

namespace {

// Turns a full cone angle in degrees into its half angle in radians: 90 gives 0.785, which is 45
// degrees.
constexpr float kPiOver360 = 3.14159265358979f / 360.0f;

// Sorts materials by diffuse colour into 8 levels per channel. The factor 7.9999 keeps a channel
// of 1.0 in level 7: diffuse (1, 0.5, 0) gives 0 * 64 + 3 * 8 + 7 = 31.
int material_bucket(const ScanMaterial& m) {
    const double index = std::floor(m.diffuse[2] * 7.9999) * 64 +
                         std::floor(m.diffuse[1] * 7.9999) * 8 + std::floor(m.diffuse[0] * 7.9999);
    // Colours outside the range share the last bucket. A NaN fails the comparisons and lands there
    // too, so it is never cast to int.
    return index >= 0 && index <= 511 ? static_cast<int>(index) : kMaterialBuckets - 1;
}

// Walks ten floats starting at ambient, so the members of ScanMaterial from there on must stay
// contiguous floats. A member added behind them would not take part in the comparison.
bool same_material(const ScanMaterial& a, const ScanMaterial& b) {
    const float* x = &a.ambient[0];
    const float* y = &b.ambient[0];
    for (int i = 0; i < 10; ++i)
        if (x[i] != y[i]) return false;
    return true;
}

LightEntry light_entry(const ScanLight& light) {
    LightEntry entry{};
    entry.kind = light.kind;
    entry.colour = vec3(light.colour) * light.intensity;
    entry.direction = vec3(light.direction);
    entry.position = vec3(light.position);
    entry.attenuation = light.attenuation;
    if (light.kind == SCAN_LIGHT_SPOT) {
        entry.cos_hotspot = std::cos(light.hotspot * kPiOver360);
        entry.cos_falloff = std::cos(light.falloff * kPiOver360);
        // Equal angles make this infinite, but then no cosine lies strictly between the two, and
        // light_contribution gets the factor 1 from spot_factor without using it.
        entry.inv_cone = 1.0f / (entry.cos_hotspot - entry.cos_falloff);
    }
    return entry;
}

// Attenuation of a light at distance `dist`.
float attenuation_at(int mode, float dist) {
    // Distance 0 gives 0 instead of a division by zero. At distance 4, mode 1 gives 0.25 and mode
    // 2 gives 0.0625.
    if (mode == 1) return dist > 0.0f ? 1.0f / dist : 0.0f;
    if (mode == 2) return dist > 0.0f ? 1.0f / (dist * dist) : 0.0f;
    return 1.0f;
}

}  // namespace

const float* inv_sqrt_table() {
    static const float* const table = [] {
        static float entries[kInvSqrtEntries];
        entries[0] = 0.0f;
        for (int i = 1; i < kInvSqrtEntries; ++i)
            entries[i] = static_cast<float>(1.0 / std::sqrt(i / 16384.0));
        return entries;
    }();
    return table;
}

int scan_prepare_lights(ScanContext& ctx) {
    void* block =
        arena_take(ctx.arena, static_cast<std::size_t>(ctx.light_count) * kLightEntryBytes);
    // With no lights a null block is no failure, since the loop below then writes nothing. The
    // block is sized by light_count, which must therefore match the length of the list.
    if (!block && ctx.light_count > 0) return -1;
    auto* table = static_cast<LightEntry*>(block);
    // The list is newest first; the table keeps the order of the list.
    int i = 0;
    for (const LightNode* node = ctx.lights; node; node = node->next)
        new (reinterpret_cast<char*>(table) + i++ * kLightEntryBytes)
            LightEntry(light_entry(node->light));
    ctx.table = table;
    ctx.table_count = ctx.light_count;
    ctx.prepared = true;
    return 0;
}

// Dividing all channels by one maximum, taken before the loop, keeps their ratios: (2, 1, -0.5)
// becomes (1, 0.5, 0).
void clamp_colour(float colour[3]) {
    const float largest = std::max({colour[0], colour[1], colour[2]});
    for (int i = 0; i < 3; ++i) {
        if (largest > 1.0f) colour[i] /= largest;
        if (colour[i] < 0.0f) colour[i] = 0.0f;
    }
}

Vec3 light_contribution(const LightEntry& light, const ScanStoredMaterial& m, Vec3 p, Vec3 n,
                        Vec3 v) {
    const Vec3 c = light.colour;
    if (light.kind == SCAN_LIGHT_AMBIENT)
        return {c.x * m.values.ambient[0], c.y * m.values.ambient[1], c.z * m.values.ambient[2]};
    // l points from the surface to the light. A distant light uses its stored direction as it is,
    // so that must already be a unit vector towards the light.
    Vec3 l = light.direction;
    float a = 1.0f;
    if (light.kind != SCAN_LIGHT_DISTANT) {
        const Vec3 to_light = light.position - p;
        l = unit(to_light);
        a = attenuation_at(light.attenuation, length(to_light));
    }
    const float d = dot(n, l);
    if (d <= 0.0f) return {0, 0, 0};
    if (light.kind == SCAN_LIGHT_SPOT) {
        const float cone = dot(l, light.direction);
        // Written as a negation so that a NaN cosine is rejected as well. Points on the falloff
        // cone itself get nothing.
        if (!(cone > light.cos_falloff)) return {0, 0, 0};
        a *= spot_factor(light, cone);
    }
    Vec3 term = vec3(m.values.diffuse) * (d * a);
    // Cosine between v and the mirror image of l about n. With n, l and v all equal it is 2 - 1 =
    // 1, and highlight gives k / k = 1.
    const float s = 2.0f * dot(n, v) * d - dot(l, v);
    if (s > 0.0f) term = term + vec3(m.values.specular) * (highlight(m.sharpness, s) * a);
    return {c.x * term.x, c.y * term.y, c.z * term.z};
}

void scan_shade_point(const ScanContext& ctx, float colour[3]) {
    Vec3 sum{0, 0, 0};
    for (int i = 0; i < ctx.table_count; ++i)
        sum = sum +
              light_contribution(light_at(ctx, i), *ctx.material, ctx.point, ctx.normal, ctx.view);
    colour[0] = sum.x;
    colour[1] = sum.y;
    colour[2] = sum.z;
    clamp_colour(colour);
}

}  // namespace scan

using scan::scan_context;

int scan_add_light(const ScanLight* light) {
    if (!light || light->kind < SCAN_LIGHT_AMBIENT || light->kind > SCAN_LIGHT_SPOT) return -1;
    // A light of zero intensity is accepted but not stored, so it costs neither arena space nor
    // work per pixel.
    if (light->intensity == 0.0f) return 0;
    scan::ScanContext& ctx = scan_context();
    auto* node =
        static_cast<scan::LightNode*>(scan::arena_take(ctx.arena, sizeof(scan::LightNode)));
    if (!node) return -1;
    node->light = *light;
    node->next = ctx.lights;
    ctx.lights = node;
    ++ctx.light_count;
    if (light->kind == SCAN_LIGHT_DISTANT) ctx.light_flags |= scan::kHasDistant;
    // Relies on point and spot being the highest kind numbers.
    if (light->kind >= SCAN_LIGHT_POINT) ctx.light_flags |= scan::kHasPointOrSpot;
    return 0;
}

ScanMaterialHandle scan_add_material(const ScanMaterial* material) {
    if (!material) return nullptr;
    scan::ScanContext& ctx = scan_context();
    // A reference to the bucket's head pointer, so the assignment further down links the new
    // material into the table itself.
    ScanStoredMaterial*& bucket = ctx.bucket[scan::material_bucket(*material)];
    for (ScanStoredMaterial* m = bucket; m; m = m->next)
        if (scan::same_material(m->values, *material)) return m;
    auto* stored =
        static_cast<ScanStoredMaterial*>(scan::arena_take(ctx.arena, sizeof(ScanStoredMaterial)));
    if (!stored) return nullptr;
    stored->values = *material;
    // Roughness 0 gives 0.001 and roughness 1 about 0.5. The larger value widens the highlight: at
    // s = 0.9 the factor rises from about 0.009 to 0.75.
    stored->sharpness = std::pow(10.0f, 2.7f * material->roughness - 3.0f);
    stored->next = bucket;
    bucket = stored;
    ++ctx.material_count;
    return stored;
}
