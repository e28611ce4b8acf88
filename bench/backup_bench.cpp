// Backup benchmark: a 1,000,000-row table of about 100 MB dumped by TKestrelSrv::Backup and
// by `mariadb-dump` (its default options), then the Backup dump restored by
// TKestrelSrv::Restore and by the `mariadb` client, side by side in one run.
//
//   load      the table is built once, timed apart from everything else
//   backup    Backup(structure on) against `mariadb-dump db bench > file`
//   restore   Restore against `mariadb db < file`, both from the same dump, each into a
//             fresh database: Restore reads the Backup dump without its CREATE DATABASE
//             line; the client reads the same statements, each on its line with ";" (the
//             dump's markers and comments, which are no SQL for the client, left out)
//
// The command-line programs run as child processes; their password reaches them in
// MYSQL_PWD, never on the command line. Each restored table must give the source table's
// CHECKSUM TABLE, or the program fails. Peak memory is measured for each backup side in a
// process of its own (this program run with --memory=backup, and mariadb-dump itself).
//
// Output ends with the two ratio lines
//   ratio backup-vs-mariadb-dump <value> target 0.8 met|not met
//   ratio restore-vs-mariadb-client <value> target 1.0 met|not met
//
// The server comes from the env file named by KESTREL_TEST_SERVER_ENV; the databases
// kestrel_backup_bench and kestrel_backup_bench_copy are dropped at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <mysql.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_report.hpp"
#include "bench_server.hpp"
#include "kestrel/kestrel.hpp"

namespace {

constexpr const char* kDatabase = "kestrel_backup_bench";
constexpr const char* kCopy = "kestrel_backup_bench_copy";
constexpr int kRows = 1000000;

const kestrel::bench::BenchServer& Settings() {
  static const kestrel::bench::BenchServer settings = kestrel::bench::ReadBenchServer();
  return settings;
}

std::filesystem::path WorkDir() {
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-backup-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return std::filesystem::path(pattern);
  }();
  return dir;
}

std::string FileIn(const char* name) { return (WorkDir() / name).string(); }

// ---- Direct statements, for building and checking --------------------------------------

void Run(MYSQL* mysql, const std::string& sql) {
  if (mysql_real_query(mysql, sql.data(), sql.size()) != 0)
    throw std::runtime_error(sql.substr(0, 60) + ": " + mysql_error(mysql));
}

std::unique_ptr<MYSQL, void (*)(MYSQL*)> ConnectDirect() {
  const auto& s = Settings();
  MYSQL* mysql = mysql_init(nullptr);
  if (!mysql_real_connect(mysql, s.host.c_str(), s.user.c_str(), s.password.c_str(), nullptr,
                          static_cast<unsigned>(s.port), nullptr, 0))
    throw std::runtime_error(std::string("connect: ") + mysql_error(mysql));
  mysql_set_character_set(mysql, "utf8mb4");
  return {mysql, mysql_close};
}

std::string FirstValue(const std::string& sql, int column = 0) {
  auto mysql = ConnectDirect();
  Run(mysql.get(), sql);
  MYSQL_RES* result = mysql_store_result(mysql.get());
  MYSQL_ROW row = result ? mysql_fetch_row(result) : nullptr;
  const std::string value = row && row[column] ? row[column] : "";
  if (result) mysql_free_result(result);
  return value;
}

std::string ChecksumOf(const std::string& db) { return FirstValue("CHECKSUM TABLE `" + db + "`.bench", 1); }

void ResetCopy() {
  auto mysql = ConnectDirect();
  Run(mysql.get(), std::string("DROP DATABASE IF EXISTS ") + kCopy);
  Run(mysql.get(), std::string("CREATE DATABASE ") + kCopy);
}

void DropDatabases() {
  auto mysql = ConnectDirect();
  Run(mysql.get(), std::string("DROP DATABASE IF EXISTS ") + kDatabase);
  Run(mysql.get(), std::string("DROP DATABASE IF EXISTS ") + kCopy);
}

// Builds the table: about 100 bytes of dump text per row, texts with quotes and a few
// backslashes, NULLs, dates, decimals and doubles.
double CreateTable() {
  const auto start = std::chrono::steady_clock::now();
  auto mysql = ConnectDirect();
  Run(mysql.get(), std::string("DROP DATABASE IF EXISTS ") + kDatabase);
  Run(mysql.get(), std::string("CREATE DATABASE ") + kDatabase);
  Run(mysql.get(), std::string("USE ") + kDatabase);
  Run(mysql.get(),
      "CREATE TABLE bench (id INT PRIMARY KEY, qty INT NOT NULL, price DECIMAL(10,2), ratio DOUBLE,"
      " born DATE, seen DATETIME, name VARCHAR(40) NOT NULL, note VARCHAR(100)) ENGINE=InnoDB");
  Run(mysql.get(),
      "INSERT INTO bench SELECT seq, seq MOD 1000, IF(seq MOD 17 = 0, NULL, (seq MOD 100000) / 100),"
      " seq / 7, '1950-01-01' + INTERVAL (seq MOD 20000) DAY,"
      " '2020-06-15 10:00:00' - INTERVAL (seq MOD 300000) MINUTE, CONCAT('name ''', seq, ''''),"
      " IF(seq MOD 1000 = 0, CONCAT('back\\\\slash ', seq), REPEAT(CHAR(97 + seq MOD 26), 10 + seq MOD 30))"
      " FROM seq_1_to_" +
          std::to_string(kRows));
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count();
}

// ---- Child processes ---------------------------------------------------------------------

struct ChildRun {
  int exitCode = -1;
  long maxResidentKb = 0;
};

// Runs argv with stdin from `in` and stdout into `out` (either may be ""), and waits.
ChildRun RunChild(const std::vector<std::string>& argv, const std::string& in, const std::string& out) {
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (!in.empty()) dup2(open(in.c_str(), O_RDONLY), 0);
    if (!out.empty()) dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), usage.ru_maxrss};
}

std::vector<std::string> ClientArguments(const char* program, const char* database) {
  const auto& s = Settings();
  return {program,
          "--no-defaults",
          "--protocol=TCP",
          "--host=" + s.host,
          "--port=" + std::to_string(s.port),
          "--user=" + s.user,
          database};
}

ChildRun MariadbDump(const std::string& file) {
  std::vector<std::string> argv = ClientArguments("mariadb-dump", kDatabase);
  argv.push_back("bench");
  const ChildRun run = RunChild(argv, "", file);
  if (run.exitCode != 0) throw std::runtime_error("mariadb-dump failed");
  return run;
}

void MariadbClient(const std::string& file) {
  std::vector<std::string> argv = ClientArguments("mariadb", kCopy);
  argv.insert(argv.begin() + 2, "--default-character-set=utf8mb4");
  if (RunChild(argv, file, "").exitCode != 0) throw std::runtime_error("mariadb client failed");
}

// ---- The library's side ------------------------------------------------------------------

std::shared_ptr<kestrel::TKestrelSrv> ConnectKestrel(const char* database) {
  const auto& s = Settings();
  return kestrel::TKestrelSrv::New(s.host, s.user, s.password, s.port, kestrel::Value(), database);
}

void KestrelBackup(const std::string& file) {
  auto srv = ConnectKestrel(kDatabase);
  if (srv->Backup(kestrel::Array{"bench"}, file, true, true)) throw std::runtime_error("backup cancelled");
  srv->End();
}

// The Backup dump without its CREATE DATABASE line, so that it restores into the database
// a restore runs in; and its statement lines as a script for the client, each ending
// with ";".
void WriteRestoreCopies(const std::string& dump, const std::string& copy, const std::string& script) {
  std::ifstream in(dump, std::ios::binary);
  std::ofstream out(copy, std::ios::binary);
  std::ofstream client(script, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("CREATE DATABASE", 0) == 0) continue;
    out << line << '\n';
    if (!line.empty() && line.back() == '\r') line.pop_back();
    for (const char* start : {"DROP TABLE", "CREATE TABLE", "LOCK TABLES", "INSERT INTO", "UNLOCK TABLES"}) {
      if (line.rfind(start, 0) != 0) continue;
      client << line << (line.back() == ';' ? "\n" : ";\n");
      break;
    }
  }
}

void CheckCopy(const char* side) {
  if (ChecksumOf(kCopy) != ChecksumOf(kDatabase))
    throw std::runtime_error(std::string(side) + ": restored table differs");
}

// ---- Benchmarks --------------------------------------------------------------------------

void BM_Backup(benchmark::State& state) {
  for (auto _ : state) KestrelBackup(FileIn("kestrel.sql"));
}

void BM_MariadbDump(benchmark::State& state) {
  for (auto _ : state) MariadbDump(FileIn("mariadb-dump.sql"));
}

void BM_Restore(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    ResetCopy();
    auto srv = ConnectKestrel(kCopy);
    state.ResumeTiming();
    if (!srv->Restore(FileIn("restore.sql"))) throw std::runtime_error("restore cancelled");
    state.PauseTiming();
    srv->End();
    CheckCopy("Restore");
    state.ResumeTiming();
  }
}

void BM_MariadbClient(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    ResetCopy();
    state.ResumeTiming();
    MariadbClient(FileIn("client.sql"));
    state.PauseTiming();
    CheckCopy("mariadb client");
    state.ResumeTiming();
  }
}

BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_MariadbDump)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2)->UseRealTime();
BENCHMARK(BM_MariadbClient)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2)->UseRealTime();

void PrintRatio(const kestrel::bench::MedianReporter& reporter, const char* label, const char* ours,
                const char* theirs, double target) {
  const double mine = reporter.Median(ours);
  const double peer = reporter.Median(theirs);
  if (!(mine > 0) || !(peer > 0)) return;
  std::printf("%s: ours %.0f ms, theirs %.0f ms\n", label, mine, peer);
  kestrel::bench::PrintTarget(label, mine / peer, target);
}

long FileKb(const std::string& path) { return static_cast<long>(std::filesystem::file_size(path) / 1024); }

void PrintMemory(const char* self) {
  const ChildRun ours = RunChild({self, "--memory=backup"}, "", "");
  const ChildRun theirs = MariadbDump(FileIn("mariadb-dump.sql"));
  std::printf("memory backup peak resident: Backup %ld kB, mariadb-dump %ld kB\n", ours.maxResidentKb,
              theirs.maxResidentKb);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    setenv("MYSQL_PWD", Settings().password.c_str(), 1);
    if (argc == 2 && std::string(argv[1]) == "--memory=backup") {
      KestrelBackup(FileIn("memory.sql"));
      std::filesystem::remove_all(WorkDir());
      return 0;
    }
    std::printf("load: %d rows built in %.1f s\n", kRows, CreateTable());
    KestrelBackup(FileIn("kestrel.sql"));
    WriteRestoreCopies(FileIn("kestrel.sql"), FileIn("restore.sql"), FileIn("client.sql"));
    MariadbDump(FileIn("mariadb-dump.sql"));
    std::printf("dump size: Backup %ld kB, mariadb-dump %ld kB\n", FileKb(FileIn("kestrel.sql")),
                FileKb(FileIn("mariadb-dump.sql")));

    benchmark::Initialize(&argc, argv);
    kestrel::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintMemory(argv[0]);
    PrintRatio(reporter, "backup-vs-mariadb-dump", "BM_Backup", "BM_MariadbDump", 0.8);
    PrintRatio(reporter, "restore-vs-mariadb-client", "BM_Restore", "BM_MariadbClient", 1.0);
    DropDatabases();
    std::filesystem::remove_all(WorkDir());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "backup_bench: %s\n", e.what());
    return 1;
  }
}
