// The long run: cycles of open a query, walk it, edit and save a row, end the query, on one
// server object, with the process's resident memory measured (/proc/self/statm) after a
// warm-up and at the end. Fails when the resident memory grew by more than the allowed
// amount after the warm-up, when a cycle failed, or when the table does not hold what the
// saves wrote.
//
//   kestrel_long_run [cycles]      (default 100000)
//
// Runs against the test server (test_server.hpp), in a database of its own.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "kestrel/kestrel.hpp"
#include "test_server.hpp"

namespace {

using namespace kestrel;
using kestrel::testing::Account;
using kestrel::testing::RunSql;

constexpr int kRows = 20;
constexpr long kAllowedGrowthKiB = 1024;  // after the warm-up

long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// One cycle: open, walk every row, edit row `cycle % kRows + 1`, save, end. False when
// something failed.
bool Cycle(const std::shared_ptr<TKestrelSrv>& server, std::int64_t cycle) {
  const auto q = server->Query("SELECT id, label, amount FROM item ORDER BY id");
  std::int64_t sum = 0;
  while (!q->Eof()) {
    sum += q->FieldGet("id").AsNumber().AsInt();
    if (q->FieldGet("label").AsText().empty()) return false;
    q->Skip();
  }
  q->GoTo(cycle % kRows + 1);
  q->FieldPut("label", "cycle " + std::to_string(cycle));
  q->FieldPut("amount", Value(cycle));
  const bool saved = q->Save() == Value(true);
  q->End();
  return saved && sum == kRows * (kRows + 1) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::int64_t cycles = argc > 1 ? std::atoll(argv[1]) : 100000;
  const std::int64_t warmUp = std::max<std::int64_t>(cycles / 10, 100);
  const auto& info = kestrel::testing::TestServer();
  const std::string database = "longrun_" + std::to_string(getpid());
  RunSql(info, Account::Test, "",
         "CREATE DATABASE " + database + "; USE " + database +
             "; CREATE TABLE item (id INT PRIMARY KEY, label VARCHAR(40), amount BIGINT) ENGINE=InnoDB;"
             "INSERT INTO item SELECT seq, CONCAT('row ', seq), 0 FROM seq_1_to_" + std::to_string(kRows));
  int status = 0;
  try {
    const auto server = TKestrelSrv::New(info.host, info.user, info.password, info.port, 0, database);
    const auto start = std::chrono::steady_clock::now();
    long afterWarmUp = 0;
    for (std::int64_t cycle = 0; cycle < cycles; ++cycle) {
      if (!Cycle(server, cycle)) {
        std::cerr << "cycle " << cycle << " failed\n";
        status = 1;
        break;
      }
      if (cycle + 1 == warmUp) afterWarmUp = ResidentKiB();
      if ((cycle + 1) % (cycles / 10 > 0 ? cycles / 10 : 1) == 0)
        std::cout << "cycle " << cycle + 1 << ": resident " << ResidentKiB() << " KiB\n";
    }
    const long atEnd = ResidentKiB();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    server->End();
    std::cout << "long run: " << cycles << " cycles in " << seconds << " s; resident after warm-up (" << warmUp
              << " cycles) " << afterWarmUp << " KiB, at the end " << atEnd << " KiB, growth " << atEnd - afterWarmUp
              << " KiB (allowed " << kAllowedGrowthKiB << ")\n";
    if (status == 0 && atEnd - afterWarmUp > kAllowedGrowthKiB) status = 1;
    const std::string last = RunSql(info, Account::Test, database,
                                    "SELECT label FROM item WHERE id = " + std::to_string((cycles - 1) % kRows + 1));
    if (status == 0 && last != "cycle " + std::to_string(cycles - 1)) {
      std::cerr << "the last save is missing: " << last << '\n';
      status = 1;
    }
  } catch (const Error& error) {
    std::cerr << "failed: " << error.what() << '\n';
    status = 1;
  }
  RunSql(info, Account::Test, "", "DROP DATABASE " + database);
  return status;
}
