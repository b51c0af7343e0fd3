// entmake of SOLIDs into one block definition of 10^3, 10^4 and 10^5 entities, beside its anchor,
// appending the same lists to a vector: the cost per entity stays flat as the block grows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "standins/host/model/drawing.h"
#include "standins/host/model/tables.h"
#include "testing/anchor_ratio.h"

namespace {

using quillhost::model::Drawing;
using quillhost::model::GroupList;
using quillhost::model::Point;

// The list of the i-th SOLID of a row of unit squares.
GroupList Solid(std::int64_t i) {
    const double x = static_cast<double>(i % 1000), y = static_cast<double>(i / 1000);
    return {{0, std::string("SOLID")}, {62, std::int32_t{1 + static_cast<std::int32_t>(i % 200)}},
            {10, Point{x, y, 0}},      {11, Point{x + 1, y, 0}},
            {12, Point{x, y + 1, 0}},  {13, Point{x + 1, y + 1, 0}}};
}

void BM_AppendToVector(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    for (auto _ : state) {
        std::vector<GroupList> lists;
        for (std::int64_t i = 0; i < count; ++i) lists.push_back(Solid(i));
        benchmark::DoNotOptimize(lists.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_EntmakeIntoOneBlock(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    for (auto _ : state) {
        quillhost::model::Tables tables;
        Drawing drawing(tables);
        drawing.make({{0, std::string("BLOCK")},
                      {2, std::string("*U")},
                      {70, std::int32_t{1}},
                      {10, Point{0, 0, 0}}});
        for (std::int64_t i = 0; i < count; ++i) drawing.make(Solid(i));
        const auto end = drawing.make({{0, std::string("ENDBLK")}});
        if (end.outcome != Drawing::Made::kBlockDone) state.SkipWithError(end.error.c_str());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_AppendToVector)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntmakeIntoOneBlock)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return quill::testing::run_with_anchor_ratios(
        argc, argv, {{"BM_EntmakeIntoOneBlock", "BM_AppendToVector"}});
}
