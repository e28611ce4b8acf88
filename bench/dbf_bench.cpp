// DBF export benchmark: a 200,000-row query of 8 columns (no memo) exported to a DBF table
// by the DBF exporter, side by side with the same records written by shapelib's DBF writer
// (DBFCreate, DBFAddField, DBFWrite*Attribute), in the same run.
//
//   export    TKestrelQry::New (run the SELECT, store the result) + the facade's Start
//             (the table created, every row appended with its eight fields, the record
//             count on disk after every append) + closing the table's work area
//   shapelib  TKestrelQry::New of the same SELECT + a walk of its rows (Skip), each row's
//             eight row-buffer values written with shapelib's writer + DBFClose
//
// Each side runs five times, alternating; the least wall time of each is compared (the run
// least disturbed by other work on the machine). Both tables must hold 200,000 records.
// Prints the times and `ratio dbf-export-vs-shapelib <value> target 1.5 met|not met`.
//
// The server comes from the env file named by KESTREL_TEST_SERVER_ENV (scripts/bench.sh);
// the table is built in the database kestrel_dbf_bench, which is dropped at the end.
#include <shapefil.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench_report.hpp"
#include "bench_database.hpp"
#include "kestrel/dbf_table.hpp"
#include "kestrel/library_settings.hpp"
#include "kestrel/tkestexp_dbf.hpp"
#include "kestrel/tkestqry.hpp"
#include "kestrel/tkestsrv.hpp"

namespace {

constexpr const char* kDatabase = "kestrel_dbf_bench";
constexpr const char* kSelect = "SELECT id, qty, price, born, name, flag, ratio, code FROM bench ORDER BY id";
constexpr int kRows = 200000;
constexpr int kRounds = 5;
constexpr double kTarget = 1.5;

void CreateTable() {
  auto srv = kestrel::bench::FreshBenchDatabase(kDatabase);
  srv->SqlQuery(
      "CREATE TABLE bench (id INT PRIMARY KEY, qty INT NOT NULL, price DECIMAL(10,2) NOT NULL,"
      " born DATE NOT NULL, name VARCHAR(40) NOT NULL, flag TINYINT(1) NOT NULL, ratio DOUBLE NOT NULL,"
      " code CHAR(8) NOT NULL) DEFAULT CHARSET=utf8mb4");
  srv->SqlQuery(
      "INSERT INTO bench SELECT seq, seq MOD 1000, (seq MOD 100000) / 100,"
      " '1950-01-01' + INTERVAL (seq MOD 20000) DAY, CONCAT('name-', seq), seq MOD 2, seq / 7,"
      " LPAD(seq MOD 100000, 8, '0') FROM seq_1_to_" + std::to_string(kRows));
  srv->End();
}

// The library's side: load the query, export it to the table `path`, close the table.
void ExportWithKestrel(const std::shared_ptr<kestrel::TKestrelSrv>& srv, const std::string& path) {
  auto query = kestrel::TKestrelQry::New(kSelect, srv);
  const auto facade = query->Export(kestrel::TKestrelExport::kDbf, path);
  facade->Start();
  kestrel::dbf::CloseArea(kestrel::dbf::AreaOf(facade->Send("cAlias").AsText()));
  query->End();
}

// The peer's side: load the same query, write each row's buffer values with shapelib.
void ExportWithShapelib(const std::shared_ptr<kestrel::TKestrelSrv>& srv, const std::string& path) {
  auto query = kestrel::TKestrelQry::New(kSelect, srv);
  DBFHandle table = DBFCreateEx(path.c_str(), "UTF-8");
  if (!table) throw std::runtime_error("shapelib cannot create " + path);
  DBFAddField(table, "id", FTInteger, 11, 0);
  DBFAddField(table, "qty", FTInteger, 11, 0);
  DBFAddField(table, "price", FTDouble, 12, 2);
  DBFAddNativeFieldType(table, "born", 'D', 8, 0);
  DBFAddField(table, "name", FTString, 40, 0);
  DBFAddField(table, "flag", FTLogical, 1, 0);
  DBFAddField(table, "ratio", FTDouble, 24, 15);
  DBFAddField(table, "code", FTString, 8, 0);
  const char* keys[] = {"_id", "_qty", "_price", "_born", "_name", "_flag", "_ratio", "_code"};
  for (int record = 0; !query->Eof(); ++record) {
    const kestrel::Hash& row = query->hRow;
    DBFWriteIntegerAttribute(table, record, 0, static_cast<int>(row.Find(keys[0])->AsNumber().AsInt()));
    DBFWriteIntegerAttribute(table, record, 1, static_cast<int>(row.Find(keys[1])->AsNumber().AsInt()));
    DBFWriteDoubleAttribute(table, record, 2, row.Find(keys[2])->AsNumber().AsDouble());
    const kestrel::Date born = row.Find(keys[3])->AsDate();
    char date[16];
    std::snprintf(date, sizeof date, "%04d%02d%02d", born.Year() % 10000, born.Month() % 100, born.Day() % 100);
    DBFWriteStringAttribute(table, record, 3, date);
    DBFWriteStringAttribute(table, record, 4, row.Find(keys[4])->AsText().c_str());
    DBFWriteLogicalAttribute(table, record, 5, row.Find(keys[5])->AsLogical() ? 'T' : 'F');
    DBFWriteDoubleAttribute(table, record, 6, row.Find(keys[6])->AsNumber().AsDouble());
    DBFWriteStringAttribute(table, record, 7, row.Find(keys[7])->AsText().c_str());
    query->Skip();
  }
  DBFClose(table);
  query->End();
}

// The record count in the header of the table `path`.
long RecordsOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  unsigned char header[8] = {};
  file.read(reinterpret_cast<char*>(header), sizeof header);
  return static_cast<long>(header[4] | header[5] << 8 | header[6] << 16 | static_cast<unsigned long>(header[7]) << 24);
}

}  // namespace

int main() {
  try {
    kestrel::K_SETPADRIGHT(false);
    CreateTable();
    const std::string dir = std::filesystem::temp_directory_path().string();
    const std::string exported = dir + "/kestrel_dbf_bench.dbf";
    const std::string peer = dir + "/kestrel_dbf_bench_shapelib.dbf";
    auto srv = kestrel::bench::ConnectBench(kDatabase);

    const kestrel::bench::BestTimes best = kestrel::bench::BestOfAlternating(
        kRounds, [&] { ExportWithKestrel(srv, exported); }, [&] { ExportWithShapelib(srv, peer); });
    const long exportRecords = RecordsOf(exported);
    const long peerRecords = RecordsOf(peer);
    std::printf("dbf export %8.3f s  %ld records\n", best.first, exportRecords);
    std::printf("shapelib   %8.3f s  %ld records\n", best.second, peerRecords);
    kestrel::bench::PrintTarget("dbf-export-vs-shapelib", best.first / best.second, kTarget,
                                "records " + std::to_string(exportRecords) + " " + std::to_string(peerRecords));

    srv->End();
    kestrel::bench::DropBenchDatabase(kDatabase);
    for (const char* extension : {".dbf", ".cpg"}) {
      std::filesystem::remove(dir + "/kestrel_dbf_bench" + extension);
      std::filesystem::remove(dir + "/kestrel_dbf_bench_shapelib" + extension);
    }
    if (exportRecords != kRows || peerRecords != kRows) {
      std::fprintf(stderr, "dbf_bench: the tables do not hold %d records each\n", kRows);
      return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dbf_bench: %s\n", e.what());
    return 1;
  }
}
