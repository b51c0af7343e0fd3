// Benchmark of a redraw from the display list: 10^5 short vectors entered through add_vector
// into one viewport over a 1024 x 768 window, then redrawn by an update with the whole area
// marked for repair, beside its anchor in the same run: the same screen points (with the end
// pixel) drawn straight through the renderer's DC polyline entry, after the same background
// fill. Argument 0: on the GDI device over the window's memory surface (the frame buffer never
// used); argument 1: into the frame-buffer renderer, which the update then copies to the window.
// The list's rows report ratio = redraw time / direct time (testing/anchor_ratio.h; target 1.5
// or less) and pool_bytes_per_vector, the block pool's pages after compaction divided by the
// vectors (target 24 or less: 1.5 x the 16 bytes of two points).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "dldriver/dl_block_pool.h"
#include "dldriver/dl_graphics.h"
#include "dldriver/dl_viewport.h"
#include "graphics/action_call.h"
#include "platform/draw/device_context.h"
#include "platform/draw/palettes.h"
#include "platform/window.h"
#include "testing/anchor_ratio.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768, kVectors = 100000;
constexpr DL_Extent kArea{0, 0, kWidth - 1, kHeight - 1};
constexpr const char* kWindowClass = "DlRedrawBench";

std::intptr_t window_procedure(platform::WindowHandle, std::uint32_t, std::uintptr_t,
                               std::intptr_t) {
    return 0;
}

struct Vector {
    int colour;
    DL_Point a, b;
};

// Short vectors in runs of 50 that wander across the window, each starting a pixel beside the
// end of the one before (near but not joined, as a regen sends hatching and text strokes), each
// run starting anywhere; the colour changes every 20000 vectors, as drawings hold long runs of
// one layer.
std::vector<Vector> make_vectors() {
    std::vector<Vector> vectors;
    std::uint32_t seed = 12345;
    const auto next = [&seed](int range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
    };
    const auto step = [&next](int from, int size) {
        const int to = from + next(13) - 6;
        return to < 0 || to >= size ? from - (to - from) : to;
    };
    DL_Point a{};
    for (int i = 0; i < kVectors; ++i) {
        if (i % 50 == 0) a = {next(kWidth), next(kHeight)};
        const DL_Point b{step(a.x, kWidth), step(a.y, kHeight)};
        vectors.push_back({1 + (i / 20000) % 7, a, b});
        a = {b.x, b.y + 1 < kHeight ? b.y + 1 : b.y - 1};
    }
    return vectors;
}

// A window, its context and a graphics object on it with one viewport holding the vectors.
class Screen {
  public:
    explicit Screen(int threshold) {
        (void)platform::register_window_class({kWindowClass, window_procedure, 0});
        window_ = platform::create_window(kWindowClass, "bench", 0).value();
        (void)platform::set_client_size(window_, {kWidth, kHeight});
        dc_ = platform::get_dc(window_).value();
        std::vector<platform::PaletteEntry> entries(256);
        for (int i = 0; i < 256; ++i) {
            entries[i] = {static_cast<std::uint8_t>((i & 7) * 36), static_cast<std::uint8_t>(((i >> 3) & 7) * 36),
                          static_cast<std::uint8_t>((i >> 6) * 85), 0};
        }
        palette_ = platform::create_palette(entries).value();
        const DL_Screen_Objects objects{window_, window_, dc_, palette_, {}, platform::rgb(255, 255, 255),
                                        0, platform::rgb(255, 255, 255), 0};
        graphics.initialize_graphics(objects, {threshold, true, "", ""}, kArea, false);
        view = graphics.new_viewport();
        view->set_screen_rect(kArea);
        view->set_window_rect(kArea);
        for (const Vector& v : vectors) view->add_vector(v.colour, 0, v.a.x, v.a.y, v.b.x, v.b.y);
        graphics.update();
        view->list(0).compact();
    }
    ~Screen() {
        delete view;
        graphics.shutdown();
        (void)platform::delete_object(palette_);
        (void)platform::release_dc(window_, dc_);
        (void)platform::destroy_window(window_);
        (void)platform::unregister_window_class(kWindowClass);
    }

    const std::vector<Vector> vectors = make_vectors();
    DL_Graphics graphics;
    DL_Viewport* view = nullptr;

  private:
    platform::WindowHandle window_ = 0;
    platform::DeviceContext dc_{};
    platform::GdiObject palette_{};
};

int threshold_of(const benchmark::State& state) {
    return state.range(0) == 0 ? 0x40000000 : 0;
}

// The block pool's pages, in bytes.
double pool_bytes() {
    double bytes = 0;
    for (int step = 0; step < kDL_Pool_Steps; ++step) {
        for (const DL_Pool_Page* lists : {DL_Pool().free_pages[step], DL_Pool().full_pages[step]})
            for (const DL_Pool_Page* p = lists; p != nullptr; p = p->next)
                bytes += static_cast<double>(DL_Pool_Page_Bytes(step));
    }
    return bytes;
}

void DirectDraw(benchmark::State& state) {
    Screen screen(threshold_of(state));
    DL_Graphics& g = screen.graphics;
    ZT_Renderer& target = *g.target;
    std::vector<ZT_Rendition> colours;
    for (int c = 0; c < 8; ++c) {
        colours.emplace_back(*g.background);
        colours.back().set_line_color_index(g.palette_index(c));
    }
    const ZT_Action_Entry& polyline = target.actions[ZT_ACTION_DC_POLYLINE];
    const ZT_Action_Entry& fill = target.actions[ZT_ACTION_DC_RECTANGLE];
    const bool buffer = &target != g.device;
    for (auto _ : state) {
        g.begin_drawing();
        ZD_Draw<ZT_ACTION_DC_RECTANGLE>(fill, *g.background, 0, buffer ? kWidth - 1 : kWidth,
                                        buffer ? 0 : -1, kHeight - 1);
        for (const Vector& v : screen.vectors) {
            const ZT_Point3D points[3] = {
                {static_cast<float>(v.a.x), static_cast<float>(v.a.y), 0},
                {static_cast<float>(v.b.x), static_cast<float>(v.b.y), 0},
                {static_cast<float>(v.b.x + 1), static_cast<float>(v.b.y), 0}};
            ZD_Draw<ZT_ACTION_DC_POLYLINE>(polyline, colours[v.colour], 3, points);
        }
        target.update();
        if (buffer) g.device->update();
        g.end_drawing();
    }
    state.SetItemsProcessed(state.iterations() * kVectors);
}

void ListRedraw(benchmark::State& state) {
    Screen screen(threshold_of(state));
    state.counters["pool_bytes_per_vector"] = pool_bytes() / kVectors;
    for (auto _ : state) {
        screen.view->mark_erase_full();
        screen.view->repair_requested = true;
        screen.graphics.update();
    }
    state.SetItemsProcessed(state.iterations() * kVectors);
}

BENCHMARK(DirectDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ListRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return quill::testing::run_with_anchor_ratios(argc, argv, {{"ListRedraw", "DirectDraw"}});
}
