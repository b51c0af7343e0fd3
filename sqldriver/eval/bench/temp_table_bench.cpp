// Sorting, DISTINCT, the set operations and grouped aggregates of result tables, each beside an
// anchor of its own in the same run: std::sort of the same keys held as plain values, and
// hash-based references (std::unordered_set, std::unordered_multiset, std::unordered_map) over
// the same keys. The rows report ratio = their time / the anchor's time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "sqldriver/eval/sort_keys.h"
#include "sqldriver/eval/temp_table.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/integer.h"
#include "sqldriver/types/row.h"
#include "testing/anchor_ratio.h"

namespace {

// The generator is seeded with a fixed number, so every run and both sides of a ratio work on the
// same keys, all in 0 to distinct - 1. distinct must be above zero because it is the divisor.
std::vector<int> RandomKeys(int n, int distinct, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<int> keys(static_cast<std::size_t>(n));
    for (int& key : keys) key = static_cast<int>(random() % static_cast<unsigned>(distinct));
    return keys;
}

// Makes 16 letters from the low bits of a non-negative key; the shift restarts after eight
// letters, so the second half repeats the first. Key 27 gives remainders 1, 13, 6, 3, 1, 0, 0, 0,
// hence "bngdbaaa" twice. Keys that differ by 3328 (26 * 128) give the same text, so there are at
// most 3328 different texts however many rows are loaded.
std::u16string Text(int key) {
    std::u16string text;
    for (int i = 0; i < 16; ++i) text.push_back(static_cast<char16_t>(u'a' + (key >> (i % 8)) % 26));
    return text;
}

// A loaded one-column table of the keys, as INTEGER or as VARCHAR(16) texts.
std::unique_ptr<CKuvTempTable> Table(const std::vector<int>& keys, bool text) {
    // One value object serves as the column's type and as the row's only cell. It is declared
    // first, so it outlives the column list and the row that are given its pointer.
    std::unique_ptr<CKuvValue> type;
    if (text) {
        auto varchar = std::make_unique<CKuvCharString>(16);
        varchar->SetVarying();
        varchar->SetCollation(static_cast<const KuvCollation*>(nullptr));
        type = std::move(varchar);
    } else {
        type = std::make_unique<CKuvInteger>();
    }
    CKuvColumnList columns(1);
    columns.GetColumn(0).Init(CKuvIdentifier("k"), type.get());
    auto table = std::make_unique<CKuvTempTable>();
    table->DefineColumns(CKuvUcStr("tbl"), columns);
    table->BeginLoad();
    CKuvRow row(1);
    row.SetValue(0, type.get());
    // The row is set up once; each pass rewrites the value behind it and inserts the same row
    // again.
    for (int key : keys) {
        if (text) {
            type->SetUcText(Text(key).c_str());
        } else {
            type->SetLong(key);
        }
        table->InsertRow(row);
    }
    table->EndLoad();
    return table;
}

// Built on first use and kept for the whole run, since the sorts take its address and should not
// pay for making it in each pass.
const CKuvKeySpecArray& FirstColumnKey() {
    static const CKuvKeySpecArray keys = [] {
        CKuvKeySpecArray k(1);
        k.Set(0, 0, 1);
        return k;
    }();
    return keys;
}

// Shapes of the sort benchmarks: 0 random integers, 1 ascending integers, 2 random texts.
struct SortCase {
    std::vector<int> keys;
    std::unique_ptr<CKuvTempTable> table;
};

// Builds the keys and table of a size and shape on the first request and returns the same entry
// afterwards, so anchor and engine sort identical data. The reference stays valid while other
// cases are added, because std::map does not move its elements.
SortCase& Sorted(int n, int shape) {
    static std::map<std::pair<int, int>, SortCase> cases;
    SortCase& c = cases[{n, shape}];
    if (!c.table) {
        c.keys = RandomKeys(n, 1 << 30, 5);
        // Has to come before the table is loaded, so that the table's rows are ascending too.
        if (shape == 1) std::sort(c.keys.begin(), c.keys.end());
        c.table = Table(c.keys, shape == 2);
    }
    return c;
}

void BM_SortAnchor(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int shape = static_cast<int>(state.range(1));
    const SortCase& c = Sorted(n, shape);
    // The anchor sorts the integer shapes as doubles; the texts are built only for shape 2.
    std::vector<double> numbers(c.keys.begin(), c.keys.end());
    std::vector<std::u16string> texts;
    if (shape == 2) {
        for (int key : c.keys) texts.push_back(Text(key));
    }
    for (auto _ : state) {
        // std::sort works in place, so each pass needs a fresh unsorted copy, made while the clock
        // is stopped. Without it, every pass after the first would sort sorted data.
        state.PauseTiming();
        std::vector<double> a = numbers;
        std::vector<std::u16string> b = texts;
        state.ResumeTiming();
        if (shape == 2) {
            std::sort(b.begin(), b.end());
        } else {
            std::sort(a.begin(), a.end());
        }
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(b.data());
    }
}

void BM_Sort(benchmark::State& state) {
    SortCase& c = Sorted(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        CKuvTempTable copy(*c.table);
        state.ResumeTiming();
        copy.PrepareSort(&FirstColumnKey(), CKuvTempTable::kFlagOrderBy);
        // Both bounds are row positions and the last is inclusive, hence the count less one. The
        // copy is destroyed at the end of the pass with the clock running, as are the anchor's
        // vectors.
        copy.Sort(0, copy.GetRowCount() - 1);
    }
}

// Gives both sort benchmarks the same six pairs of size and shape, so each engine row has an
// anchor row with equal arguments.
void SortArguments(benchmark::internal::Benchmark* b) {
    for (int n : {100000, 1000000}) {
        for (int shape : {0, 1, 2}) b->Args({n, shape});
    }
}

// DISTINCT of 10^6 rows, 10% of them distinct.
const std::vector<int>& DistinctKeys() {
    static const std::vector<int> keys = RandomKeys(1000000, 100000, 9);
    return keys;
}

void BM_DistinctAnchor(benchmark::State& state) {
    for (auto _ : state) {
        std::unordered_set<double> set(DistinctKeys().begin(), DistinctKeys().end());
        benchmark::DoNotOptimize(set.size());
    }
}

void BM_Distinct(benchmark::State& state) {
    // Static because the library may call the function several times while it settles the
    // iteration count; the table is loaded once and outside the timed loop.
    static const auto table = Table(DistinctKeys(), false);
    for (auto _ : state) {
        state.PauseTiming();
        CKuvTempTable copy(*table);
        state.ResumeTiming();
        // The result is a new table that the caller must delete, hence the smart pointer.
        std::unique_ptr<CKuvTempTable> distinct(copy.DistinctCopy());
        benchmark::DoNotOptimize(distinct->GetRowCount());
    }
}

// UNION (0), EXCEPT ALL (1) and INTERSECT ALL (2) of two 10^5-row tables.
const std::vector<int>& LeftKeys() {
    // Left and right keys come from the same range but different seeds. A value occurs about twice
    // on each side on average, so the ALL operations meet both duplicates and partial matches.
    static const std::vector<int> keys = RandomKeys(100000, 50000, 1);
    return keys;
}
const std::vector<int>& RightKeys() {
    static const std::vector<int> keys = RandomKeys(100000, 50000, 2);
    return keys;
}

void BM_SetOperationAnchor(benchmark::State& state) {
    const int op = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::unordered_multiset<double> right(RightKeys().begin(), RightKeys().end());
        std::vector<double> result;
        if (op == 0) {
            std::unordered_set<double> all(LeftKeys().begin(), LeftKeys().end());
            all.insert(RightKeys().begin(), RightKeys().end());
            result.assign(all.begin(), all.end());
        } else {
            for (int key : LeftKeys()) {
                const auto found = right.find(key);
                const bool matched = found != right.end();
                // Erasing by iterator removes one occurrence; erasing by key would remove all
                // equal ones and break the ALL counting.
                if (matched) right.erase(found);
                // EXCEPT ALL (1) keeps the unmatched left keys and INTERSECT ALL (2) the matched
                // ones. With a key three times on the left and twice on the right, the first two
                // find a partner and the third does not: 1 yields one row, 2 yields two.
                if (matched == (op == 2)) result.push_back(key);
            }
        }
        benchmark::DoNotOptimize(result.size());
    }
}

void BM_SetOperation(benchmark::State& state) {
    static const auto left = Table(LeftKeys(), false);
    static const auto right = Table(RightKeys(), false);
    const int op = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        CKuvTempTable a(*left), b(*right);
        state.ResumeTiming();
        std::unique_ptr<CKuvTempTable> result(op == 0   ? a.Union(b)
                                              : op == 1 ? a.ExceptAll(b)
                                                        : a.IntersectAll(b));
        benchmark::DoNotOptimize(result->GetRowCount());
    }
}

// SUM and COUNT of a value per group of 10^5 rows in 1,000 groups.
const std::vector<int>& GroupKeys() {
    static const std::vector<int> keys = RandomKeys(100000, 1000, 3);
    return keys;
}

void BM_GroupSumCountAnchor(benchmark::State& state) {
    for (auto _ : state) {
        std::unordered_map<double, std::pair<double, int>> groups;
        for (int key : GroupKeys()) {
            // A new key starts with a zero sum and count, as operator[] value-initializes the
            // pair. The key is also the value summed, as in the engine's one-column table.
            auto& group = groups[key];
            group.first += key;
            ++group.second;
        }
        benchmark::DoNotOptimize(groups.size());
    }
}

void BM_GroupSumCount(benchmark::State& state) {
    static const auto table = Table(GroupKeys(), false);
    for (auto _ : state) {
        state.PauseTiming();
        CKuvTempTable copy(*table);
        state.ResumeTiming();
        // Groups are found as runs of neighbouring rows, so the table must be sorted by the key
        // before the walk below.
        copy.PrepareSort(&FirstColumnKey(), CKuvTempTable::kFlagOrdered);
        copy.RunSort(4, 0, copy.GetRowCount() - 1);
        CKuvDouble sum;
        double total = 0;
        for (int first = 0; first < copy.GetRowCount();) {
            // last goes in as the table's final row and comes back as the end of the group that
            // starts at first. For sorted keys 0, 0, 1 the ranges are rows 0 to 1 and then 2 to 2,
            // after which first is 3 and the loop ends.
            int last = copy.GetRowCount() - 1;
            copy.NextGroup(&first, &last);
            int null_met = 0, count = 0;
            copy.Sum(0, &sum, first, last, 0, &null_met);
            copy.Count(0, &count, first, last, 0, &null_met);
            total += count;
            first = last + 1;
        }
        benchmark::DoNotOptimize(total);
    }
}

BENCHMARK(BM_SortAnchor)->Apply(SortArguments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort)->Apply(SortArguments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DistinctAnchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Distinct)->Unit(benchmark::kMillisecond);
// The range 0 to 2 supplies the operation codes that both functions read from their argument.
BENCHMARK(BM_SetOperationAnchor)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetOperation)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupSumCountAnchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupSumCount)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Pairs each benchmark with its anchor by name. BENCHMARK registers a function under its own
    // name, so renaming one means changing the string here as well.
    return quill::testing::run_with_anchor_ratios(
        argc, argv,
        {{"BM_Sort", "BM_SortAnchor"},
         {"BM_Distinct", "BM_DistinctAnchor"},
         {"BM_SetOperation", "BM_SetOperationAnchor"},
         {"BM_GroupSumCount", "BM_GroupSumCountAnchor"}});
}
