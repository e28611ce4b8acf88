// The DBF exporter: the table it leaves open, its fields and values as dbfread reads them
// under both drivers, the ".dbf" name rule, the alias, the rows from the current one, the
// callbacks, and a second run.
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dbf_reader.hpp"
#include "export_fixture.hpp"
#include "file_faults.hpp"
#include "kestrel/dbf_table.hpp"
#include "kestrel/error_codes.hpp"
#include "kestrel/tkestexp_dbf.hpp"

namespace kestrel::testing {
namespace {

// Ten of these make 40 bytes, which is why the ten-character name column below expects a character
// field 40 wide.
const std::string kGrin = "\xF0\x9F\x98\x80";  // a character of four bytes in UTF-8

// Fixture for the DBF exporter tests; its runs leave their tables open in work areas, as several
// tests check, so teardown has to close them.
class DbfExport : public ExportTest {
 protected:
  void TearDown() override {
    // Closes every work area before the base teardown: exporters leave their tables open, and the
    // alias-in-use and open-file reports checked below show what an area still held would do to a
    // later run.
    dbf::CloseAllAreas();
    ExportTest::TearDown();
  }

  // The subsystems and codes reported so far ("DBF/1009", "TKESTREL/9012"); clears them.
  std::vector<std::string> TakeReports() {
    std::vector<std::string> reports;
    // Keeps the reports in the order they were raised, duplicates included, so a test checks both
    // which reports came and how many.
    for (const Error& error : errors) reports.push_back(error.subSystem + "/" + std::to_string(error.subCode));
    // Clearing makes each call return only what was reported since the previous call, which lets
    // one test check several runs in turn.
    errors.clear();
    return reports;
  }
};

// Joins times copies of piece; a count of zero or less gives the empty string, and Repeat("ab", 3)
// gives "ababab".
std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST_F(DbfExport, EveryColumnTypeReadsBackUnderBothDrivers) {
  // With the source read as UTF-8 each piece is 18 bytes (13 for the word, two blanks and three
  // two-byte letters, 4 for kGrin, 1 for the newline), so 400 pieces give 7200 bytes that must
  // come back whole from the memo file.
  const std::string memo = Repeat("Zeile äöü " + kGrin + "\n", 400);  // several kilobytes
  // One column of each kind: the first row pushes each type to an edge (ten four-byte characters,
  // a 30-digit decimal, the largest unsigned 64-bit value), the second holds the smallest normal
  // double, NULLs and an empty text.
  Sql("CREATE TABLE item (id INT, name VARCHAR(10), amount DECIMAL(30,10), big BIGINT UNSIGNED,"
      " dbl DOUBLE, born DATE, ok TINYINT(1), notes TEXT, stamp TIMESTAMP NULL)"
      " DEFAULT CHARSET=utf8mb4;"
      "INSERT INTO item VALUES (1, '" + Repeat(kGrin, 10) + "', -12345678901234567890.0123456789,"
      " 18446744073709551615, 1e300, '2011-02-19', 1, '" + memo + "', '2011-02-19 10:30:00'),"
      " (2, 'b', 0.5, 0, 2.2250738585072014e-308, NULL, 0, '', NULL);");
  // Each driver writes the same item.dbf in turn; the area is closed at the end of each pass so
  // the next pass can create the file again.
  for (const char* driver : {"DBFNTX", "DBFCDX"}) {
    // NULL AS nothing adds a column of no type of its own; it is expected as a character field one
    // wide that reads back as an empty string.
    const auto q =
        Open("SELECT id, name, amount, big, dbl, born, ok, notes, stamp, NULL AS nothing FROM item ORDER BY id");
    const auto facade = q->Export(TKestrelExport::kDbf, PathOf("item"));
    // The driver has to be set before Start; the alias test shows cDriver stays nil until a run
    // fills it, and the second-run test shows DBFNTX is taken when none was set.
    facade->Send("_cDriver", {driver});
    facade->Start();
    // Start runs the query from its current row to its end, so the query is at Eof afterwards.
    EXPECT_TRUE(q->Eof());
    EXPECT_TRUE(TakeReports().empty()) << driver;
    const bool fox = std::string(driver) == "DBFCDX";
    const DbfRead read = ReadDbf(PathOf("item.dbf"));
    // The header's version byte depends on the driver; the empty-result test, whose table has no
    // memo field, expects yet another value.
    EXPECT_EQ(read.version, fox ? 0xF5 : 0x83) << driver;
    EXPECT_EQ(read.records, 2);
    // Numeric widths are the column's digits plus one for the point and one for the sign, so
    // DECIMAL(30,10) gives 30 + 1 + 1 = 32 with 10 decimals; character widths count bytes, so
    // name's ten four-byte characters make 40.
    const std::vector<DbfField> fields = {{"id", 'N', 11, 0},      {"name", 'C', 40, 0},  {"amount", 'N', 32, 10},
                                          {"big", 'N', 20, 0},     {"dbl", 'N', 24, 0},   {"born", 'D', 8, 0},
                                          {"ok", 'L', 1, 0},       {"notes", 'M', 10, 0}, {"stamp", 'C', 19, 0},
                                          {"nothing", 'C', 1, 0}};
    EXPECT_EQ(read.fields, fields) << driver;
    ASSERT_EQ(read.rows.size(), 2u) << driver;
    // dbfread's values come prefixed by their Python type, i integer, f float, s string, d date, b
    // logical, None for a missing value; the amount passes through a float and so keeps only 17
    // significant digits.
    EXPECT_EQ(read.rows[0], (std::vector<std::string>{"i:1", "s:" + Repeat(kGrin, 10), "f:-1.2345678901234567e+19",
                                                      "i:18446744073709551615", "f:1e+300", "d:2011-02-19", "b:True",
                                                      "s:" + memo, "s:2011-02-19 10:30:00", "s:"}))
        << driver;
    // In the second row the NULL date and the empty memo read as None, while the NULL timestamp
    // and the typeless column, being character fields, read as empty strings.
    EXPECT_EQ(read.rows[1], (std::vector<std::string>{"i:2", "s:b", "f:0.5", "i:0", "f:2.2250738585072014e-308", "None",
                                                      "b:False", "None", "s:", "s:"}))
        << driver;
    // The second argument has the reader return each field's raw text, prefixed r:, which shows
    // what the file holds before any conversion.
    const DbfRead raw = ReadDbf(PathOf("item.dbf"), true);
    EXPECT_EQ(raw.rows[0][2], "r:-12345678901234567890.0123456789") << "every digit of the decimal";
    // 0.5 is right-aligned in the 32-wide field with all ten decimals: 20 blanks plus the 12
    // characters of 0.5000000000 make 32.
    EXPECT_EQ(raw.rows[1][2], "r:" + std::string(20, ' ') + "0.5000000000");
    // The exporter leaves its table open; closing its area by the alias the facade reports lets
    // the next driver's run replace item.dbf.
    dbf::CloseArea(dbf::AreaOf(facade->Send("cAlias").AsText()));
    q->End();
  }
}

TEST_F(DbfExport, AMemoWithControlBytesIsWholeUnderDbfcdxAndReportedUnderDbfntx) {
  // The length argument keeps the embedded NUL and the bytes after it, which the C-string
  // constructor would drop; the literal is split so each escape ends where intended.
  const std::string control("end\x1A" "unit\x1F" "nul\0!", 15);
  // The bytes go in as a hex literal, so the NUL and control bytes reach the BLOB as they are,
  // with no quoting inside the SQL text.
  Sql("CREATE TABLE note (id INT, body BLOB);"
      "INSERT INTO note VALUES (1, 'plain'), (2, X'" + [&] {
        std::string hex;
        char b[3];
        // Each byte becomes two uppercase hex digits; b has room for the two digits and snprintf's
        // terminating NUL.
        for (unsigned char c : control) std::snprintf(b, sizeof b, "%02X", c), hex += b;
        return hex;
      }() + "');");
  // DBFCDX runs first, then DBFNTX, each recreating note.dbf after the area is closed at the end
  // of the pass.
  for (const char* driver : {"DBFCDX", "DBFNTX"}) {
    const auto q = Open("SELECT id, body FROM note ORDER BY id");
    const auto facade = q->Export(TKestrelExport::kDbf, PathOf("note.dbf"));
    facade->Send("_cDriver", {driver});
    facade->Start();
    const bool fox = std::string(driver) == "DBFCDX";
    // Only the DBFNTX run reports DBF/1009 for the control bytes; DBFCDX takes them without a
    // report.
    EXPECT_EQ(TakeReports(), fox ? std::vector<std::string>{} : std::vector<std::string>{"DBF/1009"}) << driver;
    const DbfRead read = ReadDbf(PathOf("note.dbf"));
    ASSERT_EQ(read.rows.size(), 2u) << driver;
    EXPECT_EQ(read.rows[0], (std::vector<std::string>{"i:1", "s:plain"})) << driver;
    // Under DBFNTX the reported memo reads as None: it is left out entirely instead of being
    // stored cut at a control byte.
    EXPECT_EQ(read.rows[1], (std::vector<std::string>{"i:2", fox ? "s:" + control : "None"}))
        << driver << ": whole, or reported and never cut";
    // Closes the table the exporter left open so the next driver can write note.dbf again.
    dbf::CloseAllAreas();
    q->End();
  }
}

TEST_F(DbfExport, TextFieldsAreAsWideAsTheirBytesAndLongerTextsAreReported) {
  // Turns on padding to the right, which the memo expectation below depends on: the one-character
  // value of the VARCHAR(300) column arrives as 300 bytes.
  K_SETPADRIGHT(true);
  Sql("CREATE TABLE word (w VARCHAR(2), longer VARCHAR(300), short VARCHAR(3)) DEFAULT CHARSET=utf8mb4;"
      "INSERT INTO word VALUES ('" + kGrin + "', 'x', 'abc');");
  const auto q = Open("SELECT w, longer, short FROM word");
  // The edit stays unsaved in the row buffer, and it is this value, not the stored abc, that the
  // run tries to write.
  q->FieldPut("short", "abcdef");  // an unsaved edit longer than every stored value
  q->Export(TKestrelExport::kDbf, PathOf("word"))->Start();
  // The one report is for short: its field is sized to the stored abc, so the six-byte edit
  // doesn't fit, is reported and reads back empty.
  EXPECT_EQ(TakeReports(), std::vector<std::string>{"DBF/1009"});
  const DbfRead read = ReadDbf(PathOf("word.dbf"));
  // w is declared VARCHAR(2) yet its field is 4 wide, the bytes of its stored four-byte character;
  // the 300-character column becomes a memo field instead of a character field.
  EXPECT_EQ(read.fields, (std::vector<DbfField>{{"w", 'C', 4, 0}, {"longer", 'M', 10, 0}, {"short", 'C', 3, 0}}));
  ASSERT_EQ(read.rows.size(), 1u);
  EXPECT_EQ(read.rows[0][0], "s:" + kGrin) << "the padding blank beyond the bytes is the format's own";
  EXPECT_EQ(read.rows[0][1], "s:x" + std::string(299, ' ')) << "a memo holds the padded value byte for byte";
  EXPECT_EQ(read.rows[0][2], "s:") << "reported, never cut";
  q->End();
}

TEST_F(DbfExport, AnEmptyResultGivesTheStructureAlone) {
  Sql("CREATE TABLE item (id INT, name VARCHAR(30));");
  const auto q = Open("SELECT id, name FROM item");
  const auto facade = q->Export(TKestrelExport::kDbf, PathOf("empty"));
  int rows = 0;
  // Counts row callbacks; with no records none may run, yet the table's structure is still
  // written.
  facade->bOnRow = Closure([&](const Args&) { ++rows; return Value(); });
  facade->Start();
  EXPECT_EQ(rows, 0);
  const DbfRead read = ReadDbf(PathOf("empty.dbf"));
  EXPECT_EQ(read.version, 0x03);
  EXPECT_EQ(read.records, 0);
  EXPECT_TRUE(read.rows.empty());
  // With no rows to measure, name's field takes the declared width of VARCHAR(30).
  EXPECT_EQ(read.fields, (std::vector<DbfField>{{"id", 'N', 11, 0}, {"name", 'C', 30, 0}}));
  EXPECT_TRUE(TakeReports().empty());
  q->End();
}

TEST_F(DbfExport, TheFileNameGetsDbfUnlessItHoldsDbf) {
  Sql("CREATE TABLE item (id INT); INSERT INTO item VALUES (1);");
  const auto q = Open("SELECT id FROM item");
  struct Case {
    std::string given;
    std::string stored;
  };
  // A name gets .dbf appended unless it holds dbf in any letter case anywhere in it, so SALES.DBF
  // and even old.dbf.bak are kept as given.
  const std::vector<Case> cases = {{"Sales", "Sales.dbf"}, {"SALES.DBF", "SALES.DBF"}, {"old.dbf.bak", "old.dbf.bak"}};
  for (const Case& c : cases) {
    const auto facade = q->Export(TKestrelExport::kDbf, PathOf(c.given));
    // The stored name is settled when the exporter is made, before any run.
    EXPECT_EQ(facade->cFileName, Value(PathOf(c.stored))) << c.given << ": at creation";
    // Each Start runs from the current row to the end; without rewinding, the second and third
    // names would get a table of no records.
    q->GoTop();
    facade->Start();
    EXPECT_EQ(ReadDbf(PathOf(c.stored)).rows, (std::vector<std::vector<std::string>>{{"i:1"}})) << c.given;
  }
  // A nil name is stored as the bare extension at creation; only the run reports it.
  const auto unnamed = q->Export(TKestrelExport::kDbf, Value());
  EXPECT_EQ(unnamed->cFileName, Value(".dbf"));
  q->GoTop();
  unnamed->Start();
  EXPECT_EQ(TakeReports(), (std::vector<std::string>{"TKESTREL/9027", "DBF/1001"})) << "no file is made of no name";
  EXPECT_FALSE(std::ifstream(".dbf").good());
  q->End();
}

TEST_F(DbfExport, TheAliasIsDrawnOnceForEachExporter) {
  Sql("CREATE TABLE item (id INT);");
  const auto q = Open("SELECT id FROM item");
  // Each of 50 exporters must carry an alias of the same form from its creation, before any run.
  for (int i = 0; i < 50; ++i) {
    const auto facade = q->Export(TKestrelExport::kDbf, PathOf("alias"));
    // ExporterOf reaches the exporter object behind the facade; the null check guards every use
    // below.
    const auto exporter = ExporterOf<TKestrelToDbf>(facade);
    ASSERT_NE(exporter, nullptr);
    const std::string alias = exporter->cAlias.AsText();
    ASSERT_EQ(alias.size(), 8u) << alias;
    EXPECT_EQ(alias.substr(0, 4), "TEMP") << alias;
    const int number = std::stoi(alias.substr(4));
    // Together the checks allow TEMP0100 through TEMP0999: eight characters, TEMP, then four
    // digits whose first is 0 and whose value lies from 100 to 999.
    EXPECT_TRUE(number >= 100 && number <= 999 && alias[4] == '0') << alias;
    // The facade forwards cAlias to the exporter, so both reads must agree.
    EXPECT_EQ(facade->Send("cAlias"), exporter->cAlias) << "read through the facade";
    EXPECT_TRUE(facade->Send("cDriver").IsNil()) << "no driver until the first run";
  }
  q->End();
}

TEST_F(DbfExport, ARunFromAMiddleRowPassesRecNoAndLeavesTheTableOpen) {
  Sql("CREATE TABLE item (id INT); INSERT INTO item VALUES (1), (2), (3), (4), (5);");
  const auto q = Open("SELECT id FROM item ORDER BY id");
  // The run starts at row 3, so only rows 3 to 5 are exported and the RecNo seen by the callbacks
  // starts at 3.
  q->GoTo(3);
  const auto facade = q->Export(TKestrelExport::kDbf, PathOf("middle"));
  const auto exporter = ExporterOf<TKestrelToDbf>(facade);
  std::vector<std::string> calls;
  std::vector<long> countsWhileOpen;
  // Each callback receives the exporter itself as its first argument; bOnRow also gets the RecNo
  // as its second.
  facade->bOnStart = Closure([&](const Args& a) {
    calls.push_back(std::string("start ") + (a[0] == Value(exporter) ? "exporter" : "?"));
    // cDriver holds DBFNTX, the value taken when none is set, by the time bOnStart is called.
    EXPECT_EQ(exporter->cDriver, Value("DBFNTX")) << "set before bOnStart";
    return Value();
  });
  facade->bOnRow = Closure([&](const Args& a) {
    calls.push_back("row " + std::to_string(a[1].AsNumber().AsInt()) + (a[0] == Value(exporter) ? " exporter" : " ?"));
    // Reading the file while the exporter holds it open: the counts 1, 2, 3 show that each row's
    // record and the header's record count are written before that row's callback.
    countsWhileOpen.push_back(ReadDbf(PathOf("middle.dbf")).records);  // a second reader
    return Value();
  });
  facade->bOnEnd = Closure([&](const Args& a) {
    calls.push_back(std::string("end ") + (a[0] == Value(exporter) ? "exporter" : "?"));
    return Value();
  });
  facade->Start();
  EXPECT_EQ(calls, (std::vector<std::string>{"start exporter", "row 3 exporter", "row 4 exporter", "row 5 exporter",
                                             "end exporter"}));
  EXPECT_EQ(countsWhileOpen, (std::vector<long>{1, 2, 3}));
  EXPECT_TRUE(q->Eof());
  const int area = dbf::AreaOf(exporter->cAlias.AsText());
  // The table is opened in the work area that was current when the run began, and that area is
  // still current afterwards.
  EXPECT_EQ(area, dbf::CurrentArea()) << "left open in the area that was current";
  EXPECT_EQ(dbf::RecordCount(area), 3);
  EXPECT_EQ(ReadDbf(PathOf("middle.dbf")).rows, (std::vector<std::vector<std::string>>{{"i:3"}, {"i:4"}, {"i:5"}}));
  // Write and Close reach the exporter object behind the facade; both answer nil.
  EXPECT_TRUE(facade->oExport->Send("Write", {"text"}).IsNil());
  EXPECT_TRUE(facade->oExport->Send("Close").IsNil());
  EXPECT_EQ(dbf::AreaOf(exporter->cAlias.AsText()), area) << "Close leaves the table open";
  EXPECT_TRUE(TakeReports().empty());
  q->End();
}

TEST_F(DbfExport, ASecondRunClosesTheTableOfTheFirst) {
  Sql("CREATE TABLE item (id INT); INSERT INTO item VALUES (1), (2);");
  const auto q = Open("SELECT id FROM item ORDER BY id");
  const auto facade = q->Export(TKestrelExport::kDbf, PathOf("twice"));
  // The first run leaves twice.dbf open under this exporter's alias.
  facade->Start();
  // _cDriver with nil is ignored, so the driver the first run settled on stays.
  facade->Send("_cDriver", Args{Value()});  // nil through the facade changes nothing
  EXPECT_EQ(facade->Send("cDriver"), Value("DBFNTX"));
  // The query is at Eof, so this run writes a table of no records; it first closes the table its
  // own first run left open, so neither alias nor file is reported in use.
  facade->Start();  // at the end: an empty table
  EXPECT_TRUE(TakeReports().empty()) << "neither the alias nor the open file stands in the way";
  EXPECT_EQ(ReadDbf(PathOf("twice.dbf")).records, 0);
  // From row 2 only one record is written, replacing the empty table.
  q->GoTo(2);
  facade->Start();
  EXPECT_EQ(ReadDbf(PathOf("twice.dbf")).rows, (std::vector<std::vector<std::string>>{{"i:2"}}));
  // A second exporter on the same file has its own alias; its run finds the file held open by the
  // first exporter, reports DBF/1001 instead of replacing it, and still moves the query to Eof.
  const auto other = q->Export(TKestrelExport::kDbf, PathOf("twice"));
  q->GoTop();
  other->Start();
  EXPECT_EQ(TakeReports(), std::vector<std::string>{"DBF/1001"}) << "another exporter's open table is not replaced";
  EXPECT_EQ(ReadDbf(PathOf("twice.dbf")).rows, (std::vector<std::vector<std::string>>{{"i:2"}}));
  EXPECT_TRUE(q->Eof()) << "the run goes on without a table";
  q->End();
}

TEST_F(DbfExport, AColumnListNamesTheFieldsInItsOrder) {
  Sql("CREATE TABLE item (id INT, name VARCHAR(5), qty INT); INSERT INTO item VALUES (1, 'a', 10);");
  const auto q = Open("SELECT id, name, qty FROM item");
  // The export writes the edited 11 from the row buffer, not the stored 10.
  q->FieldPut("qty", 11);  // an unsaved edit
  // The list is matched without regard to case, so QTY finds qty and the field takes the column's
  // own name; missing is reported and skipped; the list's order decides the field order.
  q->Export(TKestrelExport::kDbf, PathOf("list"), Array{Value("QTY"), Value("missing"), Value("name")})->Start();
  EXPECT_EQ(TakeReports(), std::vector<std::string>{"TKESTREL/" + std::to_string(kErrNoSuchColumn)});
  const DbfRead read = ReadDbf(PathOf("list.dbf"));
  EXPECT_EQ(read.fields, (std::vector<DbfField>{{"qty", 'N', 11, 0}, {"name", 'C', 5, 0}}));
  EXPECT_EQ(read.rows, (std::vector<std::vector<std::string>>{{"i:11", "s:a"}}));
  q->End();
}

TEST_F(DbfExport, TwoColumnsOfOneNameEachFillTheirOwnField) {
  // The fixture's query has two columns called x; the second field is expected renamed x_1, and
  // each keeps its own column's type and values.
  const auto q = OpenTwoColumnsOfOneName();
  q->Export(TKestrelExport::kDbf, PathOf("same"))->Start();
  EXPECT_TRUE(TakeReports().empty()) << "no value lands in the other column's field";
  const DbfRead read = ReadDbf(PathOf("same.dbf"));
  EXPECT_EQ(read.fields, (std::vector<DbfField>{{"x", 'C', 10, 0}, {"x_1", 'N', 11, 0}}));
  EXPECT_EQ(read.rows, (std::vector<std::vector<std::string>>{{"s:one", "i:10"}, {"s:two", "i:-20"}}));
  q->End();
}

// A row callback that runs another DBF export while the first writes its table: each run
// writes every one of its rows into its own table, and the current work area stays.
TEST_F(DbfExport, AnExportRunFromARowCallbackWritesItsOwnTable) {
  Sql("CREATE TABLE outer_rows (id INT); INSERT INTO outer_rows VALUES (1), (2), (3);"
      "CREATE TABLE inner_rows (name VARCHAR(5)); INSERT INTO inner_rows VALUES ('a'), ('b');");
  const auto outerQuery = Open("SELECT id FROM outer_rows ORDER BY id");
  const auto innerQuery = Open("SELECT name FROM inner_rows ORDER BY name");
  const auto outer = outerQuery->Export(TKestrelExport::kDbf, PathOf("outer"));
  outer->Send("_cAlias", {"OUTER"});
  const auto inner = innerQuery->Export(TKestrelExport::kDbf, PathOf("inner"));
  inner->Send("_cAlias", {"INNER"});
  const int current = dbf::CurrentArea();
  outer->bOnRow = Closure([&](const Args& a) {
    if (a[1] == Value(1)) inner->Start();
    EXPECT_EQ(dbf::CurrentArea(), current);
    return Value();
  });
  outer->Start();
  EXPECT_TRUE(TakeReports().empty());
  EXPECT_EQ(ReadDbf(PathOf("outer.dbf")).rows, (std::vector<std::vector<std::string>>{{"i:1"}, {"i:2"}, {"i:3"}}));
  EXPECT_EQ(ReadDbf(PathOf("inner.dbf")).rows, (std::vector<std::vector<std::string>>{{"s:a"}, {"s:b"}}));
  EXPECT_EQ(dbf::AreaOf("OUTER"), current) << "the outer table stays open where it was opened";
  EXPECT_NE(dbf::AreaOf("INNER"), 0);
  EXPECT_NE(dbf::AreaOf("INNER"), current);
  outerQuery->End();
  innerQuery->End();
}

TEST_F(DbfExport, AColumnWhoseNameFitsKeepsItWhenLongerNamesAreCutToTheSame) {
  // Field names are cut to ten characters, so quantity_ordered and quantity_orders both cut to
  // quantity_o.
  Sql("CREATE TABLE wide (quantity_ordered INT, quantity_orders INT, quantity_1 INT, total INT);"
      "INSERT INTO wide VALUES (1, 2, 3, 4);");
  const auto q = Open("SELECT quantity_ordered, quantity_orders, quantity_1, total FROM wide");
  q->Export(TKestrelExport::kDbf, PathOf("wide"))->Start();
  EXPECT_TRUE(TakeReports().empty());
  const DbfRead read = ReadDbf(PathOf("wide.dbf"));
  const struct {
    const char* field;
    const char* value;  // the value of the column the field stands for
  } cases[] = {{"quantity_o", "i:1"}, {"quantity_2", "i:2"}, {"quantity_1", "i:3"}, {"total", "i:4"}};
  ASSERT_EQ(read.fields.size(), std::size(cases));
  ASSERT_EQ(read.rows.size(), 1u);
  // Each field must hold the value of the column it names, 1 to 4 in order, so a name given to the
  // wrong column shows as a wrong value.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(read.fields[i].name, cases[i].field) << i;
    EXPECT_EQ(read.rows[0][i], cases[i].value) << cases[i].field << ": never another column's name";
  }
  q->End();
}

TEST_F(DbfExport, NumericFieldsHoldTheSignAndLeadingZeroTheirColumnsDefinedWidthLeavesOut) {
  // The defined widths leave no room for the sign, and DECIMAL(1,1) none for the leading zero:
  // -0.5 needs 4 characters where the column allows 1 digit.
  Sql("CREATE TABLE narrow (a DECIMAL(1,1), b DECIMAL(3,3), c DOUBLE(10,3), d DECIMAL(4,2));"
      "INSERT INTO narrow VALUES (-0.5, -0.123, -1234567.125, -99.99), (0.5, 0.5, 1, 0);");
  const auto q = Open("SELECT a, b, c, d FROM narrow ORDER BY a");
  q->Export(TKestrelExport::kDbf, PathOf("narrow"))->Start();
  EXPECT_TRUE(TakeReports().empty()) << "every stored value fits its field";
  const DbfRead read = ReadDbf(PathOf("narrow.dbf"));
  // Widths are digits plus point plus sign, plus a leading zero when there are no integer digits:
  // DECIMAL(1,1) gives 1+1+1+1 = 4, DECIMAL(3,3) 6, DOUBLE(10,3) 10+1+1 = 12, DECIMAL(4,2) 6.
  EXPECT_EQ(read.fields, (std::vector<DbfField>{{"a", 'N', 4, 1}, {"b", 'N', 6, 3}, {"c", 'N', 12, 3}, {"d", 'N', 6, 2}}));
  EXPECT_EQ(read.rows, (std::vector<std::vector<std::string>>{{"f:-0.5", "f:-0.123", "f:-1234567.125", "f:-99.99"},
                                                              {"f:0.5", "f:0.5", "f:1.0", "f:0.0"}}));
  q->End();
}

// One-byte integers and bits wider than one are numeric fields holding their numbers;
// TINYINT(1) and BIT(1) are logical fields while the setting is on.
TEST_F(DbfExport, OneByteIntegersAndBitsKeepTheirNumbers) {
  // The fixture creates table nb and returns each row's expected values as text, in column order.
  const Table rows = CreateOneByteColumns();
  for (const bool logical : {true, false}) {
    SCOPED_TRACE(logical ? "logical on" : "logical off");
    // Switches whether TINYINT(1) and BIT(1) columns count as logical for this pass.
    K_LOGICALVALUE(logical);
    const auto q = Open("SELECT * FROM nb ORDER BY id");
    const auto facade = q->Export(TKestrelExport::kDbf, PathOf(logical ? "logical" : "numbers"));
    facade->Start();
    EXPECT_TRUE(TakeReports().empty());
    // Closes the table before reading it and before the next pass creates its own.
    dbf::CloseArea(dbf::AreaOf(facade->Send("cAlias").AsText()));
    const DbfRead read = ReadDbf(PathOf(logical ? "logical.dbf" : "numbers.dbf"));
    // The last two of the seven columns are the one-wide ones that turn logical; the five before
    // them stay numeric either way.
    const std::vector<char> types = {'N', 'N', 'N', 'N', 'N', logical ? 'L' : 'N', logical ? 'L' : 'N'};
    ASSERT_EQ(read.fields.size(), types.size());
    for (std::size_t i = 0; i < types.size(); ++i) EXPECT_EQ(read.fields[i].type, types[i]) << read.fields[i];
    ASSERT_EQ(read.rows.size(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
      std::vector<std::string> expected;
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        const bool truth = logical && c >= 5;
        // A logical field reads True only for a stored 1; every other column reads back as the
        // integer text the fixture gave.
        expected.push_back(truth ? (rows[r][c] == "1" ? "b:True" : "b:False") : "i:" + rows[r][c]);
      }
      EXPECT_EQ(read.rows[r], expected);
    }
    q->End();
  }
}

TEST_F(DbfExport, AnUnsavedNegativeZeroReadsBackWithItsSign) {
  Sql("CREATE TABLE zero (d DOUBLE, p DECIMAL(5,2)); INSERT INTO zero VALUES (1, 1);");
  const auto q = Open("SELECT d, p FROM zero");
  // Negative zero is set as an unsaved edit on both a DOUBLE and a DECIMAL column, replacing the
  // stored 1.
  q->FieldPut("d", -0.0);
  q->FieldPut("p", -0.0);
  q->Export(TKestrelExport::kDbf, PathOf("zero"))->Start();
  EXPECT_TRUE(TakeReports().empty());
  const DbfRead read = ReadDbf(PathOf("zero.dbf"));
  ASSERT_EQ(read.rows.size(), 1u);
  // Both read back as -0.0, so the minus sign is written into each numeric field's text.
  EXPECT_EQ(read.rows[0], (std::vector<std::string>{"f:-0.0", "f:-0.0"}));
  q->End();
}

// A write that fails mid-run, of a record or of a memo's text, ends the table: reported
// once, and none of its files is left to pass for the export.
TEST_F(DbfExport, AWriteThatFailsLeavesNoFileOfTheTable) {
  // seq_1_to_40 yields 40 rows; the three 250-byte character columns make each record over 750
  // bytes, so the .dbf passes 5000 bytes long before the last row.
  Sql("CREATE TABLE wide (id INT, a CHAR(250), b CHAR(250), c CHAR(250), m TEXT);"
      "INSERT INTO wide SELECT seq, 'a', 'b', 'c', 'memo' FROM seq_1_to_40;");
  const struct {
    const char* name;
    const char* select;
    const char* failing;  // the file whose write fails first
  } cases[] = {{"a record", "SELECT id, a, b, c, m FROM wide", "wide.dbf"},
               {"a memo", "SELECT id, m FROM wide", "wide.dbt"}};
  for (const auto& c : cases) {
    const auto q = Open(c.select);
    const auto facade = q->Export(TKestrelExport::kDbf, PathOf("wide"));
    int rows = 0;
    facade->bOnRow = Closure([&](const Args&) { ++rows; return Value(); });
    {
      // The size limit holds only inside this block, so reading and cleanup afterwards are
      // unaffected; active() must be true, or the run would have no failing write to check.
      const FileSizeLimit limit(5000);
      ASSERT_TRUE(limit.active());
      facade->Start();
    }
    // Later rows still fail to write, yet the failure is reported just once.
    ASSERT_EQ(errors.size(), 1u) << c.name << ": reported once";
    EXPECT_NE(errors[0].description.find(c.failing), std::string::npos) << errors[0].description;
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"DBF/" + std::to_string(dbf::kDbfWrite)}) << c.name;
    // Every one of the 40 rows still reaches bOnRow, and the query ends at Eof after the failure.
    EXPECT_EQ(rows, 40) << c.name << ": the run goes on";
    EXPECT_TRUE(q->Eof()) << c.name;
    // The .dbf, .dbt and .cpg are all removed instead of being left half written.
    for (const char* file : {"wide.dbf", "wide.dbt", "wide.cpg"}) {
      EXPECT_FALSE(std::filesystem::exists(PathOf(file))) << c.name << ": " << file;
    }
    q->End();
  }
}

TEST_F(DbfExport, AnAliasInUseElsewhereLeavesNoEmptyTableBehind) {
  Sql("CREATE TABLE item (id INT); INSERT INTO item VALUES (1);");
  const auto q = Open("SELECT id FROM item");
  const auto first = q->Export(TKestrelExport::kDbf, PathOf("first"));
  first->Send("_cAlias", {"SAME"});
  first->Start();
  ASSERT_TRUE(TakeReports().empty());
  // Selects work area 2 so the second run opens its table away from the area holding SAME.
  ASSERT_TRUE(dbf::SelectArea(2));
  const auto second = q->Export(TKestrelExport::kDbf, PathOf("second"));
  // Aliases are compared without regard to case, so same collides with the open SAME.
  second->Send("_cAlias", {"same"});
  q->GoTop();
  second->Start();
  EXPECT_EQ(TakeReports(), std::vector<std::string>{"DBF/" + std::to_string(dbf::kDbfAliasInUse)});
  // The failed open leaves neither the .dbf nor the .cpg that creating the table would have made.
  for (const char* file : {"second.dbf", "second.cpg"}) {
    EXPECT_FALSE(std::filesystem::exists(PathOf(file))) << file << ": no table of no records passes for the export";
  }
  EXPECT_EQ(dbf::RecordCount(dbf::AreaOf("SAME")), 1) << "the first table stays open as it was";
  EXPECT_EQ(ReadDbf(PathOf("first.dbf")).rows, (std::vector<std::vector<std::string>>{{"i:1"}}));
  q->End();
}

}  // namespace
}  // namespace kestrel::testing
