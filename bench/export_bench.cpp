// Export benchmark: a 200,000-row query (about 55 MB) written as delimited text by the text
// exporter, side by side with the mariadb client writing the same rows to a file in batch
// mode (`mariadb --batch --skip-column-names -e SELECT ... > file`), in the same run.
//
//   export   TKestrelQry::New (run the SELECT, store the result) + the facade's Start
//            (every row formatted and written through the exporter's buffered file)
//   mariadb  the client process from start to end: connect, run, store, write
//
// Each side runs five times (--rounds=N: N times), alternating; the least wall time of
// each is compared (the run least disturbed by other work on the machine). Both files
// must hold 200,000 lines. Text
// values are not padded (K_SETPADRIGHT off), as the client does not pad them either.
// Prints the times and `ratio text-export-vs-mariadb-batch <value> target 0.5 met|not met`.
//
// The server comes from the env file named by KESTREL_TEST_SERVER_ENV (scripts/bench.sh);
// the table is built in the database kestrel_export_bench, which is dropped at the end.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_report.hpp"
#include "bench_server.hpp"
#include "kestrel/error.hpp"
#include "kestrel/library_settings.hpp"
#include "kestrel/tkestexp.hpp"
#include "kestrel/tkestqry.hpp"
#include "kestrel/tkestsrv.hpp"

extern char** environ;

namespace {

constexpr const char* kDatabase = "kestrel_export_bench";
constexpr const char* kSelect = "SELECT id, qty, price, born, name, note FROM bench ORDER BY id";
constexpr int kRows = 200000;
constexpr int kRounds = 5;
constexpr double kTarget = 0.5;

const kestrel::bench::BenchServer& Settings() {
  static const kestrel::bench::BenchServer settings = kestrel::bench::ReadBenchServer();
  return settings;
}

std::shared_ptr<kestrel::TKestrelSrv> Connect(const kestrel::Value& database) {
  const auto& s = Settings();
  auto srv = kestrel::TKestrelSrv::New(s.host, s.user, s.password, s.port, kestrel::Value(), database);
  if (!srv->hMysql.AsHandle().HoldsObject()) throw std::runtime_error("no connection to the bench server");
  return srv;
}

void CreateTable() {
  auto srv = Connect(kestrel::Value());
  srv->SqlQuery(std::string("DROP DATABASE IF EXISTS ") + kDatabase);
  srv->SqlQuery(std::string("CREATE DATABASE ") + kDatabase);
  srv->SelectDB(kDatabase);
  srv->SqlQuery(
      "CREATE TABLE bench (id INT PRIMARY KEY, qty INT NOT NULL, price DECIMAL(10,2) NOT NULL,"
      " born DATE NOT NULL, name VARCHAR(40) NOT NULL, note VARCHAR(400) NOT NULL)");
  srv->SqlQuery(
      "INSERT INTO bench SELECT seq, seq MOD 1000, (seq MOD 100000) / 100,"
      " '1950-01-01' + INTERVAL (seq MOD 20000) DAY, CONCAT('name-', seq),"
      " REPEAT(CHAR(97 + seq MOD 26), 150 + seq MOD 200) FROM seq_1_to_" + std::to_string(kRows));
  srv->End();
}

void DropDatabase() {
  auto srv = Connect(kestrel::Value());
  srv->SqlQuery(std::string("DROP DATABASE IF EXISTS ") + kDatabase);
  srv->End();
}

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The library's side: load the query, export it as tab-delimited text into `path`.
void ExportWithKestrel(const std::shared_ptr<kestrel::TKestrelSrv>& srv, const std::string& path) {
  auto query = kestrel::TKestrelQry::New(kSelect, srv);
  const auto facade = query->Export(kestrel::TKestrelExport::kText, path);
  facade->Send("_cFieldDelimiter", {"\t"});
  facade->Send("_cRowDelimiter", {"\n"});
  facade->Start();
  query->End();
}

// The client's side: `mariadb --batch` writing the rows into `path`.
void ExportWithClient(const std::string& path) {
  const auto& s = Settings();
  std::vector<std::string> args = {"mariadb", "--no-defaults", "--protocol=TCP", "--host=" + s.host,
                                   "--port=" + std::to_string(s.port), "--user=" + s.user,
                                   "--default-character-set=utf8mb4", "--batch", "--skip-column-names",
                                   std::string("--database=") + kDatabase, std::string("--execute=") + kSelect};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {"MYSQL_PWD=" + s.password};
  for (char** e = environ; *e; ++e) {
    if (std::string(*e).rfind("MYSQL_PWD=", 0) != 0) env.emplace_back(*e);
  }
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "mariadb", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start the mariadb client");
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the mariadb client failed");
}

long LinesOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::count(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>(), '\n');
}

}  // namespace

int main(int argc, char** argv) {
  try {
    int rounds = kRounds;
    for (int i = 1; i < argc; ++i) {
      if (std::string(argv[i]).rfind("--rounds=", 0) == 0) rounds = std::max(1, std::atoi(argv[i] + 9));
    }
    kestrel::K_SETPADRIGHT(false);
    CreateTable();
    const std::string dir = std::filesystem::temp_directory_path().string();
    const std::string exported = dir + "/kestrel_export_bench.txt";
    const std::string batch = dir + "/kestrel_export_bench_batch.txt";
    auto srv = Connect(kDatabase);

    double exportBest = 1e9;
    double clientBest = 1e9;
    for (int round = 0; round < rounds; ++round) {
      exportBest = std::min(exportBest, Seconds([&] { ExportWithKestrel(srv, exported); }));
      clientBest = std::min(clientBest, Seconds([&] { ExportWithClient(batch); }));
    }
    const long exportLines = LinesOf(exported);
    const long batchLines = LinesOf(batch);
    std::printf("text export     %8.3f s  %ld lines\n", exportBest, exportLines);
    std::printf("mariadb --batch %8.3f s  %ld lines\n", clientBest, batchLines);
    const double ratio = exportBest / clientBest;
    kestrel::bench::PrintTarget("text-export-vs-mariadb-batch", ratio, kTarget,
                                "lines " + std::to_string(exportLines) + " " + std::to_string(batchLines));

    srv->End();
    DropDatabase();
    std::remove(exported.c_str());
    std::remove(batch.c_str());
    if (exportLines != kRows || batchLines != kRows) {
      std::fprintf(stderr, "export_bench: the files do not hold %d lines each\n", kRows);
      return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "export_bench: %s\n", e.what());
    return 1;
  }
}
