// The core's state: one context record for the one rendering that exists at a time, and the
// small vector type the core computes with.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "render/pipeline/scan.h"
#include "render/pipeline/scan_arena.h"
#include "render/pipeline/scan_forms.h"

struct ScanStoredMaterial {
    ScanMaterial values;
    float sharpness;  // k = 10^(2.7 * roughness - 3)
    ScanStoredMaterial* next;
};

namespace scan {

struct Vec3 {
    float x, y, z;
};
inline Vec3 vec3(const float v[3]) {
    return {v[0], v[1], v[2]};
}
inline Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator-(Vec3 a) {
    return {-a.x, -a.y, -a.z};
}
inline Vec3 operator*(Vec3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(Vec3 a) {
    return std::sqrt(dot(a, a));
}
// The unit vector along `a`; a zero vector stays zero.
inline Vec3 unit(Vec3 a) {
    const float len = length(a);
    return len > 0.0f ? a * (1.0f / len) : a;
}

// A transformed vertex of a polygon record: homogeneous screen coordinates and the weights of
// the unclipped triangle's three vertices.
struct ClipVertex {
    float x, y, z, w;
    float weight[3];
};

// Clipping a triangle against six planes leaves at most nine vertices.
constexpr int kClipVertices = 10;

struct ClipPolygon {
    int count;
    int weighted;  // 1 when the vertices carry weights (smooth and Phong shading)
    ClipVertex vertex[kClipVertices];
};

// One prepared light of the table, with its per-triangle Phong forms.
struct LightEntry {
    std::int32_t kind;
    Vec3 colour;     // colour * intensity
    Vec3 direction;  // distant and spot
    Vec3 position;   // point and spot
    std::int32_t attenuation;
    float cos_hotspot, cos_falloff, inv_cone;  // spot: cosines of the half angles, 1 / difference
    PhongLightForms phong;
};
// Each light's table entry takes 256 bytes of the arena.
constexpr std::size_t kLightEntryBytes = 256;
static_assert(sizeof(LightEntry) <= kLightEntryBytes);

struct LightNode {
    ScanLight light;
    LightNode* next;
};

// Light-kind flags.
constexpr int kHasDistant = 1;
constexpr int kHasPointOrSpot = 2;

constexpr int kMaterialBuckets = 513;

// Clipping bounds, in the order the planes are clipped against.
enum ClipPlane { kClipLeft, kClipRight, kClipTop, kClipBottom, kClipNear, kClipFar, kClipPlanes };

struct ScanContext {
    // View.
    int projection = 0;  // 1 parallel, 2 perspective
    Vec3 eye{};
    Vec3 fixed_view{};  // minus the unit line of sight, the view vector of parallel projection
    float world_to_view[4][4]{};
    float world_to_screen[4][4]{};
    float bound[kClipPlanes]{};

    // Image.
    ScanImage* image = nullptr;
    int width = 0, height = 0;  // rendered size (the window's when windowed)
    std::size_t pixels = 0;
    int shading = 1, culling = 1;
    std::uint16_t word = 0;
    std::uint32_t* depth = nullptr;   // 16.16 depths, 0xFFFFFFFF empty, row by row from the top
    std::uint32_t* colour = nullptr;  // colour words, mark 0 where nothing was drawn

    ScanOpenFn open = nullptr;
    ScanPutRowFn put_row = nullptr;
    ScanCloseFn close = nullptr;
    ScanAbortFn abort_test = nullptr;

    // Lights and materials, in the arena.
    LightNode* lights = nullptr;  // newest first
    int light_count = 0;
    int light_flags = 0;
    LightEntry* table = nullptr;
    int table_count = 0;
    bool prepared = false;
    ScanStoredMaterial* bucket[kMaterialBuckets]{};
    int material_count = 0;
    Arena arena;

    // Per-primitive scratch.
    const ScanStoredMaterial* material = nullptr;
    Vec3 point{}, normal{}, view{};
};

ScanContext& scan_context();

// Entry i of the light table.
inline LightEntry& light_at(const ScanContext& ctx, int i) {
    return *reinterpret_cast<LightEntry*>(reinterpret_cast<char*>(ctx.table) +
                                          static_cast<std::size_t>(i) * kLightEntryBytes);
}

}  // namespace scan
