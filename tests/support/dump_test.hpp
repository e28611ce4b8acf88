// Helpers of the backup and restore tests: a scratch directory for dump files, side
// databases that are dropped when the test ends, and a recorder of progress callbacks.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "scratch_dir.hpp"
#include "server_test.hpp"

namespace kestrel::testing {

// Every call of a progress callback, each as its arguments; `also` runs after recording
// (to set the cancel flag at some phase, say).
class ProgressLog {
 public:
  Value Callback(std::function<void(const Args&)> also = {}) {
    return Closure([this, also](const Args& args) -> Value {
      calls.push_back(args);
      if (also) also(args);
      return Value();
    });
  }
  // The phase codes in call order.
  std::vector<int> Phases() const {
    std::vector<int> phases;
    for (const Args& call : calls) phases.push_back(static_cast<int>(call.at(0).AsNumber().AsInt()));
    return phases;
  }
  // The last argument of every call with phase `phase`, as numbers.
  std::vector<std::int64_t> LastNumbers(int phase) const {
    std::vector<std::int64_t> numbers;
    for (const Args& call : calls)
      if (call.at(0).AsNumber().AsInt() == phase) numbers.push_back(call.back().AsNumber().AsInt());
    return numbers;
  }
  std::vector<Args> calls;
};

inline int PhaseOf(const Args& args) { return static_cast<int>(Arg(args, 1).AsNumber().AsInt()); }

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// The pieces of `content` between CR LF pairs (a file ending with CR LF gives an empty last
// piece).
inline std::vector<std::string> Lines(const std::string& content) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = content.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(content.substr(start, end - start));
  lines.push_back(content.substr(start));
  return lines;
}

// The INSERT lines of a dump.
inline std::vector<std::string> InsertLines(const std::string& dump) {
  std::vector<std::string> inserts;
  for (const std::string& line : Lines(dump))
    if (line.rfind("INSERT INTO", 0) == 0) inserts.push_back(line);
  return inserts;
}

// The session settings a backup or a restore must leave as the caller had them, in one
// text, read on `server`'s connection.
inline std::string SettingsOf(TKestrelSrv& server) {
  EXPECT_TRUE(
      server.SqlQuery("SELECT CONCAT_WS('|', @@character_set_client, @@character_set_connection, "
                      "IFNULL(@@character_set_results, 'none'),"
                      " @@collation_connection, @@sql_mode, @@time_zone, @@unique_checks, @@foreign_key_checks,"
                      " IFNULL(@kestrel_dump_sql_mode, 'no keeper left'))"));
  return MYSQLFETCHROW(MYSQLSTORERESULT(server.hMysql))[1].AsText();
}

class DumpTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
  }
  void TearDown() override {
    for (const std::string& name : sideDatabases_) SqlRoot("DROP DATABASE IF EXISTS `" + name + "`");
    ServerTest::TearDown();
  }

  // A server (Connect) whose reports go to `recorder`, its session changed first by the
  // statement `settings` ("SET ...").
  std::shared_ptr<TKestrelSrv> ServerInSession(ReportRecorder& recorder, const std::string& settings) {
    const auto server = Connect(recorder.Callback());
    EXPECT_TRUE(server->SqlQuery(settings)) << settings;
    return server;
  }

  // Fails the test once for each report `recorder` holds, with its code and extra text
  // after `label`.
  static void ExpectNoReports(const ReportRecorder& recorder, const std::string& label = "") {
    for (const Reported& report : recorder.calls)
      ADD_FAILURE() << label << (label.empty() ? "" : ": ") << report.code << " " << report.extra.AsText();
  }

  // A path in the test's scratch directory.
  std::string Path(const std::string& name) const { return scratch_.PathOf(name); }

  // A new empty database of this test, dropped when the test ends.
  std::string SideDatabase(const std::string& stem) {
    const std::string name = stem + "_" + dbName().substr(dbName().size() - 20);
    SqlRoot("DROP DATABASE IF EXISTS `" + name + "`; CREATE DATABASE `" + name + "`");
    sideDatabases_.push_back(name);
    return name;
  }

  // The rows of `db`.`table` ordered by id, each column as `HEX(expr)` for the expressions
  // given ("NULL" for SQL NULL), in the client's batch format.
  std::string HexRows(const std::string& db, const std::string& table, const std::vector<std::string>& exprs) const {
    std::string select = "SELECT id";
    for (const std::string& expr : exprs) select += ", HEX(" + expr + ")";
    return SqlRoot(select + " FROM `" + db + "`.`" + table + "` ORDER BY id");
  }

 private:
  ScratchDir scratch_{"kestrel-dump"};
  std::vector<std::string> sideDatabases_;
};

}  // namespace kestrel::testing
