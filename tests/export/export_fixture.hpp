// The fixture of the export tests: the query fixture (a server on the test's database, an
// error handler that records every report and returns) plus a scratch directory for the
// files the exporters write, readers of those files that no one here wrote (Python's
// csv and html.parser, run as child processes), and the end of the Automation applications
// that the spreadsheet and word-processor exporters start.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "automation.hpp"
#include "query_fixture.hpp"
#include "scratch_dir.hpp"
#include "kestrel/binding.hpp"
#include "kestrel/library_settings.hpp"
#include "kestrel/tkestexp.hpp"

namespace kestrel::testing {

// Rows of fields, as a reader gave them back.
using Table = std::vector<std::vector<std::string>>;

class ExportTest : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    padRight_ = K_SETPADRIGHT(false);  // values exactly as stored, unless a test pads
  }

  void TearDown() override {
    K_SETPADRIGHT(padRight_);
    QueryTest::TearDown();
  }

  // A path in the scratch directory.
  std::string PathOf(const std::string& name) const { return scratch_.PathOf(name); }

  static std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  static void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // The errors' codes and extra texts reported so far (the description after "Internal
  // Error "); clears the record.
  std::vector<std::pair<int, std::string>> TakeReports() {
    std::vector<std::pair<int, std::string>> reports;
    for (const Error& error : errors) {
      const std::string prefix = "Internal Error ";
      std::string extra = error.description.rfind(prefix, 0) == 0 ? error.description.substr(prefix.size()) : error.description;
      reports.emplace_back(error.subCode, extra);
    }
    errors.clear();
    return reports;
  }

  // Ends every running instance of the Automation application `progId` and marks it
  // installed again, so that no instance outlives a test.
  static void EndAutomationApplication(const char* progId) {
    while (true) {
      Value running;
      Protect([&] { running = automation::GetActiveObject(progId); }, [](const Error&) {});
      if (running.IsNil()) break;
      automation::Invoke(running, "Quit");
    }
    automation::SetInstalled(progId, true);
  }

  // The exporter of `facade` as its class.
  template <class T>
  static std::shared_ptr<T> ExporterOf(const std::shared_ptr<TKestrelExport>& facade) {
    return std::dynamic_pointer_cast<T>(facade->oExport);
  }

  // The table `reals` (id, d DOUBLE, f FLOAT) of floating-point values that 31 fixed
  // decimals would show as zeros; gives its rows as `SELECT * FROM reals ORDER BY id` should
  // show them: every value in its shortest round-trip form.
  Table CreateTinyReals() {
    Sql("CREATE TABLE reals (id INT PRIMARY KEY, d DOUBLE, f FLOAT);"
        "INSERT INTO reals VALUES (1, 2.2250738585072014e-308, 1.17549435e-38), (2, -1e-40, -1e-30),"
        " (3, 0.1, 1.5), (4, 1.5e-31, 0), (5, 1e300, 1e20)");
    return {{"1", "2.2250738585072014e-308", "1.17549e-38"},
            {"2", "-1e-40", "-0.000000000000000000000000000001"},
            {"3", "0.1", "1.5"},
            {"4", "1.5e-31", "0"},
            {"5", "1e+300", "100000000000000000000"}};
  }

  // The table `nb` (id, ti TINYINT, tu TINYINT UNSIGNED, b8 BIT(8), b64 BIT(64), t1
  // TINYINT(1), b1 BIT(1)) of values that a truth value would lose; gives its rows as
  // `SELECT * FROM nb ORDER BY id` holds them, each value as the server's number.
  Table CreateOneByteColumns() {
    Sql("CREATE TABLE nb (id INT PRIMARY KEY, ti TINYINT, tu TINYINT UNSIGNED, b8 BIT(8), b64 BIT(64),"
        " t1 TINYINT(1), b1 BIT(1));"
        "INSERT INTO nb VALUES (1, -128, 200, 5, 18446744073709551615, 1, 1),"
        " (2, 42, 1, 255, 9223372036854775808, 0, 0), (3, 127, 0, 0, 1, 1, 0)");
    return {{"1", "-128", "200", "5", "18446744073709551615", "1", "1"},
            {"2", "42", "1", "255", "9223372036854775808", "0", "0"},
            {"3", "127", "0", "0", "1", "1", "0"}};
  }

  // The rows of CreateOneByteColumns as an exporter shows them in text: the logical
  // columns (the last two) as ".T." and ".F." while the logical setting is on.
  static Table OneByteColumnsAsText(const Table& rows, bool logical) {
    Table shown = rows;
    for (std::vector<std::string>& row : shown) {
      for (std::size_t i = row.size() - 2; logical && i < row.size(); ++i) row[i] = row[i] == "1" ? ".T." : ".F.";
    }
    return shown;
  }

  // A query over two result columns of one name, x: texts from ta and numbers from tb.
  // Exported, each column shows its own values (kTwoColumnsOfOneName).
  std::shared_ptr<TKestrelQry> OpenTwoColumnsOfOneName() {
    Sql("CREATE TABLE ta (id INT, x VARCHAR(10)); CREATE TABLE tb (id INT, x INT);"
        "INSERT INTO ta VALUES (1, 'one'), (2, 'two'); INSERT INTO tb VALUES (1, 10), (2, -20);");
    return Open("SELECT ta.x, tb.x FROM ta JOIN tb ON ta.id = tb.id ORDER BY ta.id");
  }
  static inline const Table kTwoColumnsOfOneName = {{"one", "10"}, {"two", "-20"}};

  // The delimited file `path` as Python's csv module reads it with `delimiter` and
  // `quotechar` (UTF-8).
  static Table ReadCsv(const std::string& path, const std::string& delimiter, const std::string& quotechar) {
    return RunReader(
        "import csv, sys\n"
        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
        "    for row in csv.reader(f, delimiter=sys.argv[2], quotechar=sys.argv[3]):\n"
        "        print('|'.join(field.encode('utf-8').hex() for field in row) if row else '-')\n",
        {path, delimiter, quotechar});
  }

  // The cells of every table row of the page `path` as Python's html.parser reads them
  // (character references resolved).
  static Table ReadHtmlTable(const std::string& path) {
    return RunReader(
        "import sys\n"
        "from html.parser import HTMLParser\n"
        "class Cells(HTMLParser):\n"
        "    def __init__(self):\n"
        "        super().__init__(convert_charrefs=True)\n"
        "        self.rows, self.cell = [], None\n"
        "    def handle_starttag(self, tag, attrs):\n"
        "        if tag == 'tr': self.rows.append([])\n"
        "        if tag == 'td': self.cell = ''\n"
        "    def handle_endtag(self, tag):\n"
        "        if tag == 'td': self.rows[-1].append(self.cell); self.cell = None\n"
        "    def handle_data(self, data):\n"
        "        if self.cell is not None: self.cell += data\n"
        "parser = Cells()\n"
        "with open(sys.argv[1], encoding='utf-8', newline='') as f: parser.feed(f.read())\n"
        "parser.close()\n"
        "for row in parser.rows: print('|'.join(c.encode('utf-8').hex() for c in row) if row else '-')\n",
        {path});
  }

  // Runs a Python reader that prints one line per row, each field as hex, fields separated
  // by "|" ("-" for a row without fields); returns the fields decoded.
  static Table RunReader(const std::string& script, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"/usr/bin/python3", "-c", script};
    argv.insert(argv.end(), args.begin(), args.end());
    const CapturedRun run = RunCaptured(argv);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    Table rows;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> fields;
      if (line != "-") {
        std::istringstream parts(line + "|");
        for (std::string hex; std::getline(parts, hex, '|');) fields.push_back(FromHex(hex));
      }
      rows.push_back(fields);
    }
    return rows;
  }

 private:
  static std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
  }

  ScratchDir scratch_{"kestrel-export"};
  bool padRight_ = true;
};

}  // namespace kestrel::testing
