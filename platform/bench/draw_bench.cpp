// Benchmark of the drawing services on a 1024 x 768 surface of the 8-bit palette display and of
// the true-colour display (argument: the depth): filling it with a solid brush (FillRect) and
// copying it from another bitmap (BitBlt SRCCOPY), each beside its anchor, a benchmark of its own
// in the same run: memset and memcpy of the same number of bytes. Each reports bytes per second;
// FillRect and BitBlt report ratio = their time / their anchor's time (testing/anchor_ratio.h).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/draw/bitmaps.h"
#include "platform/draw/device_context.h"
#include "platform/draw/display_settings.h"
#include "platform/draw/filled_shapes.h"
#include "platform/draw/pens_brushes.h"
#include "testing/anchor_ratio.h"

namespace {

using namespace platform;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

int depth_of(const benchmark::State& state) {
    return static_cast<int>(state.range(0));
}

// The bytes of a surface of the display at `depth`.
std::size_t surface_bytes(int depth) {
    return static_cast<std::size_t>(kWidth) * kHeight * (depth == 8 ? 1 : 4);
}

void report_bytes(benchmark::State& state) {
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(surface_bytes(depth_of(state))));
}

// Two memory contexts with a bitmap of the display each, for one depth.
struct Surfaces {
    explicit Surfaces(int depth) {
        DisplaySettings settings;
        settings.bits_per_pixel = depth;
        set_display_settings(settings);
        for (int i = 0; i < 2; ++i) {
            dc[i] = create_compatible_dc(DeviceContext{}).value();
            bitmap[i] = create_compatible_bitmap(dc[i], kWidth, kHeight).value();
            displaced[i] = select_object(dc[i], bitmap[i]).value();
        }
    }
    ~Surfaces() {
        for (int i = 0; i < 2; ++i) {
            (void)select_object(dc[i], displaced[i]);
            delete_object(bitmap[i]);
            delete_dc(dc[i]);
        }
        set_display_settings(DisplaySettings{});
    }

    DeviceContext dc[2]{};
    GdiObject bitmap[2]{};
    GdiObject displaced[2]{};
};

void Anchor_Memset(benchmark::State& state) {
    std::vector<unsigned char> target(surface_bytes(depth_of(state)));
    int turn = 0;
    for (auto _ : state) {
        std::memset(target.data(), ++turn & 0xFF, target.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    report_bytes(state);
}

void Fill_FillRect(benchmark::State& state) {
    Surfaces surfaces(depth_of(state));
    const GdiObject brushes[] = {create_solid_brush(rgb(200, 10, 10)).value(),
                                 create_solid_brush(rgb(10, 10, 200)).value()};
    int turn = 0;
    for (auto _ : state) {
        fill_rect(surfaces.dc[0], {0, 0, kWidth, kHeight}, brushes[++turn & 1]);
        benchmark::ClobberMemory();
    }
    report_bytes(state);
    for (const GdiObject brush : brushes) delete_object(brush);
}

void Anchor_Memcpy(benchmark::State& state) {
    const std::vector<unsigned char> source(surface_bytes(depth_of(state)), 0x5A);
    std::vector<unsigned char> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    report_bytes(state);
}

void Blit_BitBlt(benchmark::State& state) {
    Surfaces surfaces(depth_of(state));
    for (auto _ : state) {
        bit_blt(surfaces.dc[0], {0, 0}, {kWidth, kHeight}, surfaces.dc[1], {0, 0},
                raster_op::kSourceCopy);
        benchmark::ClobberMemory();
    }
    report_bytes(state);
}

// Each benchmark runs on both displays.
void at_both_depths(benchmark::internal::Benchmark* family) {
    family->Arg(8)->Arg(24)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(Anchor_Memset)->Apply(at_both_depths);
BENCHMARK(Fill_FillRect)->Apply(at_both_depths);
BENCHMARK(Anchor_Memcpy)->Apply(at_both_depths);
BENCHMARK(Blit_BitBlt)->Apply(at_both_depths);

}  // namespace

int main(int argc, char** argv) {
    return quill::testing::run_with_anchor_ratios(
        argc, argv, {{"Fill_FillRect", "Anchor_Memset"}, {"Blit_BitBlt", "Anchor_Memcpy"}});
}
