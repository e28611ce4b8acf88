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

// The table `bench` of the spreadsheet and word-processor export benchmarks, made anew in
// the fresh database `name` with `rows` rows of eight columns: id INT, qty INT, price
// DECIMAL(10,2), born DATE, name VARCHAR(40), code VARCHAR(10), amount DOUBLE, flag
// TINYINT(1), all NOT NULL.
inline void CreateExportBenchTable(const std::string& name, int rows) {
  auto srv = FreshBenchDatabase(name);
  srv->SqlQuery(
      "CREATE TABLE bench (id INT PRIMARY KEY, qty INT NOT NULL, price DECIMAL(10,2) NOT NULL, born DATE NOT NULL,"
      " name VARCHAR(40) NOT NULL, code VARCHAR(10) NOT NULL, amount DOUBLE NOT NULL, flag TINYINT(1) NOT NULL)");
  srv->SqlQuery(
      "INSERT INTO bench SELECT seq, seq MOD 1000, (seq MOD 100000) / 100,"
      " '1950-01-01' + INTERVAL (seq MOD 20000) DAY, CONCAT('name-', seq), CONCAT('C', seq MOD 977),"
      " seq / 7, seq MOD 2 FROM seq_1_to_" + std::to_string(rows));
  srv->End();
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
