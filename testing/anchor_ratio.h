// The main of a benchmark program that measures its anchors as benchmarks of their own: the
// console shows each measured benchmark's row with the counter "ratio", its Time divided by the
// Time of its anchor's row of the same run. The anchor's row is the one of the anchor's function
// with the same arguments and threads (Fill/24 -> Memset/24, OwnHeap/threads:4 ->
// Malloc/threads:4); an anchor is registered, and so run, before the benchmarks it anchors. With
// repetitions, each repetition is divided by the anchor's last one and the mean and median by
// the anchor's mean and median. A benchmark whose anchor was not run (filtered out) shows no
// ratio.
//
// An anchor may also be a sum of rows, each times a weight (AnchorSums): a goal such as "at most
// the in-process time plus 7 round trips" is then met at a ratio of at most 1.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace quill::testing {

// Measured benchmark's function name -> its anchor's function name (BENCHMARK_TEMPLATE's
// functions are named with their arguments: "Print<CKuvInteger>").
using AnchorNames = std::map<std::string, std::string>;

// One row of an anchor that is a sum: its function name and how many times its Time counts.
struct AnchorTerm {
    std::string function;
    double weight;
};
// Measured benchmark's function name -> the terms of its anchor, every one run before it.
using AnchorSums = std::map<std::string, std::vector<AnchorTerm>>;

class AnchorRatioReporter : public benchmark::ConsoleReporter {
  public:
    explicit AnchorRatioReporter(AnchorNames anchors, AnchorSums sums = {})
        : ConsoleReporter(OO_None), anchors_(std::move(sums)) {
        for (auto& [measured, anchor] : anchors) anchors_[measured] = {{std::move(anchor), 1.0}};
    }

    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> shown = runs;
        for (Run& run : shown) {
            if (run.error_occurred || !is_time(run)) continue;
            seconds_[row_of(run, run.run_name.function_name)] = seconds_of(run);
            const auto anchor = anchors_.find(run.run_name.function_name);
            if (anchor == anchors_.end()) continue;
            const double anchor_seconds = sum_of(run, anchor->second);
            if (anchor_seconds <= 0) continue;
            run.counters["ratio"] = seconds_of(run) / anchor_seconds;
        }
        ConsoleReporter::ReportRuns(shown);
    }

  private:
    // (function name, arguments, threads, aggregate): the row of `function` that `run` is
    // compared with.
    using Row = std::tuple<std::string, std::string, std::string, std::string>;

    static Row row_of(const Run& run, const std::string& function) {
        return {function, run.run_name.args, run.run_name.threads, run.aggregate_name};
    }
    // An iteration run, or the mean or median of repetitions.
    static bool is_time(const Run& run) {
        return run.run_type == Run::RT_Iteration || run.aggregate_name == "mean" ||
               run.aggregate_name == "median";
    }
    // The Time column of the run, in seconds.
    static double seconds_of(const Run& run) {
        return run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }

    // The anchor's seconds for `run`; 0 when a term's row was not run.
    double sum_of(const Run& run, const std::vector<AnchorTerm>& terms) const {
        double sum = 0;
        for (const AnchorTerm& term : terms) {
            const auto seconds = seconds_.find(row_of(run, term.function));
            if (seconds == seconds_.end()) return 0;
            sum += term.weight * seconds->second;
        }
        return sum;
    }

    AnchorSums anchors_;
    std::map<Row, double> seconds_;
};

// Runs the registered benchmarks as BENCHMARK_MAIN does, through an AnchorRatioReporter.
inline int run_with_anchor_ratios(int argc, char** argv, AnchorNames anchors,
                                  AnchorSums sums = {}) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    AnchorRatioReporter reporter(std::move(anchors), std::move(sums));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace quill::testing
