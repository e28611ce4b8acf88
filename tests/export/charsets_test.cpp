// Texts of a connection in another character set than UTF-8 (latin1, GBK) reach every format
// that declares UTF-8 (the HTML page, the DBF table, the workbook, the document) as the
// characters the table holds, read back with the readers a user opens them with; bytes of
// binary columns that are no UTF-8 become U+FFFD in the page.
#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dbf_reader.hpp"
#include "export_fixture.hpp"
#include "kestrel/dbf_table.hpp"

namespace kestrel::testing {
namespace {

// A session and the rows of `words` it can receive: the characters its set holds.
struct Session {
  const char* names;  // the SET NAMES statement
  const char* rows;   // the ids of the rows whose words the set holds
  std::vector<std::string> words;
};

// latin1 is the server's Windows-1252, whose undefined 0x81 stands for U+0081.
const std::vector<Session> kSessions = {
    {"SET NAMES latin1", "1, 3, 4", {"caf\xC3\xA9", "\xE2\x82\xAC 5", "\xC2\x81|\xC3\xBF"}},
    {"SET NAMES gbk", "1, 2", {"caf\xC3\xA9", "\xE4\xB8\xAD\xE6\x96\x87"}},
};

const std::string kHeader = "caf\xC3\xA9";  // the column's alias, in UTF-8

class ExportCharsets : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    Sql("CREATE TABLE words (id INT PRIMARY KEY, w VARCHAR(12) CHARACTER SET utf8mb4);"
        "INSERT INTO words VALUES (1, 'caf\xC3\xA9'), (2, '\xE4\xB8\xAD\xE6\x96\x87'), (3, '\xE2\x82\xAC 5'),"
        " (4, '\xC2\x81|\xC3\xBF')");
  }

  void TearDown() override {
    dbf::CloseAllAreas();
    EndAutomationApplication("Excel.Application");
    EndAutomationApplication("Word.Application");
    ExportTest::TearDown();
  }

  // Exports the words of `session`'s rows (under the alias "café", written in the session's
  // set) with `type` into `file`, from a query opened in that session.
  void ExportWords(const Session& session, int type, const std::string& file, const char* column = nullptr) {
    ASSERT_TRUE(srv->SqlQuery(session.names));
    const std::string select = column ? std::string("SELECT ") + column
                                      : std::string("SELECT w AS `caf") + AliasTail(session) + "`";
    auto q = Open((select + " FROM words WHERE id IN (" + session.rows + ") ORDER BY id").c_str());
    ASSERT_TRUE(q);
    q->Export(type, file)->Start();
    q->End();
    ASSERT_TRUE(srv->SqlQuery("SET NAMES utf8mb4"));
  }

  // The "é" of the alias in the session's set: the statement's text is in that set.
  static std::string AliasTail(const Session& session) {
    return std::string(session.names) == "SET NAMES gbk" ? "\xA8\xA6" : "\xE9";
  }

  static Table Expected(const Session& session, bool header) {
    Table rows;
    if (header) rows.push_back({kHeader});
    for (const std::string& word : session.words) rows.push_back({word});
    return rows;
  }
};

TEST_F(ExportCharsets, ThePageTheWorkbookAndTheDocumentHoldUtf8) {
  struct Format {
    int type;
    const char* file;
    const char* reader;  // a Python reader printing each row's cells in hex ("" : html.parser)
  };
  const std::vector<Format> formats = {
      {TKestrelExport::kHtml, "words.html", ""},
      {TKestrelExport::kSpreadsheet, "words.xlsx",
       "import sys, openpyxl\n"
       "for row in openpyxl.load_workbook(sys.argv[1]).active.iter_rows(values_only=True):\n"
       "    print('|'.join(str(v).encode('utf-8').hex() for v in row))\n"},
      {TKestrelExport::kWord, "words.docx",
       "import sys, docx\n"
       "for t in docx.Document(sys.argv[1]).tables:\n"
       "    for r in t.rows: print('|'.join(c.text.encode('utf-8').hex() for c in r.cells))\n"},
  };
  for (const Format& format : formats) {
    for (const Session& session : kSessions) {
      SCOPED_TRACE(std::string(session.names) + " " + format.file);
      const std::string path = PathOf(format.file);
      ExportWords(session, format.type, path);
      const Table read = *format.reader ? RunReader(format.reader, {path}) : ReadHtmlTable(path);
      EXPECT_EQ(read, Expected(session, true));
      EXPECT_TRUE(TakeCodes().empty());
    }
  }
}

TEST_F(ExportCharsets, TheDbfTableHoldsUtf8InFieldsWideEnoughForIt) {
  for (const Session& session : kSessions) {
    SCOPED_TRACE(session.names);
    const std::string path = PathOf("words.dbf");
    ExportWords(session, TKestrelExport::kDbf, path, "w");
    dbf::CloseAllAreas();
    const DbfRead read = ReadDbf(path);
    std::vector<std::vector<std::string>> expected;
    for (const std::string& word : session.words) expected.push_back({"s:" + word});
    EXPECT_EQ(read.rows, expected);
    ASSERT_EQ(read.fields.size(), 1u);
    EXPECT_EQ(read.fields[0].length, 12) << "12 characters, none wider than the column's width";
    EXPECT_TRUE(TakeCodes().empty());
  }
}

TEST_F(ExportCharsets, AFieldIsAsWideAsItsWidestValueInUtf8) {
  Sql("CREATE TABLE wide (w VARCHAR(4) CHARACTER SET utf8mb4);"
      "INSERT INTO wide VALUES ('\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC'), ('ab')");
  ASSERT_TRUE(srv->SqlQuery("SET NAMES latin1"));
  auto q = Open("SELECT w FROM wide ORDER BY LENGTH(w) DESC");
  const std::string path = PathOf("wide.dbf");
  q->Export(TKestrelExport::kDbf, path)->Start();
  q->End();
  dbf::CloseAllAreas();
  const DbfRead read = ReadDbf(path);
  ASSERT_EQ(read.fields.size(), 1u);
  EXPECT_EQ(read.fields[0].length, 12) << "four euro signs take one byte each in latin1, three in UTF-8";
  EXPECT_EQ(read.rows, (std::vector<std::vector<std::string>>{{"s:\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"},
                                                              {"s:ab"}}));
  EXPECT_TRUE(TakeCodes().empty());
}

// Every character set the server has: the page holds what the server itself gives when it
// converts the texts to that set and back to UTF-8 (a character the set lacks is "?" both
// ways). The sets a client cannot use (UTF-16, UTF-32) arrive unconverted from columns in
// those sets.
TEST_F(ExportCharsets, EverySetComesBackAsTheServerConvertsIt) {
  Sql("CREATE TABLE sample (w VARCHAR(64) CHARACTER SET utf8mb4);"
      "INSERT INTO sample VALUES ('A~ \xC3\xA9\xE2\x82\xAC\xC3\xBF\xE2\x84\xA2\xCE\xA9\xC2\x81"
      "\xE6\x97\xA5\xE6\x9C\xAC\xE4\xB8\xAD\xE6\x96\x87\xED\x95\x9C\xD0\x96\xE3\x81\x8B"
      "\xEF\xBD\xB6\xC2\xA5\xC2\xA9\xF0\x9F\x98\x80 {}[]@`')");
  std::vector<std::string> sets;
  std::istringstream names(
      Sql("SELECT CHARACTER_SET_NAME FROM information_schema.CHARACTER_SETS WHERE CHARACTER_SET_NAME <> 'binary'"
          " ORDER BY 1"));
  for (std::string name; std::getline(names, name);) sets.push_back(name);
  ASSERT_GT(sets.size(), 30u);
  const std::vector<std::string> wide = {"ucs2", "utf16", "utf16le", "utf32"};
  for (const std::string& set : sets) {
    SCOPED_TRACE(set);
    const std::string expected = Sql("SELECT CONVERT(CONVERT(w USING " + set + ") USING utf8mb4) FROM sample");
    const bool isWide = std::find(wide.begin(), wide.end(), set) != wide.end();
    ASSERT_TRUE(srv->SqlQuery(isWide ? "SET character_set_results = NULL" : "SET NAMES " + set));
    auto q = Open(isWide ? ("SELECT CONVERT(w USING " + set + ") AS w FROM sample").c_str() : "SELECT w FROM sample");
    const std::string path = PathOf("sample.html");
    q->Export(TKestrelExport::kHtml, path)->Start();
    q->End();
    ASSERT_TRUE(srv->SqlQuery("SET NAMES utf8mb4"));
    EXPECT_EQ(ReadHtmlTable(path), (Table{{"w"}, {expected}}));
    EXPECT_TRUE(TakeCodes().empty());
  }
}

// Valid UTF-8 of a binary column stays; every other byte becomes U+FFFD, whatever the
// session's set.
TEST_F(ExportCharsets, BytesOfABinaryColumnThatAreNoUtf8BecomeU_FFFDInTheHtmlPage) {
  const std::string replacement = "\xEF\xBF\xBD";
  for (const char* names : {"SET NAMES utf8mb4", "SET NAMES latin1", "SET NAMES gbk"}) {
    SCOPED_TRACE(names);
    ASSERT_TRUE(srv->SqlQuery(names));
    auto q = Open("SELECT X'80FF41C3A9C3' AS b");
    const std::string path = PathOf("bytes.html");
    q->Export(TKestrelExport::kHtml, path)->Start();
    q->End();
    EXPECT_EQ(ReadHtmlTable(path), (Table{{"b"}, {replacement + replacement + "A\xC3\xA9" + replacement}}));
    EXPECT_TRUE(TakeCodes().empty());
  }
}

}  // namespace
}  // namespace kestrel::testing
