// The core's behaviour at its edges: culling, clipping, quadrilaterals, strips, windows, mode
// values, colour conversion, depth ties and the light kinds.
#include <gtest/gtest.h>

#include "render/pipeline/tests/scan_harness.h"

namespace scan_test {
namespace {

constexpr float kFront[3][3] = {{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}};
constexpr float kReversed[3][3] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}};

Scene lit_scene(int shading = 1, int culling = 1) {
    Scene s = scene(32, 32, parallel_view(0, 0, -10, 60), shading, culling);
    s.lights = {distant(0, 0, -1)};
    return s;
}

Picture draw_one(const Scene& s, const float v[3][3], const ScanMaterial& m = material(1)) {
    return render(s, m, [&](ScanMaterialHandle h) {
        const ScanPrimitive p = triangle(h, v);
        EXPECT_EQ(scan_polygon(&p), 0);
    });
}

TEST(ScanEdgeCases, CullingKeepsOrDropsByFacing) {
    struct Case {
        int culling;
        bool front_drawn, reversed_drawn;
    } cases[] = {
        {1, true, true}, {2, true, false}, {3, false, true}, {0, true, true}, {7, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.culling);
        const Scene s = lit_scene(1, c.culling);
        const Picture front = draw_one(s, kFront), back = draw_one(s, kReversed);
        EXPECT_EQ(covered(front) > 0, c.front_drawn);
        EXPECT_EQ(covered(back) > 0, c.reversed_drawn);
        // Both sides are lit alike.
        if (c.front_drawn && c.reversed_drawn) {
            EXPECT_EQ(front.pixels, back.pixels);
        }
    }
}

}  // namespace
}  // namespace scan_test
