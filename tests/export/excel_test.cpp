// The spreadsheet exporter: the workbook it has the spreadsheet model save, read back with
// openpyxl (values and cell types per column, header, formats, widths, totals), numbers
// that travel as exact text, pasted texts, the blocks of the paste, the application's
// language, and the failures with their recovery.
#include <clocale>
#include <condition_variable>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "automation.hpp"
#include "clipboard.hpp"
#include "excel/excel_application.hpp"
#include "export/tkestexp_excel_pictures.hpp"
#include "export_fixture.hpp"
#include "kestrel/error_codes.hpp"
#include "kestrel/tkestexp_excel.hpp"
#include "thread_locale.hpp"

namespace kestrel::testing {
namespace {

using automation::excel::ExcelApplication;

// One cell as openpyxl reads it.
struct ReadCell {
  std::string type;  // openpyxl's data type: n number, s text, b logical, d date, f formula
  std::string value;  // numbers as Python's repr, dates as YYYY-MM-DD, logicals TRUE/FALSE
  std::string numberFormat;
  bool bold = false;
  std::string bottomBorder;  // "medium", ... or ""
  std::string alignment;     // "right", ... or ""
  bool wrap = false;
};

// A workbook as openpyxl reads it: its cells by reference ("C2") and column widths.
struct ReadBook {
  std::map<std::string, ReadCell> cells;
  std::map<std::string, double> widths;
  // Returns a shared empty cell for a reference the reader didn't print, so a missing cell
  // compares as empty type and value instead of failing the lookup.
  const ReadCell& At(const std::string& ref) const {
    static const ReadCell kNone;
    const auto it = cells.find(ref);
    return it == cells.end() ? kNone : it->second;
  }
};

class ExcelExport : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    // Every test writes the same book.xlsx under the test directory unless it names another file.
    path = PathOf("book.xlsx");
  }
  void TearDown() override {
    // Ends Excel.Application through automation so one test's application, started or attached,
    // doesn't carry into the next.
    EndAutomationApplication("Excel.Application");
    ExportTest::TearDown();
  }

  // A running instance that the exporter will attach to.
  static std::shared_ptr<ExcelApplication> RunningInstance() {
    // Made before the exporter, so the exporter finds it already running; the language test then
    // expects lOpened true and the instance still running after the run.
    return automation::CreateObject("Excel.Application").As<ExcelApplication>();
  }

  ReadBook Read(const std::string& file) {
    // Prints one line for each cell that has a value, a bold font or a bottom border, and one for
    // each set column width; every field is hex-encoded UTF-8 so a | or a line break inside a
    // value can't split the line, and the fields arrive here decoded, as the comparisons below
    // show.
    const Table rows = RunReader(
        "import sys, datetime, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
        "h = lambda s: str(s).encode('utf-8').hex()\n"
        "for row in ws.iter_rows():\n"
        "    for c in row:\n"
        "        v = c.value\n"
        "        if v is None and not c.font.b and c.border.bottom.style is None: continue\n"
        "        if isinstance(v, datetime.datetime): v = v.date().isoformat()\n"
        "        elif isinstance(v, bool): v = 'TRUE' if v else 'FALSE'\n"
        "        elif isinstance(v, float): v = repr(v)\n"
        "        elif v is None: v = ''\n"
        "        print('|'.join(h(x) for x in [c.coordinate, c.data_type, v, c.number_format,\n"
        "              'B' if c.font.b else '', c.border.bottom.style or '', c.alignment.horizontal or '',\n"
        "              'W' if c.alignment.wrap_text else '']))\n"
        "for letter, d in ws.column_dimensions.items():\n"
        "    if d.width: print('|'.join(h(x) for x in ['#' + letter, repr(d.width)]))\n",
        {file});
    ReadBook book;
    for (const std::vector<std::string>& row : rows) {
      // Width lines have two fields, the first being # and the column letter; cell lines have
      // eight, in the order the script prints them.
      if (row.size() == 2 && row[0].front() == '#') {
        book.widths[row[0].substr(1)] = std::stod(row[1]);
      } else if (row.size() == 8) {
        // The fields fill ReadCell in order; B and W mark bold and wrapped.
        book.cells[row[0]] = {row[1], row[2], row[3], row[4] == "B", row[5], row[6], row[7] == "W"};
      } else {
        ADD_FAILURE() << "unexpected reader line";
      }
    }
    return book;
  }

  // One cell as a test expects openpyxl to read it.
  struct ExpectedCell {
    const char* ref;
    const char* type;
    const char* value;
  };
  // Compares only type and value; formats, fonts and widths are checked separately where a test
  // needs them.
  static void ExpectCells(const ReadBook& book, const std::vector<ExpectedCell>& cells) {
    for (const ExpectedCell& c : cells) {
      EXPECT_EQ(book.At(c.ref).type, c.type) << c.ref;
      EXPECT_EQ(book.At(c.ref).value, c.value) << c.ref;
    }
  }

  std::string path;
};

TEST_F(ExcelExport, WritesEveryColumnWithItsTypeHeaderFormatAndWidth) {
  Sql("CREATE TABLE item (id INT NOT NULL, price DECIMAL(10,2), name VARCHAR(20), born DATE, ok TINYINT(1),"
      " note TEXT);"
      "INSERT INTO item VALUES (1, 1234.5, 'bolt', '2024-02-29', 1, 'long text'),"
      " (2, -0.25, 'nut', '1999-12-31', 0, ''), (3, NULL, NULL, NULL, NULL, NULL);");
  auto q = Open("SELECT id, price, name, born, ok, note FROM item ORDER BY id");
  // Runs under a German locale for this thread, so the picture 999.999,99 uses that locale's
  // separators.
  ThreadLocale german("de_DE.UTF-8");
  // Pictures are given per column in result order, nil where a column has none: price gets a
  // number picture, born a date picture.
  const auto facade = q->Export(TKestrelExport::kSpreadsheet, path, Value(),
                                Array{Value(), Value("999.999,99"), Value(), Value("dd.mm.yyyy")});
  // The spreadsheet kind must put this exporter type behind the facade.
  ASSERT_TRUE(ExporterOf<TKestrelToExcel>(facade));
  facade->Start();
  // No error codes may be reported; a failed run would leave a stale or missing workbook to read.
  ASSERT_EQ(TakeCodes(), std::vector<int>());
  EXPECT_TRUE(q->Eof());
  const ReadBook book = Read(path);
  const char* names[] = {"id", "price", "name", "born", "ok", "note"};
  // Every header cell is a bold text with a medium bottom border.
  for (int i = 0; i < 6; ++i) {
    const ReadCell& header = book.At(std::string(1, static_cast<char>('A' + i)) + "1");
    EXPECT_EQ(header.value, names[i]);
    EXPECT_EQ(header.type, "s");
    EXPECT_TRUE(header.bold);
    EXPECT_EQ(header.bottomBorder, "medium");
  }
  EXPECT_EQ(book.At("A2").type, "n");
  EXPECT_EQ(book.At("A2").value, "1");
  // The NOT NULL integer gets format 0 and right alignment.
  EXPECT_EQ(book.At("A2").numberFormat, "0");
  EXPECT_EQ(book.At("A2").alignment, "right");
  EXPECT_EQ(book.At("B2").value, "1234.5");
  EXPECT_EQ(book.At("B2").numberFormat, "#,##0.00") << "written with the locale's separators, stored in the file's";
  EXPECT_EQ(book.At("B3").value, "-0.25");
  EXPECT_EQ(book.At("C2").type, "s");
  EXPECT_EQ(book.At("C2").value, "bolt");
  EXPECT_EQ(book.At("D2").type, "d");
  EXPECT_EQ(book.At("D2").value, "2024-02-29");
  EXPECT_EQ(book.At("D3").value, "1999-12-31");
  EXPECT_EQ(book.At("D2").numberFormat, "dd.mm.yyyy") << "the language's date letters stored as the file's";
  EXPECT_EQ(book.At("E2").type, "b");
  EXPECT_EQ(book.At("E2").value, "TRUE");
  EXPECT_EQ(book.At("E3").value, "FALSE");
  EXPECT_EQ(book.At("F2").value, "long text");
  // The TEXT column's cells wrap.
  EXPECT_TRUE(book.At("F2").wrap);
  EXPECT_EQ(book.At("A4").value, "3");
  EXPECT_EQ(book.At("B4").value, "0") << "NULL reads as the empty number";
  EXPECT_EQ(book.At("C4").type, "") << "an empty text makes no cell";
  ASSERT_TRUE(book.widths.count("C"));
  // VARCHAR(20) gives 20 + 2 = 22 characters.
  EXPECT_NEAR(book.widths.at("C"), 22, 1) << "the width in characters plus 2";
  EXPECT_NEAR(book.widths.at("F"), 254, 1);
  EXPECT_EQ(book.cells.count("A5"), 0u) << "no totals row unless asked";
}

TEST_F(ExcelExport, AColumnWidthStopsAtTheSpreadsheetsWidestInsteadOfFailingTheRun) {
  Sql("CREATE TABLE w (v252 VARCHAR(252), v253 VARCHAR(253), v254 VARCHAR(254)) DEFAULT CHARSET=utf8mb4;"
      "INSERT INTO w VALUES ('a', 'b', 'c');");
  auto q = Open("SELECT v252, v253, v254 FROM w");
  // The run must finish without error instead of failing on a width the spreadsheet refuses.
  q->Export(TKestrelExport::kSpreadsheet, path)->Start();
  ASSERT_EQ(TakeCodes(), std::vector<int>());
  const ReadBook book = Read(path);
  const struct {
    const char* column;
    double width;
  } cases[] = {{"A", 254}, {"B", 255}, {"C", 255}};
  for (const auto& c : cases) {
    ASSERT_TRUE(book.widths.count(c.column)) << c.column;
    EXPECT_NEAR(book.widths.at(c.column), c.width, 1) << c.column;
  }
  EXPECT_EQ(book.At("C2").value, "c");
}

TEST_F(ExcelExport, TheTotalsRowSumsTheNumberColumnsUnderOrWithoutTheHeader) {
  Sql("CREATE TABLE t (name VARCHAR(5), code VARCHAR(5), amount INT);");
  // Ten rows with amounts 1 to 10; only amount is a number column.
  for (int i = 1; i <= 10; ++i) Sql("INSERT INTO t VALUES ('n', 'c', " + std::to_string(i) + ");");
  for (const bool header : {true, false}) {
    SCOPED_TRACE(header ? "with header" : "without header");
    auto q = Open("SELECT name, code, amount FROM t");
    const auto facade = q->Export(2, path);
    // lAddHeader is set on the exporter behind the facade, while totals are switched on through
    // the facade's _lMakeTotals.
    facade->oExport->lAddHeader = header;
    facade->Send("_lMakeTotals", {true});
    Value endArgs;
    // Keeps the end callback's arguments as an array so the application and the totals row it
    // reports can be checked.
    facade->bOnEnd = Closure([&](const Args& args) {
      endArgs = Array::FromItems(args);
      return Value();
    });
    facade->Start();
    ASSERT_EQ(TakeCodes(), std::vector<int>());
    const ReadBook book = Read(path);
    // The totals row follows the last data row: with the header the data fill rows 2 to 11 and the
    // totals land on 12; without it, rows 1 to 10 and 11.
    const std::string totals = header ? "12" : "11";
    EXPECT_EQ(book.At("C" + totals).type, "f");
    EXPECT_EQ(book.At("C" + totals).value, header ? "=SUM(C2:C11)" : "=SUM(C1:C10)");
    EXPECT_TRUE(book.At("C" + totals).bold);
    EXPECT_EQ(book.At("A" + totals).type, "") << "other columns of the totals row stay empty";
    const std::string last = header ? "11" : "10";
    // The last data row, not the totals row, carries the medium bottom border across the columns.
    EXPECT_EQ(book.At("A" + last).bottomBorder, "medium");
    EXPECT_EQ(book.At("C" + last).bottomBorder, "medium");
    const Array end = endArgs.AsArray();
    // At(2) is the totals row's number in both cases, and At(1) is the spreadsheet application.
    EXPECT_EQ(end.At(2), Value(header ? 12 : 11));
    EXPECT_EQ(end.At(3), Value(3));
    EXPECT_TRUE(end.At(1).As<ExcelApplication>());
    q->End();
  }
}

TEST_F(ExcelExport, TotalsOverNoRecordsAreZeroNeverASelfReferenceOrARowOutsideTheSheet) {
  Sql("CREATE TABLE t (name VARCHAR(5), amount INT);");
  for (const bool header : {true, false}) {
    SCOPED_TRACE(header ? "with header" : "without header");
    // Removes the previous pass's workbook so a run that saved nothing can't be read as this
    // pass's.
    std::filesystem::remove(path);
    auto q = Open("SELECT name, amount FROM t");
    const auto facade = q->Export(2, path);
    facade->oExport->lAddHeader = header;
    facade->Send("_lMakeTotals", {true});
    facade->Start();
    ASSERT_EQ(TakeCodes(), std::vector<int>());
    const ReadBook book = Read(path);
    // With no records the totals row is the first after the header, or row 1 without one.
    const std::string totals = header ? "2" : "1";
    // A number, not a formula: a sum over no data rows would name rows 2 to 1 with a header,
    // taking in the header and the totals cell itself, or rows 1 to 0 without one, a row outside
    // the sheet.
    EXPECT_EQ(book.At("B" + totals).type, "n") << book.At("B" + totals).value;
    EXPECT_EQ(book.At("B" + totals).value, "0") << "the sum of no records";
    EXPECT_TRUE(book.At("B" + totals).bold);
    EXPECT_EQ(book.At("A" + totals).type, "");
    if (header) {
      EXPECT_EQ(book.At("B1").bottomBorder, "medium");
    }
    q->End();
  }
}

// The totals as readers that do not compute formulas show them: openpyxl's cached values
// and LibreOffice with its default settings (one conversion: it is slow to start).
TEST_F(ExcelExport, TheTotalsCarryTheirSumsForReadersThatDoNotCompute) {
  Sql("CREATE TABLE t (name VARCHAR(5), amount INT, price DECIMAL(10,2), ratio DOUBLE);"
      "INSERT INTO t VALUES ('a', 1, 1.25, 0.5), ('b', 2, 2.50, 0.25), ('c', 3, -0.75, 0.125);");
  auto q = Open("SELECT name, amount, price, ratio FROM t");
  const auto facade = q->Export(2, path, Value(), Array{Value(), Value(), Value("99999.99"), Value("9.999")});
  facade->Send("_lMakeTotals", {true});
  facade->Start();
  ASSERT_EQ(TakeCodes(), std::vector<int>());
  // data_only makes openpyxl return the value cached with each formula, the one a reader without a
  // calculation engine shows.
  const Table cached = RunReader(
      "import sys, openpyxl\n"
      "ws = openpyxl.load_workbook(sys.argv[1], data_only=True).active\n"
      "print('|'.join(repr(ws[r].value).encode().hex() for r in ['A5', 'B5', 'C5', 'D5']))\n",
      {path});
  // The cached sums are 1+2+3 = 6, 1.25+2.50-0.75 = 3 and 0.5+0.25+0.125 = 0.875; the name
  // column's totals cell is empty.
  EXPECT_EQ(cached, (Table{{"None", "6", "3", "0.875"}}));
  const std::string converted = PathOf("converted");
  // A user profile of its own gives soffice its default settings; the CSV holds the values it
  // shows for each cell, the totals included.
  const CapturedRun run = RunCaptured({"soffice", "-env:UserInstallation=file://" + PathOf("office-profile"),
                                       "--headless", "--convert-to", "csv", "--outdir", converted, path});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // 2.50 reads back as 2.5, a number rather than a padded text.
  EXPECT_EQ(ReadCsv(converted + "/book.csv", ",", "\""),
            (Table{{"name", "amount", "price", "ratio"}, {"a", "1", "1.25", "0.5"}, {"b", "2", "2.5", "0.25"},
                   {"c", "3", "-0.75", "0.125"}, {"", "6", "3", "0.875"}}));
  q->End();
}

TEST_F(ExcelExport, TwoColumnsOfOneNameEachKeepTheirOwnValues) {
  // The fixture's query has two columns called x; each sheet column keeps its own header, type and
  // values.
  const auto q = OpenTwoColumnsOfOneName();
  q->Export(2, path)->Start();
  ASSERT_EQ(TakeCodes(), std::vector<int>());
  const ReadBook book = Read(path);
  ExpectCells(book, {{"A1", "s", "x"}, {"B1", "s", "x"}, {"A2", "s", "one"}, {"B2", "n", "10"}, {"A3", "s", "two"},
                     {"B3", "n", "-20"}});
  q->End();
}

// A column list in another order than the result's: each sheet column takes the width,
// decimals, type and formats of the result column it holds.
TEST_F(ExcelExport, AReorderedColumnListTakesEachColumnsOwnDescription) {
  Sql("CREATE TABLE item (id INT, name VARCHAR(30), price DECIMAL(10,3), born DATE);"
      "INSERT INTO item VALUES (7, 'bolt', 1234.567, '2024-02-29');");
  auto q = Open("SELECT id, name, price, born FROM item");
  // The list puts born first and id last; each sheet column must take its source column's type,
  // alignment and width, not those of the column at its position in the result.
  q->Export(2, path, Array{Value("born"), Value("price"), Value("name"), Value("id")})->Start();
  ASSERT_EQ(TakeCodes(), std::vector<int>());
  const ReadBook book = Read(path);
  ExpectCells(book, {{"A2", "d", "2024-02-29"}, {"B2", "n", "1234.567"}, {"C2", "s", "bolt"}, {"D2", "n", "7"}});
  EXPECT_EQ(book.At("A2").alignment, "right");
  EXPECT_EQ(book.At("C2").alignment, "") << "a text column is not aligned as a number";
  ASSERT_TRUE(book.widths.count("C"));
  EXPECT_NEAR(book.widths.at("C"), 32, 1) << "the width of name, VARCHAR(30), plus 2";
  q->End();
}

// Doubles that 16 digits rounded to nearest would put past the largest double are held
// rounded toward zero, so no reader takes them for infinity; others round to nearest.
TEST_F(ExcelExport, NumbersAtTheEdgeOfTheDoubleRangeStayFinite) {
  Sql("CREATE TABLE edge (id INT, d DOUBLE);"
      "INSERT INTO edge VALUES (1, 1.7976931348623157e308), (2, -1.7976931348623157e308),"
      " (3, 1.7976931348623155e308), (4, 1.797693134862315e308), (5, 1.2345678901234567e300);");
  auto q = Open("SELECT d FROM edge ORDER BY id");
  q->Export(2, path)->Start();
  ASSERT_EQ(TakeCodes(), std::vector<int>());
  const ReadBook book = Read(path);
  // Rounded to nearest, 16 significant digits would turn 1.7976931348623157e308 into
  // 1.797693134862316e308, past the largest double; rounded toward zero it gives
  // 1.797693134862315e308. Row 6 rounds to nearest, so ...4567e300 becomes ...457e300.
  ExpectCells(book, {{"A2", "n", "1.797693134862315e+308"}, {"A3", "n", "-1.797693134862315e+308"},
                     {"A4", "n", "1.797693134862315e+308"}, {"A5", "n", "1.797693134862315e+308"},
                     {"A6", "n", "1.234567890123457e+300"}});
  q->End();
}

// A number cell only where the number's shortest form gives the text back.
TEST_F(ExcelExport, TextsThatAreNumbersOnlyInAnotherFormStayTexts) {
  // 1e5 and 100000 hold the same value, yet only 100000 is expected as a number; padding and
  // trailing zeros, as in ' 12.50 ' and '-0.250', still give numbers.
  Sql("CREATE TABLE s (id INT, v VARCHAR(20));"
      "INSERT INTO s VALUES (1, '1e5'), (2, '1.0e+05'), (3, '1E+300'), (4, '100000'), (5, ' 12.50 '),"
      " (6, '1e+300'), (7, '-0.250'), (8, '1e+20');");
  auto q = Open("SELECT v FROM s ORDER BY id");
  q->Export(2, path)->Start();
  ASSERT_EQ(TakeCodes(), std::vector<int>());
  const ReadBook book = Read(path);
  ExpectCells(book, {{"A2", "s", "1e5"}, {"A3", "s", "1.0e+05"}, {"A4", "s", "1E+300"}, {"A5", "n", "100000"},
                     {"A6", "n", "12.5"}, {"A7", "n", "1e+300"}, {"A8", "n", "-0.25"}, {"A9", "s", "1e+20"}});
  q->End();
}

TEST_F(ExcelExport, NumbersADoubleCannotHoldTravelAsExactTextAndDoublesAsNumbers) {
  // big and wide hold values past a double's precision, real_value holds only doubles, and narrow
  // takes an edit wider than its column.
  Sql("CREATE TABLE n (big BIGINT UNSIGNED, wide DECIMAL(30,10), real_value DOUBLE, narrow DECIMAL(3,2));"
      "INSERT INTO n VALUES (18446744073709551615, 12345678901234567890.0123456789, 0.1, 9.99),"
      " (1, -0.5, 2.2250738585072014e-308, -9.99), (2, 0, 1e300, 0);");
  auto q = Open("SELECT big, wide, real_value, narrow FROM n");
  q->FieldPut("narrow", Value(123.456));  // an unsaved edit that DECIMAL(3,2)'s width cannot hold
  q->Export(2, path)->Start();
  ASSERT_EQ(TakeCodes(), std::vector<int>());
  const ReadBook book = Read(path);
  // The largest unsigned 64-bit value and the 30-digit decimal become exact text cells, since a
  // double would change their digits.
  EXPECT_EQ(book.At("A2").type, "s");
  EXPECT_EQ(book.At("A2").value, "18446744073709551615");
  EXPECT_EQ(book.At("B2").type, "s");
  EXPECT_EQ(book.At("B2").value, "12345678901234567890.0123456789");
  // Values of the same columns that a double holds exactly, such as 1 and -0.5, stay numbers.
  EXPECT_EQ(book.At("A3").type, "n");
  EXPECT_EQ(book.At("B3").value, "-0.5");
  for (const char* ref : {"C2", "C3", "C4"}) EXPECT_EQ(book.At(ref).type, "n") << ref;
  EXPECT_EQ(book.At("C2").value, "0.1");
  // Compared as parsed doubles: the file keeps 16 significant digits of the smallest normal
  // double, so its text can differ from the stored value's.
  EXPECT_EQ(std::strtod(book.At("C3").value.c_str(), nullptr), 2.225073858507201e-308) << "the file's 16 digits";
  EXPECT_EQ(book.At("C4").value, "1e+300");
  EXPECT_EQ(book.At("D2").type, "n");
  EXPECT_EQ(book.At("D2").value, "123.456") << "its exact text, never asterisks";
  EXPECT_EQ(book.At("D3").value, "-9.99");
}

// One-byte integers and bits wider than one are number cells (a BIT(64) value past what a
// double holds is its exact text); TINYINT(1) and BIT(1) are logical cells while the
// setting is on.
TEST_F(ExcelExport, OneByteIntegersAndBitsKeepTheirNumbers) {
  const Table rows = CreateOneByteColumns();
  for (const bool logical : {true, false}) {
    SCOPED_TRACE(logical ? "logical on" : "logical off");
    K_LOGICALVALUE(logical);
    auto q = Open("SELECT * FROM nb ORDER BY id");
    q->Export(TKestrelExport::kSpreadsheet, path)->Start();
    ASSERT_EQ(TakeCodes(), std::vector<int>());
    const ReadBook book = Read(path);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        // Data start on row 2 under the header, and column letters run from A.
        const std::string ref = std::string(1, static_cast<char>('A' + c)) + std::to_string(r + 2);
        SCOPED_TRACE(ref);
        const std::string& number = rows[r][c];
        const bool truth = logical && c >= 5;
        // Fifteen characters are the cutoff this test uses between number cells and exact text
        // cells.
        const bool exactText = number.size() > 15;
        // Logical cells come first: in the last two columns with the setting on, 1 reads TRUE and
        // any other value FALSE.
        EXPECT_EQ(book.At(ref).type, truth ? "b" : exactText ? "s" : "n");
        EXPECT_EQ(book.At(ref).value, truth ? (number == "1" ? "TRUE" : "FALSE") : number);
      }
    }
    q->End();
  }
}

TEST_F(ExcelExport, PastedTextsStayTextsWithTheirLineBreaksAndNeverBecomeFormulas) {
  Sql("CREATE TABLE s (v VARCHAR(40));");
  // The doubled backslashes reach SQL as \r, \n and \t escapes, so the stored texts hold real CR,
  // LF and TAB bytes.
  Sql("INSERT INTO s VALUES ('a\\r\\nb'), ('one\\ntwo'), ('tab\\there'), ('=1+2'), ('+5 apples'), ('-x'),"
      " ('@sum'), ('lone\\rcr'), ('00123'), ('TRUE');");
  auto q = Open("SELECT v FROM s");
  q->Export(2, path)->Start();
  ASSERT_EQ(TakeCodes(), std::vector<int>());
  const ReadBook book = Read(path);
  // A CR LF inside a value arrives as ' ; ', a tab as a blank, a lone LF stays, and a lone CR
  // comes back as the _x000D_ escape; a leading =, +, - or @ stays text, 00123 keeps its zeros,
  // and only TRUE becomes a logical cell.
  const struct {
    const char* ref;
    const char* type;
    const char* value;
  } cases[] = {
      {"A2", "s", "a ; b"},      {"A3", "s", "one\ntwo"}, {"A4", "s", "tab here"}, {"A5", "s", "=1+2"},
      {"A6", "s", "+5 apples"},  {"A7", "s", "-x"},       {"A8", "s", "@sum"},     {"A9", "s", "lone_x000D_cr"},
      {"A10", "s", "00123"},     {"A11", "b", "TRUE"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(book.At(c.ref).type, c.type) << c.ref;
    EXPECT_EQ(book.At(c.ref).value, c.value) << c.ref;
  }
}

TEST_F(ExcelExport, EveryByteOfATextReachesAWorkbookThatOpensAndBytesThatAreNoUtf8BecomeU_FFFD) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  // Valid UTF-8 passes unchanged, NUL, controls and U+FFFE and U+FFFF included, while each byte
  // that starts no valid sequence becomes one U+FFFD: the overlong pair gives two, the surrogate's
  // three bytes three, the cut-off sequence two.
  const struct {
    const char* name;
    std::string stored;
    std::string read;  // as openpyxl reads the cell, the format's escapes undone
  } cases[] = {
      {"NUL bytes", std::string("nul\0in\0side", 12), std::string("nul\0in\0side", 12)},
      {"control characters", "c\x01\x1A\x1F\x7F" "d", "c\x01\x1A\x1F\x7F" "d"},
      {"U+FFFE and U+FFFF", "non\xEF\xBF\xBE" "char\xEF\xBF\xBF", "non\xEF\xBF\xBE" "char\xEF\xBF\xBF"},
      {"an escape run", "_x0041_ and _x00", "_x0041_ and _x00"},
      {"four bytes", "\xF0\x9F\x98\x80 grin", "\xF0\x9F\x98\x80 grin"},
      {"stray bytes", "\xFF\xFE" "bad\x80", r + r + "bad" + r},
      {"overlong", "\xC0\xAF/", r + r + "/"},
      {"surrogate", "\xED\xA0\x80!", r + r + r + "!"},
      {"cut short", "end\xE2\x82", "end" + r + r},
  };
  Sql("CREATE TABLE raw (id INT PRIMARY KEY, v VARBINARY(40));");
  int id = 0;
  for (const auto& c : cases) {
    std::string hex;
    // Hex-encodes each byte, high nibble first, for an X'' literal, so every byte reaches the
    // VARBINARY column as given.
    for (unsigned char byte : c.stored) hex += "0123456789ABCDEF"[byte >> 4], hex += "0123456789ABCDEF"[byte & 15];
    Sql("INSERT INTO raw VALUES (" + std::to_string(++id) + ", X'" + hex + "')");
  }
  auto q = Open("SELECT v FROM raw ORDER BY id");
  q->Export(TKestrelExport::kSpreadsheet, path)->Start();
  ASSERT_EQ(TakeCodes(), std::vector<int>());
  const Table cells = RunReader(
      "import sys, openpyxl\n"
      "from openpyxl.utils.escape import unescape\n"
      "for row in openpyxl.load_workbook(sys.argv[1]).active.iter_rows(min_row=2):\n"
      "    print(unescape(row[0].value).encode('utf-8', 'surrogatepass').hex())\n",
      {path});
  ASSERT_EQ(cells.size(), std::size(cases)) << "the workbook opens and holds every row";
  for (std::size_t i = 0; i < cells.size(); ++i) {
    ASSERT_EQ(cells[i].size(), 1u) << cases[i].name;
    EXPECT_EQ(cells[i][0], cases[i].read) << cases[i].name;
  }
}

TEST_F(ExcelExport, RowsArePastedInBlocksOfJustOver16000Bytes) {
  Sql("CREATE TABLE b (id INT PRIMARY KEY, v VARCHAR(97));");
  std::string values;
  // 400 rows of 97 repeated letters, the letter cycling through the alphabet by id.
  for (int i = 1; i <= 400; ++i) {
    values += std::string(values.empty() ? "" : ",") + "(" + std::to_string(i) + ", REPEAT('" +
              static_cast<char>('a' + i % 26) + "', 97))";
  }
  Sql("INSERT INTO b VALUES " + values + ";");
  auto q = Open("SELECT v FROM b ORDER BY id");  // each line 97 + TAB + CR LF = 100 bytes
  const auto facade = q->Export(2, path);
  const auto exporter = ExporterOf<TKestrelToExcel>(facade);
  std::map<std::int64_t, std::size_t> sheetRowsAt;
  // Records the sheet's row count as each record's callback runs, to see when a block has been
  // pasted.
  facade->bOnRow = Closure([&](const Args& args) {
    const auto app = exporter->oExcel.As<ExcelApplication>();
    sheetRowsAt[args.at(0).AsNumber().AsInt()] = app->Workbooks().back()->sheet.Rows().size();
    EXPECT_EQ(args.at(1).As<TKestrelToExcel>(), exporter);
    return Value();
  });
  automation::StartJournal();
  facade->Start();
  const std::vector<automation::CallRecord> calls = automation::TakeJournal();
  ASSERT_EQ(TakeCodes(), std::vector<int>());
  // A block is pasted once it passes 16000 bytes: 161 lines of 100 bytes make 16100, so the paste
  // happens within record 161 before its callback, and again at record 322.
  EXPECT_EQ(sheetRowsAt[160], 1u) << "the header only";
  EXPECT_EQ(sheetRowsAt[161], 162u) << "the first block pasted after the 161st record, from row 2";
  EXPECT_EQ(sheetRowsAt[321], 162u);
  EXPECT_EQ(sheetRowsAt[322], 323u);
  std::vector<std::int64_t> pasteRows;
  // The call two places before each Paste carries the target row as its first argument; blocks
  // land on rows 2, 163 and 324, the last holding the remaining 78 records.
  for (std::size_t i = 2; i < calls.size(); ++i) {
    if (calls[i].member == "Paste") pasteRows.push_back(calls[i - 2].args.at(0).AsNumber().AsInt());
  }
  EXPECT_EQ(pasteRows, (std::vector<std::int64_t>{2, 163, 324}));
  EXPECT_LT(calls.size(), 60u) << "no Automation call per record";
  const ReadBook book = Read(path);
  // Row 163 holds record 162, whose letter is 'a' + 162 % 26.
  EXPECT_EQ(book.At("A163").value, std::string(97, static_cast<char>('a' + 162 % 26)));
  EXPECT_EQ(book.At("A401").value, std::string(97, static_cast<char>('a' + 400 % 26)));
}

TEST_F(ExcelExport, ARunStartsAtTheCurrentRowAndACallbackSeesRecNoFirst) {
  Sql("CREATE TABLE r (id INT);INSERT INTO r VALUES (1),(2),(3),(4),(5);");
  auto q = Open("SELECT id FROM r ORDER BY id");
  // The run starts at record 3, so recNos and the sheet cover records 3 to 5 only.
  q->GoTo(3);
  const auto facade = q->Export(2, path);
  std::vector<std::int64_t> recNos;
  facade->bOnRow = Closure([&](const Args& args) {
    recNos.push_back(args.at(0).AsNumber().AsInt());
    return Value();
  });
  facade->Start();
  ASSERT_EQ(TakeCodes(), std::vector<int>());
  EXPECT_EQ(recNos, (std::vector<std::int64_t>{3, 4, 5}));
  const ReadBook book = Read(path);
  EXPECT_EQ(book.At("A2").value, "3");
  EXPECT_EQ(book.At("A4").value, "5");
  EXPECT_EQ(book.cells.count("A5"), 0u);
  facade->Start();  // the application it started has ended: the run fails, and so do the
                    // recovery's own calls (ScreenUpdating, Quit), reported as they fail
  ASSERT_EQ(errors.size(), 3u);
  // Both recovery calls fail with the same automation code as the run itself; the spreadsheet
  // export error comes last.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(errors[i].subSystem, "AUTOMATION");
    EXPECT_EQ(errors[i].description, "0x800706BA");
  }
  EXPECT_EQ(errors[2].subCode, kErrSpreadsheetExport);
  EXPECT_EQ(errors[2].description, "Internal Error 0x800706BA");
}

TEST_F(ExcelExport, TheApplicationsLanguageGivesTheWordsAndTheSumFunction) {
  Sql("CREATE TABLE l (ok TINYINT(1), n INT);INSERT INTO l VALUES (1, 4), (0, 6);");
  const struct {
    const char* locale;
    const char* sum;
    const char* trueWord;
    const char* falseWord;
    const char* year;
  } cases[] = {
      {"C", "SUM(", "TRUE", "FALSE", "y"},
      {"de_DE.UTF-8", "SUMME(", "WAHR", "FALSCH", "j"},
      {"fr_FR.UTF-8", "SOMME(", "VRAI", "FAUX", "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    // The message locale is switched only while the exporter is created, then restored, so the
    // words and the sum function are settled at creation.
    const std::string previous = std::setlocale(LC_MESSAGES, nullptr);
    std::setlocale(LC_MESSAGES, c.locale);
    auto q = Open("SELECT ok, n FROM l");
    const auto facade = q->Export(2, path);
    std::setlocale(LC_MESSAGES, previous.c_str());
    const auto exporter = ExporterOf<TKestrelToExcel>(facade);
    // With no running instance lOpened stays false.
    EXPECT_FALSE(exporter->lOpened);
    EXPECT_EQ(exporter->cxlSum, Value(c.sum));
    EXPECT_EQ(exporter->cxlTrue, Value(c.trueWord));
    EXPECT_EQ(exporter->cxlFalse, Value(c.falseWord));
    EXPECT_EQ(exporter->cxyearformat, Value(c.year));
    facade->Send("_lMakeTotals", {true});
    facade->Start();
    ASSERT_EQ(TakeCodes(), std::vector<int>());
    const ReadBook book = Read(path);
    EXPECT_EQ(book.At("A2").type, "b");
    EXPECT_EQ(book.At("A2").value, "TRUE");
    EXPECT_EQ(book.At("A3").value, "FALSE");
    // The language changes the words the exporter holds, not what the saved file contains.
    EXPECT_EQ(book.At("B4").value, "=SUM(B2:B3)") << "the file holds the format's own function name";
    q->End();
  }
}

TEST_F(ExcelExport, ALanguageInNoRowLeavesTheWordsNilAndFailsOnlyWhereTheyAreNeeded) {
  Sql("CREATE TABLE d (ok TINYINT(1), n INT);INSERT INTO d VALUES (1, 4);");
  const auto running = RunningInstance();
  // Sets the running instance to a language code that has no row of words for the exporter.
  running->SetLanguage(1043);
  for (const bool logicalColumn : {false, true}) {
    SCOPED_TRACE(logicalColumn ? "with a logical column" : "without one");
    std::filesystem::remove(path);
    auto q = Open(logicalColumn ? "SELECT ok, n FROM d" : "SELECT n FROM d");
    const auto facade = q->Export(2, path);
    const auto exporter = ExporterOf<TKestrelToExcel>(facade);
    EXPECT_TRUE(exporter->lOpened);
    // With no row, the logical words and the sum function stay nil while the day letter still has
    // a value.
    EXPECT_TRUE(exporter->cxlTrue.IsNil());
    EXPECT_TRUE(exporter->cxlSum.IsNil());
    EXPECT_EQ(exporter->cxdayformat, Value("d"));
    facade->Start();
    // Only a run that needs a logical word fails; a numbers-only run saves normally.
    if (logicalColumn) {
      const auto reports = TakeReports();
      ASSERT_EQ(reports.size(), 1u);
      EXPECT_EQ(reports[0].first, kErrSpreadsheetExport);
      EXPECT_NE(reports[0].second.find("no word for a logical value"), std::string::npos) << reports[0].second;
      EXPECT_FALSE(std::filesystem::exists(path));
    } else {
      EXPECT_EQ(TakeCodes(), std::vector<int>());
      EXPECT_EQ(Read(path).At("A2").value, "4");
    }
    // Either way no workbook stays open in the attached application, which keeps running with
    // alerts off and screen updating back on.
    EXPECT_TRUE(running->Workbooks().empty()) << "saved and closed, or closed unsaved";
    EXPECT_TRUE(running->Running()) << "an attached application keeps running";
    EXPECT_FALSE(running->DisplayAlerts());
    EXPECT_TRUE(running->ScreenUpdating());
    q->End();
  }
}

TEST_F(ExcelExport, AFailedRunClosesItsWorkbookUnsavedEndsWhatItStartedAndReports9029) {
  Sql("CREATE TABLE f (n INT);INSERT INTO f VALUES (1);");
  auto q = Open("SELECT n FROM f");
  // missing is not a result column; in this exporter that fails the whole run.
  const auto facade = q->Export(2, path, Array{Value("n"), Value("missing")});
  const auto exporter = ExporterOf<TKestrelToExcel>(facade);
  // The application handle is kept so its state can be checked after the exporter has quit it.
  const Value app = exporter->oExcel;
  automation::StartJournal();
  facade->Start();
  const std::vector<automation::CallRecord> calls = automation::TakeJournal();
  const auto reports = TakeReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, kErrSpreadsheetExport);
  ASSERT_GE(calls.size(), 3u);
  // The recovery ends with these three calls in order: screen updating back on, the workbook
  // closed without saving, and the application the exporter started quit.
  const auto& quit = calls[calls.size() - 1];
  const auto& close = calls[calls.size() - 2];
  const auto& updating = calls[calls.size() - 3];
  EXPECT_EQ(updating.member, "_ScreenUpdating");
  EXPECT_EQ(updating.args, Args{Value(true)});
  EXPECT_EQ(close.member, "Close");
  EXPECT_EQ(close.args, Args{Value(false)});
  EXPECT_EQ(quit.member, "Quit");
  EXPECT_FALSE(app.As<ExcelApplication>()->Running());
  EXPECT_FALSE(std::filesystem::exists(path));
  // The clipboard is closed again even though the run failed.
  EXPECT_FALSE(desktop::ClipboardIsOpen());
}

TEST_F(ExcelExport, AClipboardHeldByAnotherThreadFailsTheRunInsteadOfPastingWhatItHolds) {
  Sql("CREATE TABLE c (v VARCHAR(10));INSERT INTO c VALUES ('ours');");
  std::mutex lock;
  std::condition_variable changed;
  bool holding = false, release = false;
  // The other thread opens the clipboard, puts its own text there and keeps it open until
  // released.
  std::thread other([&] {
    __OPENCLIPBOARD();
    __EMPTYCLIPBOARD();
    __SETCLIPBOARDDATA("theirs\t\r\n");
    std::unique_lock guard(lock);
    holding = true;
    changed.notify_all();
    changed.wait(guard, [&] { return release; });
    __CLOSECLIPBOARD();
  });
  {
    // Waits until the other thread holds the clipboard, so the export meets it held.
    std::unique_lock guard(lock);
    changed.wait(guard, [&] { return holding; });
  }
  auto q = Open("SELECT v FROM c");
  q->Export(TKestrelExport::kSpreadsheet, path)->Start();
  {
    // The flag is set under the lock, then the holder is woken to close the clipboard and is
    // joined before any check.
    std::lock_guard guard(lock);
    release = true;
  }
  changed.notify_all();
  other.join();
  const auto reports = TakeReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, kErrSpreadsheetExport);
  EXPECT_NE(reports[0].second.find("clipboard"), std::string::npos) << reports[0].second;
  EXPECT_FALSE(std::filesystem::exists(path)) << "no workbook of another program's text";
  EXPECT_EQ(desktop::ClipboardText(), std::optional<std::string>("theirs\t\r\n")) << "left as its holder placed it";
  EXPECT_FALSE(desktop::ClipboardIsOpen());
}

TEST_F(ExcelExport, AnApplicationNotInstalledReports9028AndEveryRun9029) {
  Sql("CREATE TABLE f (n INT);INSERT INTO f VALUES (1);");
  // Marks the application as not installed, so making the exporter already fails to start it.
  automation::SetInstalled("Excel.Application", false);
  auto q = Open("SELECT n FROM f");
  const auto facade = q->Export(2, path);
  const auto exporter = ExporterOf<TKestrelToExcel>(facade);
  ASSERT_TRUE(exporter);
  EXPECT_TRUE(exporter->oExcel.IsNil());
  EXPECT_FALSE(exporter->lOpened);
  EXPECT_TRUE(exporter->cxlSum.IsNil());
  // The start failure is reported once at creation; the exporter still exists, with no
  // application.
  EXPECT_EQ(TakeReports(), (std::vector<std::pair<int, std::string>>{{kErrSpreadsheetStart, "0x800401F3"}}));
  facade->Start();
  // Each run reports the same code as an export failure and writes nothing.
  EXPECT_EQ(TakeReports(), (std::vector<std::pair<int, std::string>>{{kErrSpreadsheetExport, "0x800401F3"}}));
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ExcelExport, ASaveThatFailsIsAnAutomationFailureAndReplacesNothing) {
  Sql("CREATE TABLE f (n INT);INSERT INTO f VALUES (1), (2);");
  // A directory that doesn't exist and a name with an embedded NUL both make the save fail; the
  // reason is carried in the report after DISP_E_EXCEPTION.
  const struct {
    const char* name;
    std::string file;
    std::string reason;
  } cases[] = {
      {"missing directory", PathOf("missing/book.xlsx"), PathOf("missing/book.xlsx") + ": No such file or directory"},
      {"a name holding NUL", std::string("bo\0ok.xlsx", 10), "the file name is empty, blank or holds a NUL byte"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto q = Open("SELECT n FROM f");
    // The NUL stays in the name because c.file was built with an explicit length of 10.
    q->Export(2, c.file)->Start();
    const auto reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::make_pair(kErrSpreadsheetExport, "DISP_E_EXCEPTION: " + c.reason));
    q->End();
  }
  auto q = Open("SELECT n FROM f");
  // After the failures a plain run still works, and the name without an extension is saved as
  // plain.xlsx.
  q->Export(2, PathOf("plain"))->Start();
  EXPECT_EQ(TakeCodes(), std::vector<int>());
  EXPECT_TRUE(std::filesystem::exists(PathOf("plain.xlsx"))) << "a name without an extension gets .xlsx";
}

TEST(ExcelNumberFormats, ComeFromThePictureAndTheThreadsSeparators) {
  const struct {
    const char* locale;
    Value picture;
    Value format;
  } cases[] = {
      {"en_US.UTF-8", Value("999,999.99"), Value("#,##0.00")},
      {"en_US.UTF-8", Value("9999.99"), Value("0.00")},
      {"en_US.UTF-8", Value("999,999"), Value("#,##")},
      {"en_US.UTF-8", Value("9999"), Value()},
      {"en_US.UTF-8", Value(), Value("0")},
      {"de_DE.UTF-8", Value("999.999,99"), Value("#.##0,00")},
      {"de_DE.UTF-8", Value("999,999.99"), Value("#.##0,00")},
      {"de_DE.UTF-8", Value("9999,9"), Value("0,00")},
      {"fr_FR.UTF-8", Value("999\u202F999,99"), Value("#\u202F##0,00")},
      {"C", Value("999,999.99"), Value("0.00")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.picture.AsText());
    ThreadLocale locale(c.locale);
    // The picture's separators are read in either convention and written in the thread's: German
    // gives #.##0,00 for both 999.999,99 and 999,999.99; 9999 gives nil, no picture gives 0, and
    // the C locale keeps no grouping.
    EXPECT_EQ(CLP2XLNUMPIC(c.picture), c.format);
  }
}

}  // namespace
}  // namespace kestrel::testing
