// RatioReporter: the console reporter of Google Benchmark that also keeps, per benchmark,
// the least real time per iteration over its repetitions, for the ratios a benchmark
// program prints after its run (the least time is the one least disturbed by other work on
// the machine).
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace kestrel::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.benchmark_name();
      const std::string base = name.substr(0, name.find('/'));
      const double time = run.GetAdjustedRealTime();
      if (!times.count(base) || time < times[base]) times[base] = time;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Per benchmark name (without its "/..." arguments), the least time per iteration in the
  // benchmark's time unit.
  std::map<std::string, double> times;
};

}  // namespace kestrel::bench
