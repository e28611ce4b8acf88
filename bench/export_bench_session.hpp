// The set-up that the spreadsheet and word-processor export benchmarks share: their table
// `bench` (bench_database.hpp) in a database of their own, a server object and the loaded
// query over it, the two files the rounds write, the timed export, and the clean-up.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "bench_database.hpp"
#include "kestrel/library_settings.hpp"
#include "kestrel/tkestexp.hpp"
#include "kestrel/tkestqry.hpp"
#include "kestrel/tkestsrv.hpp"

namespace kestrel::bench {

class ExportBenchSession {
 public:
  // Makes the table `bench` of `rows` rows anew in the database `database`, texts unpadded,
  // and loads `select` over it (the load is not timed). The files the rounds write are
  // "<stem><extension>" (the export's) and "<stem>_direct<extension>" (the peer's), in the
  // temporary directory. Throws std::runtime_error when the server cannot be reached.
  ExportBenchSession(std::string database, int rows, const char* select, const std::string& stem,
                     const std::string& extension)
      : database_(std::move(database)) {
    K_SETPADRIGHT(false);
    CreateExportBenchTable(database_, rows);
    const std::string dir = std::filesystem::temp_directory_path().string();
    exported_ = dir + "/" + stem + extension;
    direct_ = dir + "/" + stem + "_direct" + extension;
    srv_ = ConnectBench(database_);
    query_ = TKestrelQry::New(select, srv_);
  }

  // Ends the query and the server object, drops the database and erases both files.
  ~ExportBenchSession() {
    query_->End();
    srv_->End();
    DropBenchDatabase(database_);
    std::remove(exported_.c_str());
    std::remove(direct_.c_str());
  }
  ExportBenchSession(const ExportBenchSession&) = delete;
  ExportBenchSession& operator=(const ExportBenchSession&) = delete;

  TKestrelQry& Query() { return *query_; }
  const std::string& ExportedPath() const { return exported_; }
  const std::string& DirectPath() const { return direct_; }

  // One timed round of the export: the query moved back to its first row and exported
  // with the exporter of `type` into the export's file. Throws when the run did not reach
  // the end of the query.
  void Export(int type) {
    query_->GoTop();
    query_->Export(type, exported_)->Start();
    if (!query_->Eof()) throw std::runtime_error("the export did not reach the end of the query");
  }

  // Prints the two lines of times and file sizes: "<label> <seconds> s <bytes> bytes".
  void PrintTimes(const char* exportLabel, double exportSeconds, const char* directLabel, double directSeconds,
                  const std::string& directNote = "") const {
    std::printf("%-15s %8.3f s  %ju bytes\n", exportLabel, exportSeconds, FileSize(exported_));
    std::printf("%-15s %8.3f s  %ju bytes%s\n", directLabel, directSeconds, FileSize(direct_), directNote.c_str());
  }

  static std::uintmax_t FileSize(const std::string& path) { return std::filesystem::file_size(path); }

 private:
  std::string database_;
  std::string exported_;
  std::string direct_;
  std::shared_ptr<TKestrelSrv> srv_;
  std::shared_ptr<TKestrelQry> query_;
};

}  // namespace kestrel::bench
