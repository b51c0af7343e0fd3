// Printing and parsing 10^6 values of each numeric class, beside the anchors, benchmarks of
// their own in the same run: snprintf and strtod of the same numbers. Each class's print and
// parse report ratio = their time / snprintf's or strtod's time (testing/anchor_ratio.h).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "sqldriver/types/number_operators.h"
#include "testing/anchor_ratio.h"

namespace {

// Each class is timed on the same values twice over: BM_Print stores a double and prints it,
// BM_Parse reads a text and takes the number back. Both loop over the vectors made by numbers()
// and texts(), which are built once and then shared. The two anchor benchmarks walk the same
// vectors with the C library calls, and main maps every class benchmark to its anchor by name. A
// class is therefore listed in three places: the print and parse registrations and the type list
// in main.
constexpr int kValues = 1000000;

// The same numbers for every benchmark: magnitudes that every class holds (|x| < 32767, two
// decimals), so no store raises.
const std::vector<double>& numbers() {
    // Built on the first call and kept for the process, so later calls cost only the check of the
    // static.
    static const std::vector<double> all = [] {
        // The fixed seed repeats the same sequence on each run with a given standard library,
        // which keeps runs comparable.
        std::mt19937_64 random(42);
        std::uniform_int_distribution<int> cents(-3276700, 3276700);
        std::vector<double> v(kValues);
        for (double& x : v) x = cents(random) / 100.0;
        return v;
    }();
    return all;
}

const std::vector<std::string>& texts() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> v;
        v.reserve(kValues);
        // The longest text is "-32767.00", nine characters and the terminator, so 32 bytes cannot
        // truncate it.
        char text[32];
        for (double x : numbers()) {
            std::snprintf(text, sizeof text, "%.2f", x);
            v.emplace_back(text);
        }
        return v;
    }();
    return all;
}

template <class T>
T make() {
    // These two take precision and scale: 12 digits with 2 decimals hold 32767.00 and keep the
    // cents, which the default constructor need not do.
    if constexpr (std::is_same_v<T, CKuvNumeric> || std::is_same_v<T, CKuvDecimal>) {
        return T(12, 2);
    } else {
        return T();
    }
}

template <class T>
void BM_Print(benchmark::State& state) {
    T value = make<T>();
    char text[64];
    for (auto _ : state) {
        for (double x : numbers()) {
            // The store is part of the timed work, so the ratio covers SetDouble and GetText
            // together against snprintf alone.
            value.SetDouble(x);
            value.GetText(text, sizeof text);
            benchmark::DoNotOptimize(text[0]);
        }
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

template <class T>
void BM_Parse(benchmark::State& state) {
    T value = make<T>();
    for (auto _ : state) {
        for (const std::string& text : texts()) {
            value.SetText(text.c_str(), static_cast<int>(text.size()));
            // Reading the number back gives the optimizer a result it must keep; its cost counts
            // in the parse time.
            benchmark::DoNotOptimize(value.AsDouble());
        }
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

void BM_SnprintfAnchor(benchmark::State& state) {
    char text[64];
    for (auto _ : state) {
        for (double x : numbers()) {
            std::snprintf(text, sizeof text, "%.16g", x);
            benchmark::DoNotOptimize(text[0]);
        }
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

void BM_StrtodAnchor(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& text : texts())
            benchmark::DoNotOptimize(std::strtod(text.c_str(), nullptr));
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

BENCHMARK(BM_SnprintfAnchor)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Print, CKuvSmallint)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Print, CKuvInteger)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Print, CKuvNumeric)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Print, CKuvDecimal)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Print, CKuvFloat)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Print, CKuvReal)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Print, CKuvDouble)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrtodAnchor)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Parse, CKuvSmallint)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Parse, CKuvInteger)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Parse, CKuvNumeric)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Parse, CKuvDecimal)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Parse, CKuvFloat)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Parse, CKuvReal)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Parse, CKuvDouble)->Unit(benchmark::kMillisecond);

}  // namespace

// The numbers and texts are made before the first benchmark so that no timing includes them.
int main(int argc, char** argv) {
    texts();
    quill::testing::AnchorNames anchors;
    for (const std::string type : {"CKuvSmallint", "CKuvInteger", "CKuvNumeric", "CKuvDecimal",
                                   "CKuvFloat", "CKuvReal", "CKuvDouble"}) {
        // The key must equal the name BENCHMARK_TEMPLATE registers, such as "BM_Print<CKuvReal>",
        // spelled without spaces.
        anchors["BM_Print<" + type + ">"] = "BM_SnprintfAnchor";
        anchors["BM_Parse<" + type + ">"] = "BM_StrtodAnchor";
    }
    return quill::testing::run_with_anchor_ratios(argc, argv, std::move(anchors));
}
