// What every benchmark program prints: Google Benchmark's table (coloured only on a
// terminal), then one line per target:
//
//   ratio <name> <value> target <target> met|not met  checksums <ours> <reference>
//
// Ratios compare medians: the median real time per iteration of each benchmark over its
// repetitions (--benchmark_repetitions; one run is its own median), since the machine is
// shared and single runs are disturbed by other work.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace kestrel::bench {

// Google Benchmark's console table that also keeps the real time per iteration of every
// run (or, with --benchmark_report_aggregates_only, the medians it computed).
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  MedianReporter()
      : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string name = run.run_name.function_name;
      if (run.run_type == Run::RT_Iteration) times_[name].push_back(run.GetAdjustedRealTime());
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") medians_[name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The median time of benchmark `name` (its function name); 0 when it did not run.
  double Median(const std::string& name) const {
    if (auto median = medians_.find(name); median != medians_.end()) return median->second;
    auto it = times_.find(name);
    if (it == times_.end() || it->second.empty()) return 0;
    std::vector<double> times = it->second;
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    return n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
  }

 private:
  std::map<std::string, std::vector<double>> times_;  // per benchmark, each repetition's time
  std::map<std::string, double> medians_;              // Google Benchmark's own medians
};

// Prints the line of one target: `value` against the upper bound `target`, then `beside`
// (what was compared, when the line should say it). Nothing when `value` is not positive.
inline void PrintTarget(const std::string& name, double value, double target, const std::string& beside = "") {
  if (!(value > 0)) return;
  std::printf("ratio %s %.2f target %.1f %s%s%s\n", name.c_str(), value, target, value <= target ? "met" : "not met",
              beside.empty() ? "" : "  ", beside.c_str());
}

// The line of one target with the two checksums of the compared sides (in hexadecimal).
inline void PrintTarget(const std::string& name, double value, double target, std::uint64_t ours,
                        std::uint64_t reference) {
  char checksums[64];
  std::snprintf(checksums, sizeof checksums, "checksums %016llx %016llx", static_cast<unsigned long long>(ours),
                static_cast<unsigned long long>(reference));
  PrintTarget(name, value, target, std::string(checksums));
}

}  // namespace kestrel::bench
