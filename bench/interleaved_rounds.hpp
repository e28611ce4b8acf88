// Timing sides against each other on a shared machine: each side runs once per round, the
// sides in turn, for a number of rounds, and each side's least time counts. The time of a
// run is the CPU time of the thread that runs it (CLOCK_THREAD_CPUTIME_ID), so the time the
// thread waits while other programs run is not counted; what other work still changes
// (caches, shared cores) comes and goes within seconds, interleaving gives every side the
// same share of it, and the least time of each is the run it disturbed least. A ratio of
// least times so moves far less from one run to the next than one of single wall times.
// For work that only computes (no waiting on a server or a disk).
#pragma once

#include <time.h>

#include <algorithm>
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

// The CPU time the calling thread has used, in milliseconds.
inline double ThreadCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Runs every side once per round, in the order given, for `rounds` rounds, after one
// round that warms the caches and is not counted. Returns each side's least CPU time in
// milliseconds, in the order of `sides`, and prints one line per side.
inline std::vector<double> InterleavedLeastTimes(const std::vector<Side>& sides, int rounds) {
  std::vector<double> least(sides.size(), std::numeric_limits<double>::infinity());
  for (int round = -1; round < rounds; ++round) {
    for (std::size_t i = 0; i < sides.size(); ++i) {
      const double start = ThreadCpuMilliseconds();
      sides[i].run();
      const double ms = ThreadCpuMilliseconds() - start;
      if (round >= 0) least[i] = std::min(least[i], ms);
    }
  }
  for (std::size_t i = 0; i < sides.size(); ++i) {
    std::printf("%-24s least CPU time of %2d rounds %9.2f ms\n", sides[i].name.c_str(), rounds, least[i]);
  }
  return least;
}

}  // namespace kestrel::bench
