// Query benchmark: a 200,000-row, 8-column table read through a query object, side by side
// with the same walk written directly against Connector/C.
//
//   load        run the SELECT and store the whole result (query: TKestrelQry::New)
//   walk        every row from first to last, every column converted to a C++ value
//               (query: Skip + FieldGet by position, or by name; direct: mysql_fetch_row
//               and int/double/date/string conversion, text padded as the query pads it)
//
// The loads are Google Benchmark runs. The walks are timed against each other in rounds
// (bench/interleaved_rounds.hpp): each round walks the direct side, then by position, then
// by name, and the least time of each side counts; --rounds=N sets the count (default 21).
// --walk=direct|position|name walks that side once and nothing else (for a profiler).
// Both walks fold every value into a checksum; the program fails when they differ. Peak
// memory of the loaded result is measured for each side in a process of its own (this
// program run with --memory=direct or --memory=query, reading VmHWM from /proc/self/status).
//
// The server comes from the env file named by KESTREL_TEST_SERVER_ENV (lines
// KESTREL_TEST_HOST/PORT/USER/PASSWORD=...); the table is built in the database
// kestrel_query_bench, which is dropped at the end.
#include <benchmark/benchmark.h>
#include <mariadb_ctype.h>
#include <mysql.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_report.hpp"
#include "interleaved_rounds.hpp"
#include "bench_server.hpp"
#include "kestrel/date.hpp"
#include "kestrel/error.hpp"
#include "kestrel/library_settings.hpp"
#include "kestrel/tkestqry.hpp"
#include "kestrel/tkestsrv.hpp"

namespace {

constexpr const char* kDatabase = "kestrel_query_bench";
constexpr const char* kSelect = "SELECT id, qty, price, amount, born, seen, name, note FROM bench";
constexpr int kRows = 200000;
constexpr std::size_t kMaxPad = 65535;

using ServerSettings = kestrel::bench::BenchServer;

const ServerSettings& Settings() {
  static const ServerSettings settings = kestrel::bench::ReadBenchServer();
  return settings;
}

// ---- The direct side ---------------------------------------------------------------------

MYSQL* ConnectDirect(const char* database) {
  const ServerSettings& s = Settings();
  MYSQL* mysql = mysql_init(nullptr);
  if (!mysql_real_connect(mysql, s.host.c_str(), s.user.c_str(), s.password.c_str(), database,
                          static_cast<unsigned>(s.port), nullptr, 0)) {
    throw std::runtime_error(std::string("connect: ") + mysql_error(mysql));
  }
  return mysql;
}

void Run(MYSQL* mysql, const std::string& sql) {
  if (mysql_real_query(mysql, sql.data(), sql.size()) != 0) {
    throw std::runtime_error(sql.substr(0, 60) + ": " + mysql_error(mysql));
  }
}

void CreateTable() {
  MYSQL* mysql = ConnectDirect(nullptr);
  Run(mysql, std::string("DROP DATABASE IF EXISTS ") + kDatabase);
  Run(mysql, std::string("CREATE DATABASE ") + kDatabase);
  Run(mysql, std::string("USE ") + kDatabase);
  Run(mysql,
      "CREATE TABLE bench (id INT PRIMARY KEY, qty INT NOT NULL, price DECIMAL(10,2) NOT NULL,"
      " amount DECIMAL(14,3) NOT NULL, born DATE NOT NULL, seen DATE NOT NULL,"
      " name VARCHAR(40) NOT NULL, note TEXT NOT NULL)");
  Run(mysql,
      "INSERT INTO bench SELECT seq, seq MOD 1000, (seq MOD 100000) / 100, seq * 1.125,"
      " '1950-01-01' + INTERVAL (seq MOD 20000) DAY, '2020-06-15' - INTERVAL (seq MOD 3000) DAY,"
      " CONCAT('name-', seq), REPEAT(CHAR(97 + seq MOD 26), 20 + seq MOD 60) FROM seq_1_to_" +
          std::to_string(kRows));
  Run(mysql, kSelect);  // warms the server's caches, so that neither load runs first cold
  mysql_free_result(mysql_store_result(mysql));
  mysql_close(mysql);
}

void DropDatabase() {
  MYSQL* mysql = ConnectDirect(nullptr);
  Run(mysql, std::string("DROP DATABASE IF EXISTS ") + kDatabase);
  mysql_close(mysql);
}

// ---- Checksum, the same for both sides ---------------------------------------------------

struct Checksum {
  std::uint64_t value = 1469598103934665603ull;
  void Fold(std::uint64_t x) { value = (value ^ x) * 1099511628211ull; }
  void FoldInteger(std::int64_t v) { Fold(static_cast<std::uint64_t>(v)); }
  void FoldReal(double v) { Fold(static_cast<std::uint64_t>(std::llround(v * 1000.0))); }
  void FoldDay(std::int32_t day) { Fold(static_cast<std::uint64_t>(day)); }
  void FoldText(std::string_view s) {
    Fold(s.size());
    if (!s.empty()) Fold((static_cast<unsigned char>(s.front()) << 8) | static_cast<unsigned char>(s[s.size() / 2]));
  }
};

// ---- Direct walk ---------------------------------------------------------------------------

enum class Kind { Integer, Real, Date, Text, Memo };

struct DirectColumn {
  Kind kind;
  std::size_t padWidth;  // in characters
  bool utf8;             // texts count code points
};

std::vector<DirectColumn> DirectColumns(MYSQL_RES* result) {
  std::vector<DirectColumn> columns;
  const unsigned count = mysql_num_fields(result);
  MYSQL_FIELD* fields = mysql_fetch_fields(result);
  for (unsigned i = 0; i < count; ++i) {
    const MYSQL_FIELD& f = fields[i];
    Kind kind = Kind::Text;
    switch (f.type) {
      case MYSQL_TYPE_LONG: kind = Kind::Integer; break;
      case MYSQL_TYPE_NEWDECIMAL: kind = Kind::Real; break;
      case MYSQL_TYPE_DATE: kind = Kind::Date; break;
      case MYSQL_TYPE_BLOB: kind = Kind::Memo; break;
      default: break;
    }
    const MARIADB_CHARSET_INFO* charset = mariadb_get_charset_by_nr(f.charsetnr);
    const unsigned bytesPerCharacter = charset && charset->char_maxlen > 0 ? charset->char_maxlen : 1;
    const bool utf8 = charset && std::string_view(charset->csname).rfind("utf8", 0) == 0;
    const std::size_t width =
        std::min<std::size_t>(std::max<unsigned long>(f.length, f.max_length) / bytesPerCharacter, kMaxPad);
    columns.push_back({kind, width, utf8});
  }
  return columns;
}

int Digits(const char* p, int n) {
  int v = 0;
  for (int i = 0; i < n; ++i) v = v * 10 + (p[i] - '0');
  return v;
}

std::uint64_t WalkDirect(MYSQL_RES* result, const std::vector<DirectColumn>& columns) {
  Checksum sum;
  mysql_data_seek(result, 0);
  while (MYSQL_ROW row = mysql_fetch_row(result)) {
    const unsigned long* lengths = mysql_fetch_lengths(result);
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const char* value = row[i];
      const unsigned long length = lengths[i];
      switch (columns[i].kind) {
        case Kind::Integer: {
          std::int64_t v = 0;
          std::from_chars(value, value + length, v);
          sum.FoldInteger(v);
          break;
        }
        case Kind::Real: {
          double v = 0;
          std::from_chars(value, value + length, v);
          sum.FoldReal(v);
          break;
        }
        case Kind::Date:
          sum.FoldDay(kestrel::Date::FromYmd(Digits(value, 4), Digits(value + 5, 2), Digits(value + 8, 2)).DayNumber());
          break;
        case Kind::Text: {
          std::string text(value, length);
          std::size_t characters = length;
          if (columns[i].utf8) {
            characters = 0;
            for (unsigned long b = 0; b < length; ++b) characters += (static_cast<unsigned char>(value[b]) & 0xC0) != 0x80;
          }
          if (characters < columns[i].padWidth) text.append(columns[i].padWidth - characters, ' ');
          sum.FoldText(text);
          break;
        }
        case Kind::Memo: {
          const std::string text(value, length);
          sum.FoldText(text);
          break;
        }
      }
    }
  }
  return sum.value;
}

// ---- Query walk ----------------------------------------------------------------------------

void FoldValue(Checksum& sum, const kestrel::Value& v) {
  switch (v.kind()) {
    case kestrel::Kind::Number:
      if (v.AsNumber().IsInteger()) {
        sum.FoldInteger(v.AsNumber().AsInt());
      } else {
        sum.FoldReal(v.AsNumber().AsDouble());
      }
      break;
    case kestrel::Kind::Date: sum.FoldDay(v.AsDate().DayNumber()); break;
    default: sum.FoldText(v.AsText()); break;
  }
}

std::shared_ptr<kestrel::TKestrelSrv> ConnectKestrel() {
  const ServerSettings& s = Settings();
  return kestrel::TKestrelSrv::New(s.host, s.user, s.password, s.port, kestrel::Value(), kDatabase);
}

template <class Field>
std::uint64_t WalkQuery(kestrel::TKestrelQry& q, const std::vector<Field>& fields) {
  Checksum sum;
  q.GoTop();
  while (!q.Eof()) {
    for (const Field& field : fields) FoldValue(sum, q.FieldGet(field));
    q.Skip();
  }
  return sum.value;
}

std::vector<kestrel::Value> Positions() {
  std::vector<kestrel::Value> positions;
  for (int i = 1; i <= 8; ++i) positions.emplace_back(i);
  return positions;
}

std::vector<kestrel::Value> Names() {
  std::vector<kestrel::Value> names;
  for (const char* name : {"id", "qty", "price", "amount", "born", "seen", "name", "note"}) names.emplace_back(name);
  return names;
}

std::map<std::string, std::uint64_t>& Checksums() {
  static std::map<std::string, std::uint64_t> sums;
  return sums;
}

// ---- Benchmarks --------------------------------------------------------------------------

void BM_DirectLoad(benchmark::State& state) {
  MYSQL* mysql = ConnectDirect(kDatabase);
  for (auto _ : state) {
    Run(mysql, kSelect);
    MYSQL_RES* result = mysql_store_result(mysql);
    benchmark::DoNotOptimize(result);
    mysql_free_result(result);
  }
  mysql_close(mysql);
}

void BM_QueryLoad(benchmark::State& state) {
  auto srv = ConnectKestrel();
  for (auto _ : state) {
    auto q = kestrel::TKestrelQry::New(kSelect, srv);
    benchmark::DoNotOptimize(q->nRecCount);
    q->End();
  }
  srv->End();
}

BENCHMARK(BM_DirectLoad)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_QueryLoad)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// ---- The walks, interleaved ----------------------------------------------------------------

// Both sides' results, loaded once; the walks read them again and again.
struct LoadedSides {
  MYSQL* mysql = ConnectDirect(kDatabase);
  MYSQL_RES* result = nullptr;
  std::vector<DirectColumn> columns;
  std::shared_ptr<kestrel::TKestrelSrv> srv = ConnectKestrel();
  std::shared_ptr<kestrel::TKestrelQry> q;

  LoadedSides() {
    Run(mysql, kSelect);
    result = mysql_store_result(mysql);
    columns = DirectColumns(result);
    q = kestrel::TKestrelQry::New(kSelect, srv);
    if (q->RecCount() != kRows) throw std::runtime_error("the query did not load every row");
  }
  ~LoadedSides() {
    q->End();
    srv->End();
    mysql_free_result(result);
    mysql_close(mysql);
  }
  LoadedSides(const LoadedSides&) = delete;
  LoadedSides& operator=(const LoadedSides&) = delete;

  void Direct() { Checksums()["direct"] = WalkDirect(result, columns); }
  void ByPosition() { Checksums()["by position"] = WalkQuery(*q, Positions()); }
  void ByName() { Checksums()["by name"] = WalkQuery(*q, Names()); }
};

// The least times of the direct walk, the walk by position and the walk by name, in ms.
std::vector<double> TimeWalks(int rounds) {
  LoadedSides sides;
  return kestrel::bench::InterleavedLeastTimes({{"walk direct", [&] { sides.Direct(); }},
                                                {"walk by position", [&] { sides.ByPosition(); }},
                                                {"walk by name", [&] { sides.ByName(); }}},
                                               rounds);
}

// --walk=SIDE: one walk of that side alone.
int WalkOnce(const std::string& side) {
  LoadedSides sides;
  if (side == "direct") {
    sides.Direct();
  } else if (side == "position") {
    sides.ByPosition();
  } else if (side == "name") {
    sides.ByName();
  } else {
    std::fprintf(stderr, "query_bench: --walk=direct|position|name\n");
    return 2;
  }
  std::printf("walk %s checksum %016llx\n", side.c_str(), static_cast<unsigned long long>(Checksums().begin()->second));
  return 0;
}

// ---- Memory, one side per process ----------------------------------------------------------

long StatusKilobytes(const char* key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::string(key).size());
  }
  return -1;
}

// Loads the result on one side, walks it, and prints "<resident before> <peak after>" in kB.
int MeasureMemory(const std::string& side) {
  const long before = StatusKilobytes("VmRSS:");
  if (side == "direct") {
    MYSQL* mysql = ConnectDirect(kDatabase);
    Run(mysql, kSelect);
    MYSQL_RES* result = mysql_store_result(mysql);
    WalkDirect(result, DirectColumns(result));
    std::printf("%ld %ld\n", before, StatusKilobytes("VmHWM:"));
    mysql_free_result(result);
    mysql_close(mysql);
  } else {
    auto srv = ConnectKestrel();
    auto q = kestrel::TKestrelQry::New(kSelect, srv);
    WalkQuery(*q, Positions());
    std::printf("%ld %ld\n", before, StatusKilobytes("VmHWM:"));
    q->End();
    srv->End();
  }
  return 0;
}

// Runs this program in a new process to measure `side`; returns the growth of its peak
// resident memory over its resident memory before the load, in kB.
long MemoryOf(const char* self, const std::string& side) {
  const std::string command = std::string(self) + " --memory=" + side;
  FILE* pipe = popen(command.c_str(), "r");
  long before = 0;
  long peak = 0;
  if (!pipe || std::fscanf(pipe, "%ld %ld", &before, &peak) != 2) throw std::runtime_error("memory run failed: " + side);
  pclose(pipe);
  std::printf("memory %-7s: resident before load %6ld kB, peak %7ld kB, growth %7ld kB\n", side.c_str(), before,
              peak, peak - before);
  return peak - before;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    kestrel::K_SETPADRIGHT(true);
    if (argc == 2 && std::string(argv[1]).rfind("--memory=", 0) == 0) {
      return MeasureMemory(std::string(argv[1]).substr(9));
    }
    int rounds = 21;
    std::string walkOnly;
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      if (arg.rfind("--rounds=", 0) == 0) rounds = std::max(1, std::atoi(arg.c_str() + 9));
      if (arg.rfind("--walk=", 0) == 0) walkOnly = arg.substr(7);
    }
    CreateTable();
    if (!walkOnly.empty()) {
      const int status = WalkOnce(walkOnly);
      DropDatabase();
      return status;
    }
    benchmark::Initialize(&argc, argv);
    kestrel::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const std::vector<double> walks = TimeWalks(rounds);

    const auto& sums = Checksums();
    bool match = true;
    const auto sum = [&sums](const char* label) { return sums.count(label) ? sums.at(label) : 0; };
    for (const auto& entry : sums) match = match && entry.second == sum("direct");
    kestrel::bench::PrintTarget("walk_by_position", walks[1] / walks[0], 2.0, sum("by position"), sum("direct"));
    kestrel::bench::PrintTarget("walk_by_name", walks[2] / walks[0], 2.5, sum("by name"), sum("direct"));
    const long directMemory = MemoryOf(argv[0], "direct");
    const long queryMemory = MemoryOf(argv[0], "query");
    kestrel::bench::PrintTarget("memory", static_cast<double>(queryMemory) / directMemory, 1.3, sum("by position"),
                                sum("direct"));
    DropDatabase();
    if (!match) {
      std::fprintf(stderr, "checksums differ\n");
      return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "query_bench: %s\n", e.what());
    return 1;
  }
}
