// Running the core in tests: a scene's view, image, options and lights, the primitives a test
// draws, and the rows the flush hands back, gathered into one picture.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "render/pipeline/scan.h"

namespace scan_test {

// The picture the flush wrote: the whole image, rows from the top, the caller's background
// where nothing was drawn; and the row numbers put-row received, in order.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::vector<int> rows;

    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    int red(int x, int y) const { return at(x, y) & 0xFF; }
    int green(int x, int y) const { return (at(x, y) >> 8) & 0xFF; }
    int blue(int x, int y) const { return (at(x, y) >> 16) & 0xFF; }
};

struct Scene {
    ScanView view{};
    ScanImage image{};
    ScanOptions options{1, 1, 0};
    std::vector<ScanLight> lights;
    std::uint32_t background = 0x00102030;  // mark 0: what the caller's row holds
};

// A view from `eye` towards `target`, y up.
ScanView parallel_view(float ex, float ey, float ez, float field_angle, float yon = 100.0f);
ScanView perspective_view(float ex, float ey, float ez, float field_angle, float hither, float yon);
Scene scene(int width, int height, const ScanView& view, int shading = 1, int culling = 1);

ScanLight ambient(float r, float g, float b, float intensity = 1.0f);
ScanLight distant(float dx, float dy, float dz, float intensity = 1.0f);
ScanLight point_light(float x, float y, float z, int attenuation = 0, float intensity = 1.0f);
ScanLight spot(float x, float y, float z, float dx, float dy, float dz, float hotspot,
               float falloff, float intensity = 1.0f);
ScanMaterial material(float diffuse, float specular = 0.0f, float roughness = 0.5f,
                      float ambient = 0.0f);

ScanPrimitive triangle(ScanMaterialHandle m, const float v[3][3]);
ScanPrimitive triangle_normals(ScanMaterialHandle m, const float v[3][3], const float n[3][3]);
ScanPrimitive quad(ScanMaterialHandle m, const float v[4][3]);

// Begins a rendering of the scene, adds its lights and `surface`, calls `draw` with the
// material's handle, flushes and ends. The scene's result codes are checked.
Picture render(const Scene& scene, const ScanMaterial& surface,
               const std::function<void(ScanMaterialHandle)>& draw);

// Pixels whose mark is set, i.e. that a primitive covered.
int covered(const Picture& picture);

}  // namespace scan_test
