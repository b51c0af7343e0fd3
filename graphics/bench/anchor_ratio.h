// The main of a graphics benchmark program that measures its anchors as benchmarks of their
// own: the console shows each measured benchmark's row with the counter "ratio", its Time
// divided by the Time of its anchor's row of the same run (the anchor is registered, and so
// run, first). With repetitions, each repetition is divided by the anchor's last one and the
// mean and median by the anchor's mean and median. A benchmark whose anchor was not run
// (filtered out) shows no ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace graphics_bench {

// Measured benchmark's name -> its anchor's name.
using AnchorNames = std::map<std::string, std::string>;

class AnchorRatioReporter : public benchmark::ConsoleReporter {
  public:
    explicit AnchorRatioReporter(AnchorNames anchors)
        : ConsoleReporter(OO_None), anchors_(std::move(anchors)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> shown = runs;
        for (Run& run : shown) {
            if (run.error_occurred || !is_time(run)) continue;
            const std::string& name = run.run_name.function_name;
            seconds_[{name, run.aggregate_name}] = seconds_of(run);
            const auto anchor = anchors_.find(name);
            if (anchor == anchors_.end()) continue;
            const auto anchor_seconds = seconds_.find({anchor->second, run.aggregate_name});
            if (anchor_seconds == seconds_.end() || anchor_seconds->second <= 0) continue;
            run.counters["ratio"] = seconds_of(run) / anchor_seconds->second;
        }
        ConsoleReporter::ReportRuns(shown);
    }

  private:
    // An iteration run, or the mean or median of repetitions.
    static bool is_time(const Run& run) {
        return run.run_type == Run::RT_Iteration || run.aggregate_name == "mean" ||
               run.aggregate_name == "median";
    }
    // The Time column of the run, in seconds.
    static double seconds_of(const Run& run) {
        return run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }

    AnchorNames anchors_;
    std::map<std::pair<std::string, std::string>, double> seconds_;  // (name, aggregate)
};

// Runs the registered benchmarks as BENCHMARK_MAIN does, through an AnchorRatioReporter.
inline int run_with_anchor_ratios(int argc, char** argv, AnchorNames anchors) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    AnchorRatioReporter reporter(std::move(anchors));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace graphics_bench
