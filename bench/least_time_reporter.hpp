// The console reporter of the benchmarks that print ratios: it also keeps the least real
// time per iteration of each benchmark over its repetitions (the time least disturbed by
// other work on the machine), by the benchmark's name up to its first "/".
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace kestrel::bench {

class LeastTimeReporter : public benchmark::ConsoleReporter {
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
  std::map<std::string, double> times;
};

}  // namespace kestrel::bench
