// Benchmark of the span rasterisers filling a 1024 x 768 ZT_RGB32 buffer (768 spans of 1024
// pixels, in batches of 64 rows as the span producers hand them over), beside its anchor, a
// benchmark of its own in the same run: memset of the same buffer. The device's DC RGB32 Image
// entry copies each row into the buffer. Each reports pixels per second; the fills report
// ratio = fill time / memset time (testing/anchor_ratio.h; the goal for the flat fill: 3 or less).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "graphics/renderer.h"
#include "graphics/spans.h"
#include "testing/anchor_ratio.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768, kBatch = 64;
constexpr double kPixels = static_cast<double>(kWidth) * kHeight;

// A device whose only drawing is copying RGB32 image rows into its buffer.
class Buffer_Device : public ZT_Device {
  public:
    Buffer_Device() : pixels(static_cast<std::size_t>(kWidth) * kHeight) {
        actions[ZT_ACTION_DC_RGB32_IMAGE].set<ZT_ACTION_DC_RGB32_IMAGE>(this, &copy_row);
        physical.set_window_extent({0, kWidth - 1, 0, kHeight - 1});
        requested.set_window_origin({0, 0});
        requested.set_window_size({kWidth, kHeight});
        establish();
    }

    void start() override {}
    void update_area(const ZT_Int_Rectangle&) override {}
    void device_options_changed() override {}
    void begin_drawing() override {}
    void end_drawing() override {}

    std::vector<ZT_RGB32> pixels;

  private:
    static void copy_row(const ZT_Renderer* renderer, const ZT_Rendition*, const ZT_Point3D* p1,
                         const ZT_Point3D* p2, int, const ZT_RGB32* row) {
        auto& device = const_cast<Buffer_Device&>(static_cast<const Buffer_Device&>(*renderer));
        const int x = static_cast<int>(p1->x), y = static_cast<int>(p1->y);
        const int n = static_cast<int>(p2->x) - x + 1;
        std::memcpy(&device.pixels[static_cast<std::size_t>(y) * kWidth + x], row,
                    static_cast<std::size_t>(n) * sizeof(ZT_RGB32));
    }
};

struct Fixture {
    Fixture() : rendition(&device), spans(kHeight) {
        span_rendition.color.color = ZT_RGB32(10, 200, 30, 255);
        span_rendition.shading = &shading;
        for (int row = 0; row < kHeight; ++row) {
            ZT_Span& s = spans[row];
            s.left = {0, 0, (row % 256) * 65536, 0, 255 * 65536};
            s.right = {kWidth * 65536, 0, 255 * 65536, (row % 256) * 65536, 0};
        }
    }

    void fill(ZT_Span_Rasterizer rasterize) {
        for (int first = 0; first < kHeight; first += kBatch) {
            rasterize(&device, &rendition, &span_rendition, spans.data() + first, kBatch, first);
        }
        benchmark::DoNotOptimize(device.pixels.data());
        benchmark::ClobberMemory();
    }

    Buffer_Device device;
    ZT_Rendition rendition;
    ZT_Shading_Parameters shading;
    ZT_Span_Rendition span_rendition;
    std::vector<ZT_Span> spans;
};

Fixture& fixture() {
    static Fixture made;
    return made;
}

void clear_buffer() {
    Fixture& f = fixture();
    std::memset(f.device.pixels.data(), 0x5A, f.device.pixels.size() * sizeof(ZT_RGB32));
    benchmark::DoNotOptimize(f.device.pixels.data());
    benchmark::ClobberMemory();
}

// Items are pixels: items_per_second is the pixel rate.
void report(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kPixels));
}

void Anchor_Memset(benchmark::State& state) {
    for (auto _ : state) clear_buffer();
    report(state);
}

void fill_spans(benchmark::State& state, ZT_Span_Rasterizer rasterize) {
    for (auto _ : state) fixture().fill(rasterize);
    report(state);
}

void Flat_Span_Fill(benchmark::State& state) {
    fill_spans(state, &ZD_Rasterize_DC_Spans_C24_C);
}

void Gouraud_Span_Fill(benchmark::State& state) {
    fill_spans(state, &ZD_Rasterize_DC_Spans_C24_G);
}

BENCHMARK(Anchor_Memset)->Unit(benchmark::kMicrosecond);
BENCHMARK(Flat_Span_Fill)->Unit(benchmark::kMicrosecond);
BENCHMARK(Gouraud_Span_Fill)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return quill::testing::run_with_anchor_ratios(
        argc, argv, {{"Flat_Span_Fill", "Anchor_Memset"}, {"Gouraud_Span_Fill", "Anchor_Memset"}});
}
