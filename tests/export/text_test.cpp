// The delimited text exporter: its bytes, the run from the current row, its callbacks,
// and values that hold its delimiters read back by Python's csv module.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "export_fixture.hpp"
#include "kestrel/error_codes.hpp"
#include "kestrel/number_text.hpp"

namespace kestrel::testing {
namespace {

// Builds a five-row item table and opens it ordered by id for every test. Row 2's NULL date and
// row 4's empty label are what make the blank date "  /  /    " and the empty field appear in the
// expected strings.
class TextExport : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    path = PathOf("out.txt");
    Sql("CREATE TABLE item (id INT PRIMARY KEY, label VARCHAR(10), price DECIMAL(6,2), born DATE);"
        "INSERT INTO item VALUES (1, 'Box', 12.50, '2011-02-19'), (2, 'Cup', 0.99, NULL),"
        " (3, 'Pen', 100.00, '1999-12-31'), (4, '', -3.10, '2000-01-01'), (5, 'Ink', 7.00, '2020-06-15');");
    // ORDER BY id fixes the row order that every expected string depends on.
    q = Open("SELECT id, label, price, born FROM item ORDER BY id");
  }
  void TearDown() override {
    // Only the query that q holds at the end is ended here, so a test that replaces q ends the old
    // one itself.
    q->End();
    ExportTest::TearDown();
  }

  // Exports `q` as text into "out.txt" with the options set by `configure` on the facade.
  std::string Export(const std::function<void(TKestrelExport&)>& configure = {}) {
    const auto facade = q->Export(1, path);
    // configure runs after the facade is created and before Start, so its options apply to this
    // run. An empty function leaves the defaults: ';' between fields, CRLF after each row, no
    // qualifier, and dates as MM/DD/YYYY.
    if (configure) configure(*facade);
    facade->Start();
    // The file is read only after Start returns, so the result is exactly what this run wrote.
    return ReadFile(path);
  }

  // The query the tests export. A test that assigns a new query here ends the previous one first.
  std::shared_ptr<TKestrelQry> q;
  std::string path;  // in the scratch directory
};

// Each case builds a fresh facade, so the options set by one case do not carry over to the next.
TEST_F(TextExport, WritesTheRowsInTheFormatTheOptionsGive) {
  struct Case {
    const char* name;
    std::function<void(TKestrelExport&)> configure;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"defaults", {},
       "1;Box;12.50;02/19/2011\r\n2;Cup;0.99;  /  /    \r\n3;Pen;100.00;12/31/1999\r\n4;;-3.10;01/01/2000\r\n"
       "5;Ink;7.00;06/15/2020\r\n"},
      {"qualifier and delimiter",
       [](TKestrelExport& e) {
         e.Send("_cTextQualifer", {"\""});
         // A two-character delimiter is written as it stands between the qualified fields.
         e.Send("_cFieldDelimiter", {", "});
         e.Send("_cRowDelimiter", {"\n"});
       },
       "\"1\", \"Box\", \"12.50\", \"02/19/2011\"\n\"2\", \"Cup\", \"0.99\", \"  /  /    \"\n"
       "\"3\", \"Pen\", \"100.00\", \"12/31/1999\"\n\"4\", \"\", \"-3.10\", \"01/01/2000\"\n"
       "\"5\", \"Ink\", \"7.00\", \"06/15/2020\"\n"},
      {"no delimiter", [](TKestrelExport& e) { e.Send("_cFieldDelimiter", {""}); },
       "1Box12.5002/19/2011\r\n2Cup0.99  /  /    \r\n3Pen100.0012/31/1999\r\n4-3.1001/01/2000\r\n5Ink7.0006/15/2020\r\n"},
      {"header widths of the named columns",
       [](TKestrelExport& e) {
         // Each header name is padded to its column's width. id (INT) gives 11 characters ("id"
         // and 9 blanks), price (DECIMAL(6,2)) gives 8 and born (DATE) gives 10. The unknown
         // "nosuch" is written bare and gets an empty field in every row.
         e.oExport->lAddHeader = true;
         // The list picks and orders the columns. "nosuch" is no column of the result, yet it
         // keeps its place as an empty field.
         e.aColumns = Array{Value("id"), Value("price"), Value("born"), Value("nosuch")};
       },
       "id         ;price   ;born      ;nosuch\r\n1;12.50;02/19/2011;\r\n2;0.99;  /  /    ;\r\n3;100.00;12/31/1999;\r\n"
       "4;-3.10;01/01/2000;\r\n5;7.00;06/15/2020;\r\n"},
      {"header qualified", [](TKestrelExport& e) {
         e.oExport->lAddHeader = true;
         // The qualifier wraps the padded header name, so the blanks sit inside the quotes.
         e.Send("_cTextQualifer", {"'"});
         e.aColumns = Array{Value("id")};
       },
       "'id         '\r\n'1'\r\n'2'\r\n'3'\r\n'4'\r\n'5'\r\n"},
  };
  for (const Case& c : cases) {
    // A run leaves the query at its end, so without GoTop every case after the first would write
    // an empty file.
    q->GoTop();
    EXPECT_EQ(Export(c.configure), c.expected) << c.name;
  }
  // TakeCodes collects the codes raised over all five cases. Only the header-widths case names an
  // unknown column, so exactly one code is expected.
  EXPECT_EQ(TakeCodes(), std::vector<int>{kErrNoSuchColumn}) << "once, for the unknown name";
}

// Header names are fitted to the width in characters. "größe_wert" has 10 characters in an INT
// column of 11, so it gains one blank. Eleven ñ in a DATE column of 10 lose one.
// "description_long" is cut to 11 characters.
TEST_F(TextExport, HeaderNamesAreFittedToTheWidthInCharacters) {
  // The fixture's query is ended before q is replaced, because TearDown ends only the replacement.
  q->End();
  // INT has width 11 and DATE width 10; the names are counted in UTF-8 characters.
  q = Open("SELECT id AS `größe_wert`, born AS `ñññññññññññ`, id AS `description_long` FROM item WHERE id = 1");
  Export([](TKestrelExport& e) { e.oExport->lAddHeader = true; });
  EXPECT_EQ(ReadFile(path), "größe_wert ;ññññññññññ;description\r\n1;02/19/2011;1\r\n");
}

TEST_F(TextExport, PaddedValuesAndTheHeaderCountCharacters) {
  // With right padding on, every value is padded to the VARCHAR(6) width in characters. "ünï"
  // gains three blanks, and six four-byte emoji already fill the width.
  K_SETPADRIGHT(true);
  Sql("CREATE TABLE word (w VARCHAR(6)); INSERT INTO word VALUES ('ünï'), ('abc'), ('😀😀😀😀😀😀');");
  auto words = Open("SELECT w AS wörd FROM word");
  const auto facade = words->Export(1, path);
  facade->oExport->lAddHeader = true;
  facade->Start();
  EXPECT_EQ(ReadFile(path), "wörd  \r\nünï   \r\nabc   \r\n😀😀😀😀😀😀\r\n");
  // words is not q, so TearDown would not end it.
  words->End();
}

TEST_F(TextExport, TheRunStartsAtTheCurrentRowAndLeavesTheQueryAtItsEnd) {
  // The run begins at row 3, so rows 1 and 2 never reach the file.
  q->GoTo(3);
  int ends = 0;
  // Counts how often the query signals its end during the run; the run is expected to trigger it
  // once.
  q->bEof = Closure([&ends](const Args&) {
    ++ends;
    return Value();
  });
  // The third argument is the column list, so only id is written.
  const auto facade = q->Export(1, path, Array{Value("id")});
  facade->Start();
  EXPECT_EQ(ReadFile(path), "3\r\n4\r\n5\r\n");
  EXPECT_TRUE(q->Eof());
  EXPECT_EQ(q->RecNo(), 5);
  EXPECT_EQ(ends, 1);
  // The second run starts where the first left the query, past row 5, so it has no rows. It
  // replaces the file, which ends up empty.
  facade->Start();
  EXPECT_EQ(ReadFile(path), "") << "a second run finds the query at its end";
}

TEST_F(TextExport, TheCallbacksGetTheExporterTheCounterAndTheLine) {
  // Starting at row 4 shows that the counter passed to bOnRow counts the rows of this run: row 4
  // gets 1 and row 5 gets 2.
  q->GoTo(4);
  std::vector<std::string> calls;
  const auto facade = q->Export(1, path, Array{Value("id"), Value("label")});
  const auto exporter = facade->oExport;
  facade->bOnStart = Closure([&](const Args& a) {
    calls.push_back("start");
    EXPECT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].As<TKestrelExport>(), exporter);
    return Value();
  });
  facade->bOnRow = Closure([&](const Args& a) {
    EXPECT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].As<TKestrelExport>(), exporter);
    // The third argument is the row's whole line including its delimiter. Row 4's empty label
    // makes it "4|\r\n".
    calls.push_back("row " + std::to_string(a[1].AsNumber().AsInt()) + " " + a[2].AsText());
    exporter->Write("#", true);  // lands before the row's line
    return Value(false);         // results are ignored
  });
  facade->bOnEnd = Closure([&](const Args& a) {
    calls.push_back("end");
    EXPECT_EQ(a[0].As<TKestrelExport>(), exporter);
    // Without the second argument Write appends the row delimiter, so "tail" returns 6: four
    // characters and CRLF. The "#" above was written with true and got none.
    EXPECT_EQ(exporter->Write("tail"), 6);
    return Value();
  });
  // The delimiter is sent to the exporter itself rather than to the facade, and it still governs
  // the run.
  exporter->Send("_cFieldDelimiter", {"|"});
  facade->Start();
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "row 1 4|\r\n", "row 2 5|Ink\r\n", "end"}));
  EXPECT_EQ(ReadFile(path), "#4|\r\n#5|Ink\r\ntail\r\n");
  // After the run the exporter's file handle is nil.
  EXPECT_TRUE(exporter->hFile.IsNil()) << "closed";
}

TEST_F(TextExport, AQueryAtItsEndWritesTheHeaderAlone) {
  // GoBottom then Skip moves the query past its last row, so the run has no rows. It writes the
  // padded header alone and never calls bOnRow.
  q->GoBottom();
  q->Skip();
  int rows = 0;
  const auto facade = q->Export(1, path, Array{Value("id")});
  facade->bOnRow = Closure([&rows](const Args&) {
    ++rows;
    return Value();
  });
  facade->oExport->lAddHeader = true;
  facade->Start();
  EXPECT_EQ(ReadFile(path), "id         \r\n");
  EXPECT_EQ(rows, 0);
}

TEST_F(TextExport, AnExistingFileIsReplacedOrAppendedTo) {
  // The 500 bytes already in the file must all be gone after a default run, not just overwritten
  // at the start.
  WriteFile(path, std::string(500, 'x'));
  const auto facade = q->Export(1, path, Array{Value("id")});
  facade->Start();
  EXPECT_EQ(ReadFile(path), "1\r\n2\r\n3\r\n4\r\n5\r\n");
  // The query is moved back to row 5 so that the appended run adds that row alone.
  q->GoTo(5);
  // _lAppend, sent through the facade, makes the next run add to the end of the file instead of
  // replacing it.
  facade->Send("_lAppend", {true});
  facade->Start();
  EXPECT_EQ(ReadFile(path), "1\r\n2\r\n3\r\n4\r\n5\r\n5\r\n");
}

TEST_F(TextExport, AnEditedRowExportsAsTheUserWroteIt) {
  q->GoTo(2);
  // The edits to row 2 are made in the query before the run, and the run writes them rather than
  // the stored values.
  q->FieldPut("label", "Mug");
  q->FieldPut("price", Value(Val("1.25")));
  EXPECT_EQ(Export([](TKestrelExport& e) { e.aColumns = Array{Value("label"), Value("price")}; }),
            "Mug;1.25\r\nPen;100.00\r\n;-3.10\r\nInk;7.00\r\n");
}

// No shared table: each test below creates and opens its own.
class TextExportValues : public ExportTest {};

TEST_F(TextExportValues, ValuesHoldingTheDelimitersReadBackWithPythonsCsv) {
  // The values hold the field delimiter, the qualifier, CRLF, an apostrophe, markup, an empty
  // string, non-ASCII text and a trailing blank. Each must come back unchanged from a csv reader
  // using ';' and '"'.
  const std::vector<std::string> values = {
      "a;b",  "say \"hi\"", "line1\r\nline2", "<script>alert(1)</script>", "it's",
      "\"",   "",           "ünï ✓ 😀",        "trailing ",                  "\"\";;\r\n"};
  Sql("CREATE TABLE odd (id INT PRIMARY KEY, txt TEXT)");
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Each value is escaped for its SQL literal with the connection's handle. Its index becomes
    // the id, which the ORDER BY below follows.
    srv->SqlQuery("INSERT INTO odd VALUES (" + std::to_string(i) + ", '" + MYSQLESCAPE(values[i], srv->hMysql) + "')");
  }
  auto q = Open("SELECT txt, id FROM odd ORDER BY id");
  const std::string path = PathOf("odd.csv");
  const auto facade = q->Export(1, path);
  facade->Send("_cTextQualifer", {"\""});
  facade->oExport->lAddHeader = true;
  facade->Start();
  // The reader can recover a '"' inside a value only if the exporter doubled it within the
  // qualified field.
  const Table rows = ReadCsv(path, ";", "\"");
  ASSERT_EQ(rows.size(), values.size() + 1);
  // The header is padded to the TEXT column's width, so only its first three characters are
  // compared.
  EXPECT_EQ(rows[0][0].substr(0, 3), "txt");
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(rows[i + 1], (std::vector<std::string>{values[i], std::to_string(i)})) << i;
  }
  EXPECT_TRUE(TakeCodes().empty());
  q->End();
}

// One-byte integers and bits wider than one keep their numbers; only TINYINT(1) and BIT(1)
// show as logical values, and only while the setting is on.
TEST_F(TextExportValues, OneByteIntegersAndBitsKeepTheirNumbers) {
  const Table rows = CreateOneByteColumns();
  for (const bool logical : {true, false}) {
    SCOPED_TRACE(logical ? "logical on" : "logical off");
    // The setting is applied before Open, and each pass opens a fresh query under it.
    K_LOGICALVALUE(logical);
    auto q = Open("SELECT * FROM nb ORDER BY id");
    // Both passes use the same path, so the second run replaces the first pass's file.
    const std::string path = PathOf("numbers.csv");
    q->Export(1, path)->Start();
    EXPECT_EQ(ReadCsv(path, ";", "\""), OneByteColumnsAsText(rows, logical));
    EXPECT_TRUE(TakeCodes().empty());
    q->End();
  }
}

TEST_F(TextExportValues, TwoColumnsOfOneNameEachKeepTheirOwnValuesAndWidths) {
  const auto q = OpenTwoColumnsOfOneName();
  const struct {
    const char* name;
    Value columns;
  } cases[] = {{"every column", Value()}, {"a list naming x twice", Array{Value("x"), Value("X")}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    q->GoTop();
    const std::string path = PathOf("same.csv");
    const auto facade = q->Export(1, path, c.columns);
    facade->oExport->lAddHeader = true;
    facade->Start();
    Table expected = kTwoColumnsOfOneName;
    // The header fields are padded to each column's own width: 10 for the VARCHAR(10) and 11 for
    // the INT.
    expected.insert(expected.begin(), {"x" + std::string(9, ' '), "x" + std::string(10, ' ')});
    // With a list, the second header shows the name as the list wrote it, "X".
    if (c.columns.IsArray()) expected[0][1][0] = 'X';
    EXPECT_EQ(ReadCsv(path, ";", "\""), expected) << "each header as wide as its own column: VARCHAR(10), INT";
    EXPECT_TRUE(TakeCodes().empty());
  }
  q->End();
}

TEST_F(TextExportValues, ALongerQualifierIsDoubledToo) {
  // The SQL literal holds a, two apostrophes, then b. With the qualifier '' each occurrence inside
  // the value is doubled, giving a''''b, which is then wrapped in '' on both sides.
  auto q = Open("SELECT 'a''''b' AS v");
  const std::string path = PathOf("q.txt");
  const auto facade = q->Export(1, path);
  facade->Send("_cTextQualifer", {"''"});
  facade->Start();
  EXPECT_EQ(ReadFile(path), "''a''''b''\r\n");
  q->End();
}

TEST_F(TextExportValues, FloatingPointValuesShowInTheirShortestForm) {
  const Table expected = CreateTinyReals();
  auto q = Open("SELECT * FROM reals ORDER BY id");
  const std::string path = PathOf("reals.csv");
  q->Export(1, path)->Start();
  EXPECT_EQ(ReadCsv(path, ";", "\""), expected);
  EXPECT_TRUE(TakeCodes().empty());
  q->End();
}

// Numbers go out digit for digit, whatever holds them: a DECIMAL wider than a double, the
// largest BIGINT UNSIGNED, an integer past 2^53, tiny and negative decimals; dates in the
// date format, NULL as blanks; each with and without a picture and a qualifier.
TEST_F(TextExportValues, NumbersAndDatesKeepEveryDigitWithOrWithoutPictures) {
  // Zero is written with its column's scale: "0.0000000000" for DECIMAL(40,10) and "0.00" for
  // DECIMAL(8,2). The year-1 date is kept.
  Sql("CREATE TABLE kinds (id INT PRIMARY KEY, wide DECIMAL(40,10), big BIGINT UNSIGNED, cents DECIMAL(8,2),"
      " born DATE NULL);"
      "INSERT INTO kinds VALUES (1, 123456789012345678901234567890.0123456789, 18446744073709551615, -0.05,"
      " '2024-02-29'), (2, -0.0000000001, 9007199254740993, 999999.99, NULL), (3, 0, 0, 0, '0001-01-01')");
  auto q = Open("SELECT * FROM kinds ORDER BY id");
  const std::string path = PathOf("kinds.txt");
  const auto plain = q->Export(1, path);
  plain->Start();
  EXPECT_EQ(ReadFile(path),
            "1;123456789012345678901234567890.0123456789;18446744073709551615;-0.05;02/29/2024\r\n"
            "2;-0.0000000001;9007199254740993;999999.99;  /  /    \r\n"
            "3;0.0000000000;0;0.00;01/01/0001\r\n");
  // The first run left the query at its end.
  q->GoTop();
  // Pictures are matched by position over all columns, since the empty list means every column. id
  // gets "@Z 99", giving " 1". cents gets "@E 9,999,999.9": -0.05 shows as -0,1 and 999999.99 as
  // 1.000.000,0. born gets "@E", giving DD/MM/YYYY, and the NULL date keeps its blanks.
  const auto pictured = q->Export(1, path, {}, Array{Value("@Z 99"), Value(), Value(), Value("@E 9,999,999.9"),
                                                      Value("@E")});
  // The qualifier wraps every field, numbers included.
  pictured->Send("_cTextQualifer", {"|"});
  pictured->Start();
  EXPECT_EQ(ReadFile(path),
            "| 1|;|123456789012345678901234567890.0123456789|;|18446744073709551615|;|       -0,1|;|29/02/2024|\r\n"
            "| 2|;|-0.0000000001|;|9007199254740993|;|1.000.000,0|;|  /  /    |\r\n"
            "| 3|;|0.0000000000|;|0|;|        0,0|;|01/01/0001|\r\n");
  EXPECT_TRUE(TakeCodes().empty());
  q->End();
}

}  // namespace
}  // namespace kestrel::testing
