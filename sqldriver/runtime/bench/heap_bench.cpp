// The own heap beside its anchor, a benchmark of its own in the same run, glibc malloc/free:
// allocate and free blocks of 16 to 4096 bytes in a sliding window of live blocks, on one thread
// and on four. The own heap reports ratio = its time / malloc's time with as many threads
// (testing/anchor_ratio.h).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "sqldriver/runtime/heap.h"
#include "testing/anchor_ratio.h"

namespace {

constexpr int kWindow = 64;

// Sizes of 16 to 4096 bytes, the same sequence for every allocator.
const std::vector<std::uint32_t>& sizes() {
    static const std::vector<std::uint32_t> table = [] {
        std::mt19937 random(1);
        std::vector<std::uint32_t> v(4096);
        for (auto& size : v) size = 16 + random() % (4096 - 16 + 1);
        return v;
    }();
    return table;
}

// Replaces one block of the window per step; `alloc` must hand out zero-filled storage, as
// the own heap does, so malloc is measured with the same clearing.
template <class Alloc, class Free>
void churn(benchmark::State& state, Alloc alloc, Free release) {
    void* window[kWindow] = {};
    std::size_t step = 0;
    for (auto _ : state) {
        const std::size_t slot = step % kWindow;
        release(window[slot]);
        window[slot] = alloc(sizes()[step % sizes().size()]);
        benchmark::DoNotOptimize(window[slot]);
        ++step;
    }
    for (void* p : window) release(p);
    state.SetItemsProcessed(state.iterations());
}

void BM_OwnHeap(benchmark::State& state) {
    churn(
        state, [](std::uint32_t n) { return KuvMemAlloc(n); }, [](void* p) { KuvMemFree(p); });
}

void BM_Malloc(benchmark::State& state) {
    churn(
        state,
        [](std::uint32_t n) {
            void* p = std::malloc(n);
            std::memset(p, 0, n);
            return p;
        },
        [](void* p) { std::free(p); });
}

BENCHMARK(BM_Malloc)->Threads(1)->Threads(4);
BENCHMARK(BM_OwnHeap)->Threads(1)->Threads(4);

}  // namespace

int main(int argc, char** argv) {
    return quill::testing::run_with_anchor_ratios(argc, argv, {{"BM_OwnHeap", "BM_Malloc"}});
}
