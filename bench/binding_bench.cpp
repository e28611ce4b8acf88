// Reading every row of a stored result: the binding's positioned reads (MYSQLDATASEEK +
// MYSQLFETCHROW for each row, as a query reads its rows) beside Connector/C's sequential
// walk that copies each value into a std::string. Both fold every value into a checksum;
// the program fails when the checksums differ. The two walks are timed against each other
// in rounds (bench/interleaved_rounds.hpp), the least time of each side counting;
// --rounds=N sets the count (default 21).
//
// The server comes from the env file named by KESTREL_TEST_SERVER_ENV (written by
// scripts/testserver.sh; scripts/bench.sh sets it). The table is filled once, in a
// database of this process's own that is dropped at the end.
#include <benchmark/benchmark.h>
#include <mysql.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "bench_report.hpp"
#include "bench_server.hpp"
#include "interleaved_rounds.hpp"
#include "kestrel/binding.hpp"

namespace {

constexpr int kRows = 200000;

using Server = kestrel::bench::BenchServer;
using kestrel::bench::ReadBenchServer;

const std::string kDatabase = "kestrel_binding_bench_" + std::to_string(getpid());
const std::string kSelect = "SELECT id, name, price, qty, born, note, flag, code FROM " + kDatabase + ".item ORDER BY id";

void Run(const kestrel::Handle& mysql, const std::string& statement) {
  if (kestrel::MYSQLQUERY(mysql, statement, static_cast<int>(statement.size())) != 0)
    throw std::runtime_error(statement.substr(0, 60) + ": " + kestrel::MYSQLERROR(mysql));
}

kestrel::Handle Connect(const Server& server) {
  kestrel::Handle mysql = kestrel::MYSQLCONNECT(server.host, server.user, server.password, server.port);
  if (kestrel::MYSQLGETERRNO(mysql) != 0) throw std::runtime_error("connect: " + kestrel::MYSQLERROR(mysql));
  return mysql;
}

// The connection of the binding with the filled table; made at the first use.
const kestrel::Handle& Fixture() {
  static const kestrel::Handle mysql = [] {
    kestrel::Handle connection = Connect(ReadBenchServer());
    Run(connection, "CREATE DATABASE " + kDatabase);
    kestrel::MYSQLSELECTDB(connection, kDatabase);
    Run(connection, "CREATE TABLE " + kDatabase +
                        ".item (id INT PRIMARY KEY, name VARCHAR(40), price DECIMAL(10,2), qty INT,"
                        " born DATE, note VARCHAR(80) NULL, flag TINYINT, code CHAR(8))");
    Run(connection, "INSERT INTO " + kDatabase +
                        ".item SELECT seq, CONCAT('customer ', seq), seq * 1.25, seq % 1000,"
                        " '2000-01-01' + INTERVAL (seq % 9000) DAY,"
                        " IF(seq % 7 = 0, NULL, REPEAT('n', seq % 60)), seq % 2, LPAD(seq, 8, '0')"
                        " FROM seq_1_to_" + std::to_string(kRows));
    return connection;
  }();
  return mysql;
}

// Folds one value (its length and bytes at both ends) into `checksum`.
std::uint64_t Fold(std::uint64_t checksum, std::string_view value) {
  std::uint64_t mixed = value.size();
  if (!value.empty()) mixed += static_cast<unsigned char>(value.front()) * 257u + static_cast<unsigned char>(value.back());
  return (checksum ^ mixed) * 1099511628211u;
}

// The checksum of the last walk of each side; 0 while that side has not run.
std::uint64_t sequentialChecksum = 0;
std::uint64_t bindingChecksum = 0;

void StoreResult(benchmark::State& state) {
  for (auto _ : state) {
    Run(Fixture(), kSelect);
    kestrel::Handle result = kestrel::MYSQLSTORERESULT(Fixture());
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(StoreResult)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same rows, stored and read by Connector/C on a connection of its own.
class ConnectorSide {
 public:
  ConnectorSide() {
    Fixture();
    const Server server = ReadBenchServer();
    mysql_ = mysql_init(nullptr);
    if (!mysql_real_connect(mysql_, server.host.c_str(), server.user.c_str(), server.password.c_str(), nullptr,
                            static_cast<unsigned>(server.port), nullptr, 0) ||
        mysql_real_query(mysql_, kSelect.data(), kSelect.size()) != 0) {
      const std::string error = mysql_error(mysql_);
      mysql_close(mysql_);
      throw std::runtime_error("connector side: " + error);
    }
    result_ = mysql_store_result(mysql_);
  }
  ~ConnectorSide() {
    mysql_free_result(result_);
    mysql_close(mysql_);
  }
  ConnectorSide(const ConnectorSide&) = delete;
  ConnectorSide& operator=(const ConnectorSide&) = delete;

  void Walk() {
    const unsigned columns = mysql_num_fields(result_);
    std::uint64_t checksum = 14695981039346656037u;
    mysql_data_seek(result_, 0);
    while (MYSQL_ROW row = mysql_fetch_row(result_)) {
      const unsigned long* lengths = mysql_fetch_lengths(result_);
      for (unsigned i = 0; i < columns; ++i) {
        const std::string value = row[i] ? std::string(row[i], lengths[i]) : std::string();
        checksum = Fold(checksum, value);
      }
    }
    sequentialChecksum = checksum;
  }

 private:
  MYSQL* mysql_ = nullptr;
  MYSQL_RES* result_ = nullptr;
};

// The binding's positioned reads of the same rows.
class BindingSide {
 public:
  BindingSide() {
    Run(Fixture(), kSelect);
    result_ = kestrel::MYSQLSTORERESULT(Fixture());
    rows_ = kestrel::MYSQLNUMROWS(result_);
  }

  void Walk() {
    std::uint64_t checksum = 14695981039346656037u;
    for (std::int64_t row = 0; row < rows_; ++row) {
      kestrel::MYSQLDATASEEK(result_, row);
      const kestrel::Array values = kestrel::MYSQLFETCHROW(result_);
      for (const kestrel::Value& value : values) checksum = Fold(checksum, value.AsText());
    }
    bindingChecksum = checksum;
  }

 private:
  kestrel::Value result_;
  std::int64_t rows_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  int status = 0;
  try {
    int rounds = 21;
    for (int i = 1; i < argc; ++i) {
      if (std::string(argv[i]).rfind("--rounds=", 0) == 0) rounds = std::max(1, std::atoi(argv[i] + 9));
    }
    kestrel::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    {
      ConnectorSide connector;
      BindingSide binding;
      const std::vector<double> walks = kestrel::bench::InterleavedLeastTimes(
          {{"connector walk", [&] { connector.Walk(); }}, {"binding positioned walk", [&] { binding.Walk(); }}},
          rounds);
      kestrel::bench::PrintTarget("binding_walk", walks[1] / walks[0], 1.5, bindingChecksum, sequentialChecksum);
    }
    if (sequentialChecksum != 0 && bindingChecksum != 0 && sequentialChecksum != bindingChecksum) {
      std::fprintf(stderr, "checksums differ: sequential %llx, binding %llx\n",
                   static_cast<unsigned long long>(sequentialChecksum),
                   static_cast<unsigned long long>(bindingChecksum));
      status = 1;
    }
    Run(Fixture(), "DROP DATABASE " + kDatabase);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "binding_bench: %s\n", error.what());
    status = 1;
  }
  benchmark::Shutdown();
  return status;
}
