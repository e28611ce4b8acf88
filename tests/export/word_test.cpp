// The word-processor exporter: the document it has the word-processor model save, read
// back with python-docx (the table's size, its style, each cell's text for every column
// type, texts that need escaping or replacing), runs from the middle and over no rows, the
// callbacks, a second export on an attached word processor, and the failures with their
// recovery.
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "automation.hpp"
#include "export_fixture.hpp"
#include "kestrel/error_codes.hpp"
#include "kestrel/tkestexp_word.hpp"
#include "word/word_application.hpp"

namespace kestrel::testing {
namespace {

using automation::word::WordApplication;

// Expected wherever a cell's source held a NUL or bytes that are not valid UTF-8.
constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// A table as python-docx reads it.
struct ReadTable {
  std::string style;           // the table style's name
  bool styleHasBorders = false;
  bool styleBoldsFirstRow = false;
  Table rows;                  // each row's cell texts
};

// Exports into report.docx in the scratch directory. TearDown ends any word-processor instance
// still running, so none carries into the next test.
class WordExport : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    path = PathOf("report.docx");
  }
  void TearDown() override {
    EndAutomationApplication("Word.Application");
    ExportTest::TearDown();
  }

  // A running instance that the exporter will attach to.
  static std::shared_ptr<WordApplication> RunningInstance() {
    // Calling this before Export leaves an instance running, which the exporter then attaches to
    // instead of starting its own.
    return automation::CreateObject("Word.Application").As<WordApplication>();
  }

  // The tables of `file` as python-docx reads them; the test fails when it cannot open it.
  std::vector<ReadTable> Read(const std::string& file) {
    // The script prints one "#" line per table with its style name, border count and first-row
    // bold count, then one line per row. Every field is hex-encoded UTF-8 joined by '|', so a '|'
    // or line break inside a cell cannot split a line. The fields arrive here as plain text.
    const Table lines = RunReader(
        "import sys, docx\n"
        "d = docx.Document(sys.argv[1])\n"
        "h = lambda s: str(s).encode('utf-8').hex()\n"
        "for t in d.tables:\n"
        "    s = t.style\n"
        "    borders = len(s.element.xpath('./w:tblPr/w:tblBorders/*')) if s is not None else 0\n"
        "    bold = len(s.element.xpath('./w:tblStylePr[@w:type=\"firstRow\"]/w:rPr/w:b')) if s is not None else 0\n"
        "    print('|'.join(h(x) for x in ['#', s.name if s is not None else '', borders, bold]))\n"
        "    for r in t.rows: print('|'.join(h(c.text) for c in r.cells))\n",
        {file});
    std::vector<ReadTable> tables;
    // A four-field line starting with "#" opens a new table, and every other line is a row of the
    // latest one. A row line before any table is dropped.
    for (const std::vector<std::string>& fields : lines) {
      if (fields.size() == 4 && fields[0] == "#") {
        // A style flag is true when its printed count is not "0".
        tables.push_back({fields[1], fields[2] != "0", fields[3] != "0", {}});
      } else if (!tables.empty()) {
        tables.back().rows.push_back(fields);
      }
    }
    return tables;
  }

  // The one table of `file`; fails the test when the document does not hold exactly one.
  Table OnlyTable(const std::string& file) {
    const std::vector<ReadTable> tables = Read(file);
    EXPECT_EQ(tables.size(), 1u);
    // A wrong count fails the expectation but the test goes on. With no table, an empty Table is
    // returned so the comparison fails without indexing past the end.
    return tables.empty() ? Table() : tables[0].rows;
  }

  std::string path;
};

TEST_F(WordExport, OneTableHoldsTheHeaderAndEveryColumnTypesTextStyledAsFormat36) {
  Sql("CREATE TABLE item (id INT, price DECIMAL(10,2), name VARCHAR(20), born DATE, ok TINYINT(1), note TEXT,"
      " stamp TIMESTAMP NULL, moment DATETIME, real_value DOUBLE, place POINT);"
      "INSERT INTO item VALUES"
      " (1, 1234.5, 'bolt', '2024-02-29', 1, 'long text', '2024-01-02 03:04:05', '2024-05-06 07:08:09', 0.1,"
      "  POINT(1, 2)),"
      " (2, -0.25, 'nut', '1999-12-31', 0, 'x', NULL, NULL, 2.2250738585072014e-308, NULL),"
      " (3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1e300, NULL);");
  auto q = Open("SELECT id, price, name, born, ok, note, stamp, moment, real_value, place FROM item ORDER BY id");
  // The word exporter's construction already decides whether to attach or start an instance and
  // sets the facade's header flag.
  const auto facade = q->Export(TKestrelExport::kWord, path);
  const auto exporter = ExporterOf<TKestrelToWord>(facade);
  ASSERT_TRUE(exporter);
  EXPECT_EQ(facade->lAddHeader, Value(true)) << "New sets the facade's header flag";
  EXPECT_FALSE(exporter->lOpened) << "no instance ran: it started one";
  facade->Start();
  // No report at all, so neither the start nor the run failed.
  ASSERT_EQ(TakeReports(), (std::vector<std::pair<int, std::string>>{}));
  EXPECT_TRUE(q->Eof());
  EXPECT_EQ(exporter->nRow, 5);
  EXPECT_FALSE(exporter->oWord.As<WordApplication>()->Running()) << "the instance it started is ended";
  const std::vector<ReadTable> tables = Read(path);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0].style, "Table Elegant");
  EXPECT_TRUE(tables[0].styleHasBorders);
  EXPECT_TRUE(tables[0].styleBoldsFirstRow);
  // Cells use the same forms as the text export: MM/DD/YYYY dates with blanks for NULL, decimals
  // at their scale and .T./.F. for TINYINT(1). Datetimes show as YYYY-MM-DD hh:mm:ss, while a
  // POINT and NULL datetimes give empty cells. Unlike the text export, headers carry no padding.
  const Table expected = {
      {"id", "price", "name", "born", "ok", "note", "stamp", "moment", "real_value", "place"},
      {"1", "1234.50", "bolt", "02/29/2024", ".T.", "long text", "2024-01-02 03:04:05", "2024-05-06 07:08:09", "0.1", ""},
      {"2", "-0.25", "nut", "12/31/1999", ".F.", "x", "", "", "2.2250738585072014e-308", ""},
      {"3", "         0", "", "  /  /    ", ".F.", "", "", "", "1e+300", ""},  // NULL: the empty number, as CLIP2STR shows it
  };
  EXPECT_EQ(tables[0].rows, expected);
}

TEST_F(WordExport, OneByteIntegersAndBitsKeepTheirNumbers) {
  const Table rows = CreateOneByteColumns();
  for (const bool logical : {true, false}) {
    SCOPED_TRACE(logical ? "logical on" : "logical off");
    K_LOGICALVALUE(logical);
    auto q = Open("SELECT * FROM nb ORDER BY id");
    q->Export(TKestrelExport::kWord, path)->Start();
    ASSERT_EQ(TakeReports(), (std::vector<std::pair<int, std::string>>{}));
    // The cells must equal the text exporter's CSV form of the same rows, below a header row of
    // the column names.
    Table expected = {{"id", "ti", "tu", "b8", "b64", "t1", "b1"}};
    for (const std::vector<std::string>& row : OneByteColumnsAsText(rows, logical)) expected.push_back(row);
    EXPECT_EQ(OnlyTable(path), expected);
    q->End();
  }
}

TEST_F(WordExport, PicturesFormatTheValuesOfTheNamedColumnsInListOrder) {
  Sql("CREATE TABLE p (id INT, price DECIMAL(10,2), born DATE);"
      "INSERT INTO p VALUES (1, 1234.5, '2024-02-29'), (2, 7, '1999-12-31');");
  auto q = Open("SELECT id, price, born FROM p ORDER BY id");
  const Value pictures = Array{Value("@E"), Value("999,999.99"), Value("99.9")};
  // Pictures pair with the list in list order: born gets "@E", price "999,999.99" and PRICE
  // "99.9". 7 fits "99.9" as " 7.0", but 1234.5 does not, so it keeps its exact "1234.50".
  q->Export(5, path, Array{Value("born"), Value("price"), Value("PRICE")}, pictures)->Start();
  // "PRICE" matches price regardless of case, so no unknown-column code is raised.
  ASSERT_EQ(TakeCodes(), std::vector<int>());
  EXPECT_EQ(OnlyTable(path), (Table{
                                 {"born", "price", "PRICE"},
                                 {"29/02/2024", "  1,234.50", "1234.50"},
                                 {"31/12/1999", "      7.00", " 7.0"},
                             }))
      << "a number its picture cannot hold (asterisks) keeps its exact text";
}

TEST_F(WordExport, TwoColumnsOfOneNameEachKeepTheirOwnValues) {
  const auto q = OpenTwoColumnsOfOneName();
  q->Export(TKestrelExport::kWord, path)->Start();
  EXPECT_TRUE(TakeCodes().empty());
  Table expected = kTwoColumnsOfOneName;
  // Both headers read plain "x", with no padding to the column widths.
  expected.insert(expected.begin(), {"x", "x"});
  EXPECT_EQ(OnlyTable(path), expected);
  q->End();
}

TEST_F(WordExport, TheHeaderFlagOfTheFacadeLeavesRowOneEmptyWhenFalse) {
  Sql("CREATE TABLE h (a INT, b VARCHAR(5));INSERT INTO h VALUES (1, 'x'), (2, 'y');");
  auto q = Open("SELECT a, b FROM h ORDER BY a");
  const auto facade = q->Export(5, path);
  // The flag is read from the facade at Start, so clearing it after construction is enough. The
  // table keeps its first row, left empty.
  facade->lAddHeader = false;
  facade->Start();
  ASSERT_EQ(TakeCodes(), std::vector<int>());
  EXPECT_EQ(OnlyTable(path), (Table{{"", ""}, {"1", "x"}, {"2", "y"}}));
}

TEST_F(WordExport, EveryCharacterReachesItsCellAndTheDocumentAlwaysOpens) {
  // In the C++ literal \\r\\n becomes the SQL escape \r\n, so the stored value holds a real CR LF,
  // and the tab and the lone CR and LF are stored the same way.
  Sql("CREATE TABLE s (id INT, v VARCHAR(40), b BLOB);"
      "INSERT INTO s VALUES (1, 'a\\r\\nb\\tc', NULL), (2, CONCAT('<&', CHAR(0), '>'), NULL),"
      " (3, 'lone\\rcr\\nlf', X'80FF41C328EDA080F09F9880'), (4, '  blanks  ', 'ünï ✓');");
  auto q = Open("SELECT v, b FROM s ORDER BY id");
  q->Export(5, path)->Start();
  ASSERT_EQ(TakeCodes(), std::vector<int>());
  // CR LF and a lone CR or LF each become one line break in the cell.
  const std::string r = kReplacement;
  EXPECT_EQ(OnlyTable(path), (Table{
                                 {"v", "b"},
                                 {"a\nb\tc", ""},
                                 {"<&" + r + ">", ""},
                                 {"lone\ncr\nlf", r + r + "A" + r + "(" + r + r + r + "\xF0\x9F\x98\x80"},
                                 {"  blanks  ", "ünï ✓"},
                             }))
      << "CR LF and TAB as break and tab, markup escaped, NUL and invalid bytes as U+FFFD";
}

TEST_F(WordExport, ARunFromAMiddleRowLeavesTheRowsNoRecordReachesEmpty) {
  Sql("CREATE TABLE m (id INT);INSERT INTO m VALUES (1),(2),(3);");
  auto q = Open("SELECT id FROM m ORDER BY id");
  // Skip moves to row 2, so the run writes rows 2 and 3.
  q->Skip();
  const auto facade = q->Export(5, path);
  std::vector<std::int64_t> recNos;
  // bOnRow gets the exporter first and the query's RecNo second, unlike the text exporter's
  // counter that starts at 1.
  facade->bOnRow = Closure([&](const Args& args) {
    EXPECT_EQ(args.at(0).As<TKestrelToWord>(), facade->oExport) << "the exporter first";
    recNos.push_back(args.at(1).AsNumber().AsInt());
    return Value();
  });
  facade->Start();
  ASSERT_EQ(TakeCodes(), std::vector<int>());
  EXPECT_EQ(recNos, (std::vector<std::int64_t>{2, 3})) << "the query's RecNo second";
  // The table has a row for each of the three records plus the header. The row no record reached
  // stays empty.
  EXPECT_EQ(OnlyTable(path), (Table{{"id"}, {"2"}, {"3"}, {""}}));
}

// With no rows the table is the header row alone. bOnEnd runs once with the exporter only, before
// the document is saved.
TEST_F(WordExport, AQueryWithoutRowsGivesATableOfTheHeaderRowAlone) {
  Sql("CREATE TABLE e (a INT, b DATE);");
  auto q = Open("SELECT a, b FROM e");
  const auto facade = q->Export(5, path);
  int ends = 0;
  facade->bOnEnd = Closure([&](const Args& args) {
    ++ends;
    EXPECT_EQ(args.size(), 1u);
    EXPECT_EQ(args.at(0).As<TKestrelToWord>(), facade->oExport);
    EXPECT_FALSE(std::filesystem::exists(path)) << "called before the save";
    return Value();
  });
  facade->Start();
  ASSERT_EQ(TakeCodes(), std::vector<int>());
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(OnlyTable(path), (Table{{"a", "b"}}));
}

TEST_F(WordExport, ASecondExportOnAnAttachedWordProcessorFillsANewDocument) {
  Sql("CREATE TABLE t (id INT, name VARCHAR(5));INSERT INTO t VALUES (1, 'a'), (2, 'b');");
  // Started before Export, so the exporter attaches (lOpened true) and leaves the instance running
  // afterwards.
  const auto running = RunningInstance();
  auto q = Open("SELECT id, name FROM t ORDER BY id");
  const auto facade = q->Export(5, path);
  const auto exporter = ExporterOf<TKestrelToWord>(facade);
  EXPECT_TRUE(exporter->lOpened);
  EXPECT_EQ(exporter->oWord.As<WordApplication>(), running);
  // Calls are journaled from here, so the last recorded call is the one that ends this run.
  automation::StartJournal();
  facade->Start();
  std::vector<automation::CallRecord> calls = automation::TakeJournal();
  ASSERT_EQ(TakeCodes(), std::vector<int>());
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().member, "Close") << "the document is closed, the word processor keeps running";
  EXPECT_EQ(calls.back().args, Args{});
  // After the run the attached instance holds no documents and has alerts and screen updating back
  // on.
  EXPECT_TRUE(running->Running());
  EXPECT_TRUE(running->Documents().empty());
  EXPECT_FALSE(running->Visible()) << "an attached word processor stays hidden";
  EXPECT_TRUE(running->DisplayAlerts());
  EXPECT_TRUE(running->ScreenUpdating());
  EXPECT_EQ(OnlyTable(path), (Table{{"id", "name"}, {"1", "a"}, {"2", "b"}}));

  // The same exporter again, into another file: the query is at its end, so the new
  // document's table holds the header row and an empty row per record.
  facade->cFileName = PathOf("again.docx");
  // The query is still at its end from the first run, so only the header row gets text.
  facade->Start();
  ASSERT_EQ(TakeCodes(), std::vector<int>());
  EXPECT_EQ(exporter->nRow, 2);
  EXPECT_EQ(OnlyTable(PathOf("again.docx")), (Table{{"id", "name"}, {"", ""}, {"", ""}}));

  // A new export of a new query attaches to the same word processor.
  auto second = Open("SELECT name FROM t ORDER BY id DESC");
  // The file name has no extension, and the saved file is next.docx.
  const auto next = second->Export(5, PathOf("next"));
  EXPECT_EQ(ExporterOf<TKestrelToWord>(next)->oWord.As<WordApplication>(), running);
  next->Start();
  ASSERT_EQ(TakeCodes(), std::vector<int>());
  EXPECT_EQ(OnlyTable(PathOf("next.docx")), (Table{{"name"}, {"b"}, {"a"}})) << "a name without extension gets .docx";
  EXPECT_TRUE(running->Running());
}

// Runs once with a started instance and once with an attached one. The unknown name aborts the run
// and yields one report carrying the column error's text. The last journal calls turn alerts and
// screen updating back on and close the document with false, so nothing is saved.
TEST_F(WordExport, AnUnknownColumnFailsTheRunWhichClosesTheDocumentUnsavedAndReports9032) {
  Sql("CREATE TABLE f (n INT);INSERT INTO f VALUES (1);");
  for (const bool attached : {false, true}) {
    SCOPED_TRACE(attached ? "attached" : "started");
    // A null pointer means no instance is running, so the exporter starts its own.
    const std::shared_ptr<WordApplication> running = attached ? RunningInstance() : nullptr;
    auto q = Open("SELECT n FROM f");
    const auto facade = q->Export(5, path, Array{Value("n"), Value("missing")});
    const auto app = ExporterOf<TKestrelToWord>(facade)->oWord.As<WordApplication>();
    automation::StartJournal();
    facade->Start();
    const std::vector<automation::CallRecord> calls = automation::TakeJournal();
    const auto reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, kErrWordExport);
    EXPECT_EQ(reports[0].second, "TKESTREL/9012 Internal Error column list name \"missing\" is no column of the result")
        << "no Automation failure: the error caught (the unknown name's report) and the name";
    std::vector<std::pair<std::string, Args>> recovery = {
        {"_DisplayAlerts", Args{Value(true)}}, {"_ScreenUpdating", Args{Value(true)}}, {"Close", Args{Value(false)}}};
    // Quit is expected only for the instance the exporter started itself.
    if (!attached) recovery.push_back({"Quit", Args{}});
    ASSERT_GE(calls.size(), recovery.size());
    for (std::size_t i = 0; i < recovery.size(); ++i) {
      // The recovery calls are matched against the tail of the journal, in order.
      const automation::CallRecord& call = calls[calls.size() - recovery.size() + i];
      EXPECT_EQ(call.member, recovery[i].first);
      EXPECT_EQ(call.args, recovery[i].second);
    }
    EXPECT_EQ(app->Running(), attached);
    EXPECT_TRUE(app->Documents().empty());
    EXPECT_FALSE(std::filesystem::exists(path));
    q->End();
    // The attached instance is quit here so the next pass starts with none running.
    if (running) automation::Invoke(Value(running), "Quit");
  }
}

TEST_F(WordExport, TheReportCarriesTheAutomationFailureThatEndedTheRunNotTheRecoverysOwn) {
  Sql("CREATE TABLE f (n INT);INSERT INTO f VALUES (1);");
  const auto running = RunningInstance();  // attached: it keeps running between the runs
  auto q = Open("SELECT n FROM f");
  // SaveAs into a directory that does not exist fails. The report keeps that failure even though
  // the recovery calls after it succeed.
  const auto facade = q->Export(5, PathOf("missing/report.docx"));
  facade->Start();
  EXPECT_EQ(TakeReports(),
            (std::vector<std::pair<int, std::string>>{
                {kErrWordExport, "DISP_E_EXCEPTION: " + PathOf("missing/report.docx") + ": No such file or directory"}}))
      << "the failed SaveAs, though the recovery's calls succeeded after it";
  // Each failed run can leave the query at its end, so it is moved back before the next run.
  q->GoTop();
  // The length-taking constructor keeps the NUL and the bytes after it. A plain C string would
  // stop at "re".
  facade->cFileName = std::string("re\0port.docx", 12);
  facade->Start();
  EXPECT_EQ(TakeReports(),
            (std::vector<std::pair<int, std::string>>{
                {kErrWordExport, "DISP_E_EXCEPTION: the file name is empty, blank or holds a NUL byte"}}))
      << "a name holding a NUL byte is refused";
  EXPECT_FALSE(std::filesystem::exists("re")) << "nothing written under the name's first part";
  EXPECT_TRUE(running->Documents().empty()) << "each failed run closed its document";

  q->GoTop();
  // The error raised by the callback ends the run, and its subsystem, code and text become the
  // report. No file is saved.
  facade->bOnRow = Closure([](const Args&) { return RaiseError(Error("TEST", 77, "callback broke")); });
  facade->cFileName = path;
  facade->Start();
  EXPECT_EQ(TakeReports(), (std::vector<std::pair<int, std::string>>{{kErrWordExport, "TEST/77 callback broke"}}));
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(WordExport, ARunAfterTheWordProcessorItStartedEndedFailsAndSoDoTheRecoverysCalls) {
  Sql("CREATE TABLE f (n INT);INSERT INTO f VALUES (1);");
  auto q = Open("SELECT n FROM f");
  const auto facade = q->Export(5, path);
  facade->Start();
  ASSERT_EQ(TakeCodes(), std::vector<int>());
  // The first run quit the instance it started, so every automation call of the second run fails.
  // The three recovery calls each log an AUTOMATION error before the run's own report.
  facade->Start();
  ASSERT_EQ(errors.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(errors[i].subSystem, "AUTOMATION") << "DisplayAlerts, ScreenUpdating, Quit";
    EXPECT_EQ(errors[i].description, "0x800706BA");
  }
  EXPECT_EQ(errors[3].subCode, kErrWordExport);
  EXPECT_EQ(errors[3].description, "Internal Error 0x800706BA");
}

TEST_F(WordExport, AWordProcessorNotInstalledReports9031AndEveryRun9032) {
  Sql("CREATE TABLE f (n INT);INSERT INTO f VALUES (1);");
  // With the word processor marked not installed, creating the exporter fails to get an instance:
  // oWord stays nil and the start report is raised at once.
  automation::SetInstalled("Word.Application", false);
  auto q = Open("SELECT n FROM f");
  const auto facade = q->Export(5, path);
  const auto exporter = ExporterOf<TKestrelToWord>(facade);
  ASSERT_TRUE(exporter);
  EXPECT_TRUE(exporter->oWord.IsNil());
  EXPECT_FALSE(exporter->lOpened);
  EXPECT_EQ(TakeReports(), (std::vector<std::pair<int, std::string>>{{kErrWordStart, "0x800401F3"}}));
  automation::StartJournal();
  // Each Start reports the same failure code under the export code, calls nothing, writes no file
  // and leaves the query where it was.
  facade->Start();
  EXPECT_TRUE(automation::TakeJournal().empty()) << "without a word processor the recovery makes no call";
  EXPECT_EQ(TakeReports(), (std::vector<std::pair<int, std::string>>{{kErrWordExport, "0x800401F3"}}));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(q->Eof()) << "the run ended before the rows";
}

}  // namespace
}  // namespace kestrel::testing
