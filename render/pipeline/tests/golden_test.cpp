// Golden pictures: test scenes rendered flat, smooth and Phong and compared with the checked-in
// PNG files of tests/data/, read with pngtopnm. QUILL_REGENERATE_GOLDENS=1 rewrites them
// (tests/regenerate_goldens.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "render/pipeline/tests/png_rgb.h"
#include "render/pipeline/tests/scan_harness.h"
#include "render/pipeline/tests/scenes.h"
#include "testing/temp_dir.h"

namespace scan_test {
namespace {

// Each channel within this many levels of the golden, except at most one pixel in a thousand.
constexpr int kLevelTolerance = 2;
// For the 96 by 80 sphere this allows 7.68 pixels, so 7 outliers pass and 8 fail.
constexpr double kOutlierShare = 0.001;

// `setup` builds the scene for a shading mode, and `draw` is called by render() with the handle of
// `surface` once the lights are in. `name` is the stem of the golden's file name, so renaming a
// scene means renaming its pictures.
struct GoldenScene {
    const char* name;
    std::function<Scene(int shading)> setup;
    ScanMaterial surface;
    std::function<void(ScanMaterialHandle)> draw;
};

// Takes the list by value because it writes the handle into each primitive. ASSERT_EQ needs a
// function returning void, and it stops at the first primitive the core refuses.
void draw_primitives(std::vector<ScanPrimitive> primitives, ScanMaterialHandle m) {
    for (ScanPrimitive& p : primitives) {
        p.material = m;
        ASSERT_EQ(scan_polygon(&p), 0);
    }
}

// Starts from a material with grey specular and no diffuse, then sets diffuse and ambient to the
// same colour, replacing the ambient default that material() filled in.
ScanMaterial coloured(float r, float g, float b, float specular, float roughness) {
    ScanMaterial m = material(0, specular, roughness);
    const float diffuse[3] = {r, g, b};
    for (int c = 0; c < 3; ++c) {
        m.diffuse[c] = diffuse[c];
        m.ambient[c] = diffuse[c];
    }
    return m;
}

Scene sphere_scene(int shading) {
    Scene s = scene(96, 80, perspective_view(0, 0, -4, 35, 1, 8), shading, 2);
    // The distant light's direction has unit length, as 3 * 0.57735 squared is 1. The helper
    // passes it on as given.
    s.lights = {ambient(1, 1, 1, 0.1f), distant(-0.57735f, 0.57735f, -0.57735f, 0.8f),
                point_light(2, 2, -3, 0, 0.6f)};
    return s;
}

const GoldenScene kGoldenScenes[] = {
    {"sphere", sphere_scene, coloured(0.8f, 0.4f, 0.2f, 0.6f, 0.3f),
     [](ScanMaterialHandle m) { draw_primitives(sphere_quads(30, 15), m); }},
    {"sphere_window",
     [](int shading) {
         // Same sphere, lights and image size as the scene above, so differences between the two
         // pictures come from the window settings.
         Scene s = sphere_scene(shading);
         s.image.windowed = 1;
         s.image.window_left = 20;
         s.image.window_top = 10;
         s.image.window_right = 70;
         s.image.window_bottom = 60;
         return s;
     },
     coloured(0.8f, 0.4f, 0.2f, 0.6f, 0.3f),
     [](ScanMaterialHandle m) { draw_primitives(sphere_quads(30, 15), m); }},
    {"cube_spot",
     [](int shading) {
         Scene s = scene(80, 96, perspective_view(2.5f, 2, -4, 50, 1, 12), shading, 2);
         s.lights = {ambient(1, 1, 1, 0.15f), spot(0.3f, 0.2f, -3, 0, 0, -1, 20, 45, 1.0f)};
         return s;
     },
     coloured(0.3f, 0.7f, 0.9f, 0.4f, 0.5f),
     [](ScanMaterialHandle m) { draw_primitives(tessellated_cube(8), m); }},
    {"coplanar",
     [](int shading) {
         // Both triangles below lie in the plane z = 0 and overlap, so depth alone cannot decide
         // which colour shows. Swapping the order of the two scan_polygon calls changes what the
         // scene tests.
         Scene s = scene(64, 48, parallel_view(0, 0, -5, 60), shading);
         s.lights = {ambient(1, 1, 1, 0.2f), distant(0.3f, 0.4f, -0.866f)};
         return s;
     },
     coloured(0.9f, 0.2f, 0.2f, 0.3f, 0.4f),
     [](ScanMaterialHandle m) {
         const float first[3][3] = {{-2, -1.5f, 0}, {-1, 2, 0}, {1.5f, -1, 0}};
         const float second[3][3] = {{-1.5f, 1.5f, 0}, {2, 1.5f, 0}, {0, -1.8f, 0}};
         const ScanPrimitive a = triangle(m, first);
         ASSERT_EQ(scan_polygon(&a), 0);
         // render() adds one material per scene, so the second colour is added here, while the
         // scene is still open for input.
         const ScanMaterial blue = coloured(0.2f, 0.3f, 0.9f, 0.3f, 0.4f);
         const ScanPrimitive b = triangle(scan_add_material(&blue), second);
         ASSERT_EQ(scan_polygon(&b), 0);
     }},
    {"hither_edges",
     [](int shading) {
         Scene s = scene(72, 60, perspective_view(0, 0, -5, 45, 1, 20), shading);
         s.lights = {ambient(1, 1, 1, 0.1f), point_light(-1, 1, -4, 1, 3.0f)};
         return s;
     },
     coloured(0.9f, 0.9f, 0.5f, 0.5f, 0.4f),
     [](ScanMaterialHandle m) {
         // One vertex behind the eye, the others beyond the left and top edges.
         const float v[3][3] = {{-8, 5, 6}, {4, -1, 4}, {0, -2.5f, -7}};
         // One normal of about unit length for each vertex, so clipping has normals to carry along
         // as well as positions.
         const float n[3][3] = {{-0.3f, 0, -0.954f}, {0, 0.3f, -0.954f}, {0.2f, -0.2f, -0.959f}};
         const ScanPrimitive p = triangle_normals(m, v, n);
         ASSERT_EQ(scan_polygon(&p), 0);
     }},
};

// Indexed by shading mode less one: mode 1 is flat, 2 smooth, 3 phong.
const char* const kModeNames[] = {"flat", "smooth", "phong"};

RgbImage rgb_of(const Picture& picture) {
    RgbImage image{picture.width, picture.height, {}};
    // Rows outside, columns inside: this is the byte order that RgbImage promises and the PNG
    // writer relies on.
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            image.rgb.push_back(static_cast<std::uint8_t>(picture.red(x, y)));
            image.rgb.push_back(static_cast<std::uint8_t>(picture.green(x, y)));
            image.rgb.push_back(static_cast<std::uint8_t>(picture.blue(x, y)));
        }
    return image;
}

bool regenerating() {
    const char* flag = std::getenv("QUILL_REGENERATE_GOLDENS");
    // The value must be exactly "1"; an unset variable or another value leaves the goldens
    // untouched.
    return flag && std::string(flag) == "1";
}

TEST(ScanGolden, ScenesMatchTheirGoldens) {
    for (const GoldenScene& g : kGoldenScenes)
        for (int shading = 1; shading <= 3; ++shading) {
            // The scene "sphere" in mode 2 becomes "sphere_smooth.png".
            const std::string name = std::string(g.name) + "_" + kModeNames[shading - 1] + ".png";
            SCOPED_TRACE(name);
            const RgbImage rendered = rgb_of(render(g.setup(shading), g.surface, g.draw));
            const std::string golden = std::string(SCAN_GOLDEN_DIR) + "/" + name;
            if (regenerating()) {
                ASSERT_EQ(write_rgb_png(golden, rendered), "");
                // A regenerating run writes the pictures and compares nothing, so its passing says
                // nothing about the renderer.
                continue;
            }
            // Our writer, checked by pngtopnm reading back what it wrote.
            quill::testing::TempDir dir;
            ASSERT_EQ(write_rgb_png(dir.path(name), rendered), "");
            dir.leave(name);
            RgbImage written, expected;
            ASSERT_EQ(read_png_with_pngtopnm(dir.path(name), written), "");
            // PNG is lossless, so the round trip has to match byte for byte; the tolerance is for
            // the golden comparison below.
            EXPECT_EQ(written.rgb, rendered.rgb);

            ASSERT_EQ(read_png_with_pngtopnm(golden, expected), "");
            // The loop below indexes both pictures with the offsets of the rendered one, so the
            // sizes must agree first.
            ASSERT_EQ(expected.width, rendered.width);
            ASSERT_EQ(expected.height, rendered.height);
            int outliers = 0;
            for (std::size_t p = 0; p < rendered.rgb.size(); p += 3) {
                bool off = false;
                for (int c = 0; c < 3; ++c)
                    off |= std::abs(rendered.rgb[p + c] - expected.rgb[p + c]) > kLevelTolerance;
                // Adds 0 or 1 per pixel, however many of its channels are off. The subtraction
                // above is done in int, so it can go negative before abs.
                outliers += off;
            }
            EXPECT_LE(outliers, kOutlierShare * rendered.width * rendered.height);
        }
}

}  // namespace
}  // namespace scan_test
