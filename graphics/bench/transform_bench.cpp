// Benchmark of ZT_Matrix::transform over 10^6 points, beside its anchor, a benchmark of its own
// in the same run: a plain loop of the same arithmetic (the 4x4 row-vector product and the
// division by a positive w other than 1) over the same points and matrix. Both report points
// per second; the transform reports ratio = transform time / anchor time (testing/anchor_ratio.h).
#include <benchmark/benchmark.h>

#include <vector>

#include "graphics/matrix.h"
#include "testing/anchor_ratio.h"

namespace {

constexpr int kPoints = 1000000;

struct Fixture {
    Fixture() : in(kPoints), out(kPoints), w(kPoints) {
        for (int i = 0; i < kPoints; ++i) {
            in[i] = ZT_Point3D(static_cast<float>(i % 1000), static_cast<float>(i / 1000),
                               static_cast<float>(i % 7));
        }
        matrix.scale(2.0f, 3.0f, 0.5f);
        matrix.shear_x(10.0f, 20.0f);
        matrix.translate(5.0f, -7.0f, 1.0f);
        ZT_Matrix perspective;
        perspective.perspective_projection(2.0f, 2.0f, 50.0f);
        matrix.multiply(perspective, matrix);
    }

    std::vector<ZT_Point3D> in, out;
    std::vector<float> w;
    ZT_Matrix matrix;
};

Fixture& fixture() {
    static Fixture made;
    return made;
}

// The same arithmetic as ZT_Matrix::transform, written out over a plain 4x4 array.
void plain_transform(const float (&m)[4][4], int count, const ZT_Point3D* in, ZT_Point3D* out,
                     float* w) {
    for (int i = 0; i < count; ++i) {
        const ZT_Point3D& p = in[i];
        float x = p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0];
        float y = p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1];
        float z = p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2];
        const float h = p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3];
        if (h > 0.0f && h != 1.0f) {
            x /= h;
            y /= h;
            z /= h;
        }
        out[i] = ZT_Point3D(x, y, z);
        w[i] = h;
    }
}

void Anchor_PlainLoop(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        plain_transform(f.matrix.data()->matrix.m, kPoints, f.in.data(), f.out.data(), f.w.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void Transform_Matrix(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        f.matrix.transform(kPoints, f.in.data(), f.out.data(), f.w.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

BENCHMARK(Anchor_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(Transform_Matrix)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return quill::testing::run_with_anchor_ratios(argc, argv,
                                                  {{"Transform_Matrix", "Anchor_PlainLoop"}});
}
