// Timing sides against each other on a shared machine: each side runs once per round, the
// sides in turn, for a number of rounds, and each side's least wall time counts. Work that
// other programs do on the machine comes and goes within seconds; interleaving gives both
// sides the same share of it, and the least time of each is the run it disturbed least, so
// a ratio of least times moves far less from one run to the next than one of single runs.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace kestrel::bench {

// One side: its name (for the table) and the work of one run.
struct Side {
  std::string name;
  std::function<void()> run;
};

// Runs every side once per round, in the order given, for `rounds` rounds, after one
// round that warms the caches and is not counted. Returns each side's least wall time in
// milliseconds, in the order of `sides`, and prints one line per side.
inline std::vector<double> InterleavedLeastTimes(const std::vector<Side>& sides, int rounds) {
  std::vector<double> least(sides.size(), std::numeric_limits<double>::infinity());
  for (int round = -1; round < rounds; ++round) {
    for (std::size_t i = 0; i < sides.size(); ++i) {
      const auto start = std::chrono::steady_clock::now();
      sides[i].run();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      if (round >= 0) least[i] = std::min(least[i], ms);
    }
  }
  for (std::size_t i = 0; i < sides.size(); ++i) {
    std::printf("%-24s least of %2d rounds %9.2f ms\n", sides[i].name.c_str(), rounds, least[i]);
  }
  return least;
}

}  // namespace kestrel::bench
