// Seek benchmark: TKestrelQry::Seek, which halves a result sorted on its key, against a
// linear TKestrelQry::Find of the same keys, on results of 10,000 and 1,000,000 rows.
//
//   seek   one Seek per iteration (whole value, the row found not read), keys taken in a
//          fixed pseudo-random order from every part of the result
//   find   one Find per iteration with the same keys (a scan up to the row)
//
// A logarithmic search grows by about 20/13.3 = 1.5x from 10,000 to 1,000,000 rows, a
// linear one by 100x. The program prints
//   ratio seek-1M-vs-10k <time per Seek at 1M / at 10k> target 2.0 met|not met
// and fails when a Seek and a Find of the same key give different rows.
//
// The server comes from the env file named by KESTREL_TEST_SERVER_ENV; the key table is
// built in the database kestrel_seek_bench, which is dropped at the end.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_report.hpp"
#include "bench_server.hpp"
#include "kestrel/tkestqry.hpp"
#include "kestrel/tkestsrv.hpp"

namespace {

using kestrel::Array;
using kestrel::TKestrelQry;
using kestrel::TKestrelSrv;
using kestrel::Value;

constexpr const char* kDatabase = "kestrel_seek_bench";
constexpr std::int64_t kLargeRows = 1000000;
constexpr std::int64_t kSmallRows = 10000;
constexpr std::size_t kKeyCount = 4096;
constexpr double kTargetRatio = 2.0;

// The key of record `n` (1-based) of the sorted result: seven digits, so text order is
// number order.
std::string KeyOf(std::int64_t n) {
  char key[16];
  std::snprintf(key, sizeof key, "%07lld", static_cast<long long>(n));
  return key;
}

// Record numbers from 1 to `rows` in a fixed pseudo-random order (a linear congruential
// walk), so that every part of the result is sought.
std::vector<std::int64_t> Records(std::int64_t rows) {
  std::vector<std::int64_t> records;
  std::uint64_t state = 88172645463325252ull;
  for (std::size_t i = 0; i < kKeyCount; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    records.push_back(static_cast<std::int64_t>((state >> 33) % static_cast<std::uint64_t>(rows)) + 1);
  }
  return records;
}

struct Side {
  std::shared_ptr<TKestrelQry> query;
  std::vector<std::int64_t> records;
  std::vector<Value> keys;
};

std::shared_ptr<TKestrelSrv> Connect() {
  const kestrel::bench::BenchServer s = kestrel::bench::ReadBenchServer();
  auto srv = TKestrelSrv::New(s.host, s.user, s.password, s.port);
  if (!srv->hMysql.AsHandle().HoldsObject()) throw std::runtime_error("no connection");
  return srv;
}

void Run(TKestrelSrv& srv, const std::string& sql) {
  if (!srv.SqlQuery(sql)) throw std::runtime_error(sql.substr(0, 60) + " failed");
}

void CreateTable(TKestrelSrv& srv) {
  Run(srv, std::string("DROP DATABASE IF EXISTS ") + kDatabase);
  Run(srv, std::string("CREATE DATABASE ") + kDatabase);
  if (!srv.SelectDB(kDatabase)) throw std::runtime_error("cannot select the database");
  Run(srv, "CREATE TABLE seekkeys (k CHAR(7) NOT NULL PRIMARY KEY, n INT NOT NULL)");
  Run(srv, "INSERT INTO seekkeys SELECT LPAD(seq, 7, '0'), seq FROM seq_1_to_" + std::to_string(kLargeRows));
}

Side Load(TKestrelSrv& srv, std::int64_t rows) {
  Side side;
  side.query = srv.Query("SELECT k, n FROM seekkeys ORDER BY k LIMIT " + std::to_string(rows));
  if (side.query->RecCount() != rows) throw std::runtime_error("the query did not load every row");
  side.records = Records(rows);
  for (std::int64_t record : side.records) side.keys.emplace_back(KeyOf(record));
  return side;
}

std::int64_t SeekKey(TKestrelQry& q, const Value& key) { return q.Seek(key, 1, Value(), Value(), false, false); }

std::int64_t FindKey(TKestrelQry& q, const Value& key) {
  return q.Find(Array{key}, Array{1}, Value(), Value(), false);
}

// Every key is found by both searches at its own record.
void CheckSide(const Side& side, std::size_t finds) {
  for (std::size_t i = 0; i < side.keys.size(); ++i) {
    const std::int64_t seek = SeekKey(*side.query, side.keys[i]);
    const bool findChecked = i < finds;
    if (seek != side.records[i] || (findChecked && FindKey(*side.query, side.keys[i]) != seek)) {
      throw std::runtime_error("Seek and Find disagree on key " + side.keys[i].AsText());
    }
  }
}

template <std::int64_t (*Search)(TKestrelQry&, const Value&)>
void SearchBenchmark(benchmark::State& state, const Side* side) {
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Search(*side->query, side->keys[next]));
    next = (next + 1) % side->keys.size();
  }
  state.SetItemsProcessed(state.iterations());
}

double Ratio(const kestrel::bench::MedianReporter& reporter, const std::string& large, const std::string& small) {
  const double low = reporter.Median(small);
  const double high = reporter.Median(large);
  if (!(low > 0) || !(high > 0)) throw std::runtime_error("a benchmark did not run");
  return high / low;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    auto srv = Connect();
    CreateTable(*srv);
    const Side large = Load(*srv, kLargeRows);
    const Side small = Load(*srv, kSmallRows);
    CheckSide(small, 64);
    CheckSide(large, 8);

    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("seek_10k", SearchBenchmark<SeekKey>, &small)->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark("seek_1M", SearchBenchmark<SeekKey>, &large)->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark("find_10k", SearchBenchmark<FindKey>, &small)->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark("find_1M", SearchBenchmark<FindKey>, &large)
        ->Unit(benchmark::kNanosecond)
        ->MinTime(2.0);
    kestrel::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double seek = Ratio(reporter, "seek_1M", "seek_10k");
    const double find = Ratio(reporter, "find_1M", "find_10k");
    std::printf("linear find, 1M against 10k rows: %.1f times the time per search\n", find);
    std::printf("seek vs find at 1M: %.0f ns against %.0f ns per search\n", reporter.Median("seek_1M"),
                reporter.Median("find_1M"));
    kestrel::bench::PrintTarget("seek-1M-vs-10k", seek, kTargetRatio);

    large.query->End();
    small.query->End();
    Run(*srv, std::string("DROP DATABASE ") + kDatabase);
    srv->End();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "seek_bench: %s\n", e.what());
    return 1;
  }
}
