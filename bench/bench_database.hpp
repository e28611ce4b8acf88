// A benchmark's own database on the bench server (bench_server.hpp), and wall-clock timing.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench_server.hpp"
#include "kestrel/tkestsrv.hpp"

namespace kestrel::bench {

// A server object on the bench server, in `database` (nil: none); throws
// std::runtime_error when it does not connect.
inline std::shared_ptr<TKestrelSrv> ConnectBench(const Value& database) {
  static const BenchServer settings = ReadBenchServer();
  auto srv = TKestrelSrv::New(settings.host, settings.user, settings.password, settings.port, Value(), database);
  if (!srv->hMysql.AsHandle().HoldsObject()) throw std::runtime_error("no connection to the bench server");
  return srv;
}

// Drops the database `name` when it exists.
inline void DropBenchDatabase(const std::string& name) {
  auto srv = ConnectBench(Value());
  srv->SqlQuery("DROP DATABASE IF EXISTS " + name);
  srv->End();
}

// The database `name` made anew and empty; the server object returned works in it.
inline std::shared_ptr<TKestrelSrv> FreshBenchDatabase(const std::string& name) {
  DropBenchDatabase(name);
  auto srv = ConnectBench(Value());
  srv->SqlQuery("CREATE DATABASE " + name);
  srv->SelectDB(name);
  return srv;
}

// The wall time `work` takes, in seconds.
inline double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The least wall time of each of two pieces of work, run `rounds` times each, alternating:
// the run least disturbed by other work on the machine.
struct BestTimes {
  double first = 0;
  double second = 0;
};
inline BestTimes BestOfAlternating(int rounds, const std::function<void()>& first,
                                   const std::function<void()>& second) {
  BestTimes best{1e9, 1e9};
  for (int round = 0; round < rounds; ++round) {
    best.first = std::min(best.first, Seconds(first));
    best.second = std::min(best.second, Seconds(second));
  }
  return best;
}

}  // namespace kestrel::bench
