// Prints the exchange math's answers for seeded random input, one case a line ("name" then
// numbers), for check_math.py to recompute with numpy.
#include <cstdio>
#include <cstdlib>
#include <random>

#include "render/modelx/xch.h"

namespace {

std::mt19937_64 generator(20261217);

double uniform(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(generator);
}

void fill(double* values, int count, double low, double high) {
    for (int i = 0; i < count; ++i) {
        values[i] = uniform(low, high);
    }
}

void print(const char* name, std::initializer_list<std::pair<const double*, int>> groups) {
    std::printf("%s", name);
    for (const auto& [values, count] : groups) {
        for (int i = 0; i < count; ++i) {
            std::printf(" %.17g", values[i]);
        }
    }
    std::printf("\n");
}

// A well-conditioned 4x4 matrix; every other one has a zero first pivot, so rows are exchanged.
void invertible44(double m[4][4], int index) {
    fill(&m[0][0], 16, -1, 1);
    for (int i = 0; i < 4; ++i) {
        m[i][i] += 4;
    }
    if (index % 2 == 1) {
        std::swap(m[0], m[1]);
        m[0][0] = 0;
    }
}

}  // namespace

int main() {
    // The insert matrix takes its block from the host heap: here the C library's.
    HostFunctionTable host{};
    host.qel_malloc = [](std::size_t size) { return std::malloc(size); };
    host.qel_free = [](void* block) { std::free(block); };
    rnd_bind_host_table(&host);
    constexpr int kCases = 200;
    for (int i = 0; i < kCases; ++i) {
        double a[3][3];
        double b[3][3];
        double out[3][3] = {};
        fill(&a[0][0], 9, -10, 10);
        fill(&b[0][0], 9, -10, 10);
        xm_mul33(out, a, b);
        print("mul33", {{&a[0][0], 9}, {&b[0][0], 9}, {&out[0][0], 9}});
        const double det = xm_det33(a);
        xm_invert33(out, a);
        print("inv33", {{&a[0][0], 9}, {&det, 1}, {&out[0][0], 9}});

        double m[4][4];
        double n[4][4];
        double product[4][4];
        fill(&m[0][0], 16, -10, 10);
        fill(&n[0][0], 16, -10, 10);
        xm_mul44(product, m, n);
        print("mul44", {{&m[0][0], 16}, {&n[0][0], 16}, {&product[0][0], 16}});
        invertible44(m, i);
        const double found = mat44_invert(product, m);
        print("inv44", {{&m[0][0], 16}, {&found, 1}, {&product[0][0], 16}});

        double normal[3];
        fill(normal, 3, -1, 1);
        if (i % 4 == 0) {
            normal[0] *= 1e-3;  // inside the 1/64 square: the y base axis
            normal[1] *= 1e-3;
        }
        double unit[3];
        xm_unit(normal, unit);
        double frame[3][3];
        xm_axis_frame(frame, unit);
        print("frame", {{unit, 3}, {&frame[0][0], 9}});

        double insertion[3];
        double scale[3];
        double base[3];
        fill(insertion, 3, -100, 100);
        fill(scale, 3, 0.1, 5);
        fill(base, 3, -10, 10);
        const double rotation = uniform(-4, 4);
        double(*insert)[4] = xm_insert_matrix(insertion, unit, scale, base, rotation);
        print("insert", {{insertion, 3},
                         {unit, 3},
                         {scale, 3},
                         {base, 3},
                         {&rotation, 1},
                         {&insert[0][0], 16}});
        rnd_free(insert);

        double camera[3];
        double target[3];
        fill(camera, 3, -50, 50);
        fill(target, 3, -50, 50);
        const double roll = uniform(-3, 3);
        const double twist = xm_twist_from_roll(camera, target, roll);
        const double back = xm_roll_from_twist(camera, target, twist);
        print("twist", {{camera, 3}, {target, 3}, {&roll, 1}, {&twist, 1}, {&back, 1}});
    }
    for (double fov = 1; fov <= 130; fov += 0.25) {
        const double lens = lens_from_fov(fov);
        print("lens", {{&fov, 1}, {&lens, 1}});
    }
    for (double lens = 5; lens <= 700; lens += 0.5) {
        const double fov = fov_from_lens(lens);
        print("fov", {{&lens, 1}, {&fov, 1}});
    }
    return 0;
}
