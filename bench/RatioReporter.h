#pragma once
// Keeps each run's time per iteration, so a benchmark program can print its ratios
// against the raw work at the end.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // By name without the run options: real and CPU seconds per iteration; with
    // --benchmark_repetitions the median of the repetitions (a busy machine's outliers
    // left out).
    std::map<std::string, std::pair<double, double>> seconds;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median")
                continue;
            std::string name = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
            const double unit = benchmark::GetTimeUnitMultiplier(r.time_unit);
            seconds[name] = {r.GetAdjustedRealTime() / unit, r.GetAdjustedCPUTime() / unit};
        }
        ConsoleReporter::ReportRuns(runs);
    }
};
