// LIKE matching and collated comparison of 10^5 pairs of 32-character texts, beside the anchor,
// a benchmark of its own in the same run: std::u16string comparison of the same pairs. The
// comparisons and LIKE report ratio = their time / the anchor's time (testing/anchor_ratio.h).
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "sqldriver/runtime/collation.h"
#include "sqldriver/runtime/heap.h"
#include "sqldriver/types/char_string.h"
#include "testing/anchor_ratio.h"

namespace {

constexpr int kPairs = 100000;
constexpr int kLength = 32;

// Texts over a small alphabet, so that pairs share prefixes and patterns find candidates.
const std::vector<std::u16string>& texts() {
    static const std::vector<std::u16string> all = [] {
        std::mt19937 random(7);
        std::uniform_int_distribution<int> letter(0, 3);
        std::vector<std::u16string> v(2 * kPairs);
        for (std::u16string& text : v) {
            for (int i = 0; i < kLength; ++i)
                text.push_back(static_cast<char16_t>(u'a' + letter(random)));
        }
        return v;
    }();
    return all;
}

// The texts as CHARACTER VARYING(32) values.
const std::vector<CKuvCharString>& values() {
    static const std::vector<CKuvCharString> all = [] {
        std::vector<CKuvCharString> v;
        v.reserve(texts().size());
        for (const std::u16string& text : texts()) {
            CKuvCharString value(kLength);
            value.SetVarying();
            value.SetUcText(text.c_str());
            v.push_back(value);
        }
        return v;
    }();
    return all;
}

// A collation that weighs lower case as upper case, as a case-blind definition file would.
const KuvCollation* case_blind() {
    static KuvCollation* collation = [] {
        auto* c = static_cast<KuvCollation*>(KuvMemAlloc(sizeof(KuvCollation)));
        std::uint16_t row[256];
        for (int i = 0; i < 256; ++i)
            row[i] = static_cast<std::uint16_t>(i >= 'a' && i <= 'z' ? i - 32 : i);
        KuvCollationSetRow(c, 0, row);
        return c;
    }();
    return collation;
}

void BM_U16StringCompareAnchor(benchmark::State& state) {
    const auto& t = texts();
    for (auto _ : state) {
        for (int i = 0; i < kPairs; ++i) benchmark::DoNotOptimize(t[2 * i].compare(t[2 * i + 1]));
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
}

// Compares the pairs of `v` as the evaluation does, padded under their collation.
void compare_pairs(benchmark::State& state, const std::vector<CKuvCharString>& v) {
    int sign = 0;
    for (auto _ : state) {
        for (int i = 0; i < kPairs; ++i) {
            v[2 * i].Compare(v[2 * i + 1], &sign);
            benchmark::DoNotOptimize(sign);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
}

void BM_CompareCodeOrder(benchmark::State& state) {
    compare_pairs(state, values());
}

void BM_CompareCollated(benchmark::State& state) {
    std::vector<CKuvCharString> v = values();
    for (CKuvCharString& value : v) value.SetCollation(case_blind());
    compare_pairs(state, v);
}

// Matches every text against one pattern: a literal start, runs of "%" with literal segments,
// and "_".
void BM_Like(benchmark::State& state) {
    const auto& v = values();
    CKuvCharString pattern(kLength);
    pattern.SetVarying();
    pattern.SetUcText(u"a%bc%d_a%");
    CKuvCharString escape(1);
    escape.SetUcText(u"");
    std::int64_t matched = 0;
    for (auto _ : state) {
        for (int i = 0; i < 2 * kPairs; ++i) matched += v[i].Like(pattern, escape);
    }
    state.counters["matched"] =
        static_cast<double>(matched) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * 2 * kPairs);
}

BENCHMARK(BM_U16StringCompareAnchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareCodeOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareCollated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Like)->Unit(benchmark::kMillisecond);

}  // namespace

// The texts and values are made before the first benchmark so that no timing includes them.
int main(int argc, char** argv) {
    values();
    return quill::testing::run_with_anchor_ratios(
        argc, argv,
        {{"BM_CompareCodeOrder", "BM_U16StringCompareAnchor"},
         {"BM_CompareCollated", "BM_U16StringCompareAnchor"},
         {"BM_Like", "BM_U16StringCompareAnchor"}});
}
