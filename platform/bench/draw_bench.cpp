// Benchmark of the drawing services on a 1024 x 768 surface of the 8-bit palette display and of
// the true-colour display (argument: the depth): filling it with a solid brush (FillRect) and
// copying it from another bitmap (BitBlt SRCCOPY), each beside its anchor measured in the same
// run, memset and memcpy of the same number of bytes. Each reports bytes per second and
// ratio = platform time / anchor time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/draw/bitmaps.h"
#include "platform/draw/device_context.h"
#include "platform/draw/display_settings.h"
#include "platform/draw/filled_shapes.h"
#include "platform/draw/pens_brushes.h"

namespace {

using namespace platform;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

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
        bytes = static_cast<std::size_t>(kWidth) * kHeight * (depth == 8 ? 1 : 4);
        source.assign(bytes, 0x5A);
        target.assign(bytes, 0);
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
    std::size_t bytes = 0;
    std::vector<unsigned char> source, target;  // the anchor's bytes
};

template <class Work>
double seconds_of(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <class Platform, class Anchor>
void measure(benchmark::State& state, Surfaces& surfaces, Platform platform_work, Anchor anchor) {
    double platform_seconds = 0.0, anchor_seconds = 0.0;
    for (auto _ : state) {
        platform_seconds += seconds_of(platform_work);
        state.PauseTiming();
        anchor_seconds += seconds_of(anchor);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(surfaces.bytes));
    state.counters["ratio"] = platform_seconds / anchor_seconds;
}

void Fill_FillRect(benchmark::State& state) {
    Surfaces surfaces(static_cast<int>(state.range(0)));
    const GdiObject brushes[] = {create_solid_brush(rgb(200, 10, 10)).value(),
                                 create_solid_brush(rgb(10, 10, 200)).value()};
    int turn = 0;
    measure(
        state, surfaces,
        [&] {
            fill_rect(surfaces.dc[0], {0, 0, kWidth, kHeight}, brushes[turn++ & 1]);
        },
        [&] { std::memset(surfaces.target.data(), turn & 0xFF, surfaces.bytes); });
    for (const GdiObject brush : brushes) delete_object(brush);
}

void Blit_BitBlt(benchmark::State& state) {
    Surfaces surfaces(static_cast<int>(state.range(0)));
    measure(
        state, surfaces,
        [&] {
            bit_blt(surfaces.dc[0], {0, 0}, {kWidth, kHeight}, surfaces.dc[1], {0, 0},
                    raster_op::kSourceCopy);
        },
        [&] { std::memcpy(surfaces.target.data(), surfaces.source.data(), surfaces.bytes); });
}

BENCHMARK(Fill_FillRect)->Arg(8)->Arg(24)->Unit(benchmark::kMicrosecond);
BENCHMARK(Blit_BitBlt)->Arg(8)->Arg(24)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
