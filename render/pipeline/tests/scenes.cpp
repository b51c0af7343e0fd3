// The meshes of the golden pictures and the benchmark.
#include "render/pipeline/tests/scenes.h"

#include <cmath>
#include <random>

namespace scan_test {

namespace {

// Builds the meshes from grid indices: each function turns a cell's corner indices into points and
// appends the cell's primitives. Primitives start zeroed and get no material here. Corners are
// wound so that faces point outwards, or up for the terrain, and a step or cell count of 0 gives
// an empty mesh.
constexpr double kPi = 3.14159265358979323846;

void set_vertex(float to[3], double x, double y, double z) {
    to[0] = static_cast<float>(x);
    to[1] = static_cast<float>(y);
    to[2] = static_cast<float>(z);
}

}  // namespace

std::vector<ScanPrimitive> sphere_quads(int steps_around, int steps_down) {
    std::vector<ScanPrimitive> quads;
    auto at = [&](int i, int j, float to[3]) {
        // With 4 steps around and 2 down, i = 1 and j = 1 make both angles 90 degrees, which gives
        // the point (0, 0, 1). At j = 0 every i gives the pole (0, 1, 0), so the quads there have
        // two equal corners.
        const double around = 2 * kPi * i / steps_around, down = kPi * j / steps_down;
        set_vertex(to, std::sin(down) * std::cos(around), std::cos(down),
                   std::sin(down) * std::sin(around));
    };
    for (int j = 0; j < steps_down; ++j)
        for (int i = 0; i < steps_around; ++i) {
            ScanPrimitive q{};
            q.kind = SCAN_QUAD_NORMALS;
            // Wound so that the face normals point outwards.
            at(i, j, q.vertices[0]);
            at(i + 1, j, q.vertices[1]);
            at(i + 1, j + 1, q.vertices[2]);
            at(i, j + 1, q.vertices[3]);
            for (int k = 0; k < 4; ++k)
                for (int c = 0; c < 3; ++c) q.normals[k][c] = q.vertices[k][c];
            quads.push_back(q);
        }
    return quads;
}

std::vector<ScanPrimitive> tessellated_cube(int n) {
    std::vector<ScanPrimitive> quads;
    // Each face: its normal axis and sign; the other two axes span it.
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            // The cyclic order makes u × v point along the positive axis, which is why the
            // unreversed corner order faces outwards for sign 1.
            const int u_axis = (axis + 1) % 3, v_axis = (axis + 2) % 3;
            for (int a = 0; a < n; ++a)
                for (int b = 0; b < n; ++b) {
                    ScanPrimitive q{};
                    q.kind = SCAN_QUAD;
                    const int corner[4][2] = {{a, b}, {a + 1, b}, {a + 1, b + 1}, {a, b + 1}};
                    for (int k = 0; k < 4; ++k) {
                        // Reverse the winding on the negative faces so that all face outwards.
                        const int* c = corner[sign > 0 ? k : 3 - k];
                        q.vertices[k][axis] = static_cast<float>(sign);
                        // Multiplying by 2.0f first keeps the division in floats: n = 4 and index
                        // 1 give -0.5.
                        q.vertices[k][u_axis] = -1.0f + 2.0f * c[0] / n;
                        q.vertices[k][v_axis] = -1.0f + 2.0f * c[1] / n;
                    }
                    quads.push_back(q);
                }
        }
    return quads;
}

std::vector<ScanPrimitive> terrain_triangles(int n, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> height(-0.08f, 0.08f);
    // One height per grid point, not per cell, so neighbouring triangles share it and the surface
    // has no gaps.
    std::vector<float> h(static_cast<std::size_t>(n + 1) * (n + 1));
    // Heights are drawn in storage order, so changing the order or number of draws changes the
    // terrain of a given seed.
    for (float& value : h) value = height(random);
    auto at = [&](int i, int j, float to[3]) {
        set_vertex(to, -1.0 + 2.0 * i / n, h[static_cast<std::size_t>(j) * (n + 1) + i],
                   -1.0 + 2.0 * j / n);
    };
    std::vector<ScanPrimitive> triangles;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            ScanPrimitive first{}, second{};
            first.kind = second.kind = SCAN_TRIANGLE;
            // Both triangles share the diagonal from (i, j) to (i + 1, j + 1), and both are wound
            // to face +y.
            at(i, j, first.vertices[0]);
            at(i, j + 1, first.vertices[1]);
            at(i + 1, j + 1, first.vertices[2]);
            at(i, j, second.vertices[0]);
            at(i + 1, j + 1, second.vertices[1]);
            at(i + 1, j, second.vertices[2]);
            triangles.push_back(first);
            triangles.push_back(second);
        }
    return triangles;
}

}  // namespace scan_test
