// The DBF table layer: the field each type letter becomes, the bytes of values, names,
// work areas and aliases, what it refuses, and what is on disk while a table is open and
// after the process ends; every table read back by dbfread.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "dbf_reader.hpp"
#include "scratch_dir.hpp"
#include "kestrel/dbf_table.hpp"
#include "kestrel/error.hpp"
#include "kestrel/number_text.hpp"

namespace kestrel::testing {
namespace {

// Tests the DBF table layer by driving it through creation, opening, appending and writing, then
// reading each file back with dbfread through ReadDbf and comparing field descriptors, header
// values and tagged cells with what is expected. The fixture swaps in an error handler that
// records the subcode of every error, and TakeCodes drains that list so each check sees only the
// codes raised since the last drain. Work areas, aliases and the default driver live in the dbf
// layer between calls, so a table must be created, its area selected and the table used before
// AppendBlank and PutField, and closed before most reads. TearDown closes every area and restores
// the previous handler.
class DbfTable : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every reported error must come from the DBF subsystem; its subcode is recorded and an empty
    // Value is returned to the caller. The handler it replaces is saved so TearDown can put it
    // back.
    previous_ = SetErrorHandler([this](const Error& error) {
      EXPECT_EQ(error.subSystem, "DBF");
      codes.push_back(error.subCode);
      return Value();
    });
  }
  // Areas are closed before the handler is restored, so any error reported while closing still
  // reaches this fixture's handler.
  void TearDown() override {
    dbf::CloseAllAreas();
    SetErrorHandler(previous_);
  }

  // Every table lives in the fixture's own scratch directory.
  std::string PathOf(const std::string& name) const { return scratch_.PathOf(name); }

  // Creates `name` with `fields` and opens it in area 1 as "T".
  bool CreateAndUse(const std::string& name, const std::vector<dbf::FieldSpec>& fields, const char* driver = "") {
    // The && chain stops at the first failure, so a table that cannot be created is never selected
    // or opened.
    return dbf::CreateTable(PathOf(name), fields, driver) && dbf::SelectArea(1) && dbf::UseTable(PathOf(name), "T");
  }

  // Returns the codes gathered so far and leaves the list empty for the next check.
  std::vector<int> TakeCodes() { return std::exchange(codes, {}); }

  std::vector<int> codes;

 private:
  ScratchDir scratch_{"kestrel-dbf"};
  ErrorHandler previous_;
};

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST_F(DbfTable, EachTypeLetterBecomesTheFieldItsHeaderStates) {
  ASSERT_TRUE(CreateAndUse("map.dbf", {{"c", "C", 20, 0},
                                       {"wide", "C", 300, 0},
                                       {"t", "t", 19, 0},
                                       {"m", "M", 10, 0},
                                       {"n", "N", 11, 0},
                                       {"dec", "N", 32, 10},
                                       {"dbl", "N", 22, 31},
                                       {"tight", "N", 3, 3},
                                       {"manydec", "N", 40, 20},
                                       {"d", "D", 10, 0},
                                       {"l", "L", 4, 0},
                                       {"u", "U", -1, 0},
                                       {"zero", "C", 0, 0}}));
  // Closing first means dbfread sees the table once every record has been written out.
  dbf::CloseArea(1);
  const DbfRead read = ReadDbf(PathOf("map.dbf"));
  // The header states what each spec became: 300-byte text turns into a memo, lowercase "t" into
  // C, 31 declared decimals in width 22 into N 24 0, 20 decimals are cut to 15, D takes 8 bytes
  // and L takes 1, and both the width of -1 and the width of 0 become 1. For "tight", three
  // decimals plus a point and one digit before it give the expected width of 5.
  const std::vector<DbfField> expected = {{"c", 'C', 20, 0},      {"wide", 'M', 10, 0},  {"t", 'C', 19, 0},
                                          {"m", 'M', 10, 0},      {"n", 'N', 11, 0},     {"dec", 'N', 32, 10},
                                          {"dbl", 'N', 24, 0},    {"tight", 'N', 5, 3},  {"manydec", 'N', 40, 15},
                                          {"d", 'D', 8, 0},       {"l", 'L', 1, 0},      {"u", 'C', 1, 0},
                                          {"zero", 'C', 1, 0}};
  EXPECT_EQ(read.fields, expected);
  EXPECT_EQ(read.version, 0x83) << "DBFNTX with memo fields";
  EXPECT_EQ(read.language, 0);
  // The .cpg file beside the table names the text encoding.
  EXPECT_EQ(ReadFile(PathOf("map.cpg")), "UTF-8");
  EXPECT_TRUE(TakeCodes().empty());

  // Four refusals follow: an unknown letter X, no fields, 300 fields of 254 bytes, and the DBFMDX
  // driver. The first three report a structure code and the last a driver code.
  EXPECT_FALSE(dbf::CreateTable(PathOf("bad.dbf"), {{"a", "C", 1, 0}, {"b", "X", 1, 0}}));
  EXPECT_FALSE(dbf::CreateTable(PathOf("bad.dbf"), {}));
  EXPECT_FALSE(dbf::CreateTable(PathOf("bad.dbf"), std::vector<dbf::FieldSpec>(300, {"c", "C", 254, 0})));
  EXPECT_FALSE(dbf::CreateTable(PathOf("bad.dbf"), {{"a", "C", 1, 0}}, "DBFMDX"));
  EXPECT_EQ(TakeCodes(),
            (std::vector<int>{dbf::kDbfStructure, dbf::kDbfStructure, dbf::kDbfStructure, dbf::kDbfDriver}));
  // None of the refused calls may leave a file behind.
  EXPECT_FALSE(std::ifstream(PathOf("bad.dbf")).good()) << "nothing written";
}

TEST_F(DbfTable, NamesAreCutToTenBytesAndKeptUnique) {
  ASSERT_TRUE(CreateAndUse("names.dbf", {{"customer_name", "C", 5, 0},
                                         {"customer_number", "N", 5, 0},
                                         {"CUSTOMER_N", "C", 5, 0},
                                         {"", "C", 5, 0},
                                         {"größenordnung", "C", 5, 0}}));
  ASSERT_TRUE(dbf::AppendBlank(1));
  // Field 2 is numeric and gets the number 2; every other field gets its position as text.
  for (int i = 1; i <= 5; ++i) ASSERT_TRUE(dbf::PutField(1, i, i == 2 ? Value(2) : Value(std::to_string(i))));
  dbf::CloseArea(1);
  const DbfRead read = ReadDbf(PathOf("names.dbf"));
  ASSERT_EQ(read.fields.size(), 5u);
  // Both long names cut to "customer_n", which collides with the third column's name, so they are
  // numbered _1 and _2 and still fit in ten bytes.
  EXPECT_EQ(read.fields[0].name, "customer_1") << "CUSTOMER_N is the name of the third column";
  EXPECT_EQ(read.fields[1].name, "customer_2");
  EXPECT_EQ(read.fields[2].name, "CUSTOMER_N") << "a name that fits is its column's own";
  // An empty name becomes "F".
  EXPECT_EQ(read.fields[3].name, "F");
  // In UTF-8, ö and ß take two bytes each, so "größenor" is exactly ten bytes, and the next
  // character would not fit.
  EXPECT_EQ(read.fields[4].name, "größenor") << "cut at a character's start, within ten bytes";
  ASSERT_EQ(read.rows.size(), 1u);
  EXPECT_EQ(read.rows[0], (std::vector<std::string>{"s:1", "i:2", "s:3", "s:4", "s:5"})) << "written by position";
}

TEST_F(DbfTable, NumbersAreWrittenExactlyOrReported) {
  struct Case {
    const char* name;
    dbf::FieldSpec field;
    Value value;
    // A code of 0 means the value is accepted.
    std::string stored;  // the field's bytes, blanks trimmed; "" when refused
    int code = 0;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Width and type decide refusal. 12345 has five characters but the field has three, twenty
  // digits do not fit in twelve, infinity has no digits, and the text "12" in a numeric field is a
  // type error. A nil value stays blank and reports nothing. 1.234 in a field with two decimals
  // keeps all three decimals rather than being rounded.
  const std::vector<Case> cases = {
      {"integer", {"n", "N", 11, 0}, Value(42), "42"},
      {"negative", {"n", "N", 11, 0}, Value(-7), "-7"},
      {"decimals added", {"n", "N", 12, 2}, Value(1.5), "1.50"},
      {"integer with decimals", {"n", "N", 12, 2}, Value(3), "3.00"},
      {"more decimals than declared", {"n", "N", 12, 2}, Value(1.234), "1.234"},
      {"exact decimal", {"n", "N", 32, 10}, Value(Val("-12345678901234567890.0123456789")),
       "-12345678901234567890.0123456789"},
      {"unsigned maximum", {"n", "N", 20, 0}, Value(Val("18446744073709551615")), "18446744073709551615"},
      {"huge double", {"n", "N", 22, 31}, Value(1e300), "1e+300"},
      {"least normal double", {"n", "N", 22, 31}, Value(2.2250738585072014e-308), "2.2250738585072014e-308"},
      {"tenth", {"n", "N", 22, 31}, Value(0.1), "0.1"},
      {"negative zero", {"n", "N", 22, 31}, Value(-0.0), "-0.0"},
      {"negative zero with decimals", {"n", "N", 12, 2}, Value(-0.0), "-0.00"},
      {"negative zero in two bytes", {"n", "N", 2, 0}, Value(-0.0), "-0"},
      {"too wide", {"n", "N", 3, 0}, Value(12345), "", dbf::kDbfDataWidth},
      {"exact text too wide", {"n", "N", 12, 0}, Value(Val("18446744073709551615")), "", dbf::kDbfDataWidth},
      {"infinity", {"n", "N", 22, 31}, Value(inf), "", dbf::kDbfDataWidth},
      {"text", {"n", "N", 5, 0}, Value("12"), "", dbf::kDbfDataType},
      {"nil", {"n", "N", 5, 0}, Value(), ""},
  };
  for (const Case& c : cases) {
    // Each case creates numbers.dbf over the table left by the previous case.
    ASSERT_TRUE(CreateAndUse("numbers.dbf", {c.field})) << c.name;
    ASSERT_TRUE(dbf::AppendBlank(1));
    // PutField must succeed exactly when no error code is expected.
    EXPECT_EQ(dbf::PutField(1, 1, c.value), c.code == 0) << c.name;
    dbf::CloseArea(1);
    // Read raw, so the comparison is on the stored characters and not on dbfread's parsing.
    const DbfRead read = ReadDbf(PathOf("numbers.dbf"), true);
    ASSERT_EQ(read.rows.size(), 1u) << c.name;
    const std::string raw = read.rows[0][0].substr(2);  // without "r:"
    // For an all-blank field find_first_not_of returns npos, and taking the min with the size
    // turns that into an empty string, which is how refused and nil values compare with "".
    EXPECT_EQ(raw.substr(std::min(raw.size(), raw.find_first_not_of(' '))), c.stored) << c.name;
    // The raw field is as long as the width in the header, so a shorter value must have been
    // padded with leading blanks.
    EXPECT_EQ(raw.size(), static_cast<std::size_t>(read.fields[0].length)) << c.name << ": right-aligned in its width";
    EXPECT_EQ(TakeCodes(), c.code ? std::vector<int>{c.code} : std::vector<int>{}) << c.name;
  }
  // Read the least normal double in value mode this time, to show that its text parses back to the
  // identical double.
  ASSERT_TRUE(CreateAndUse("numbers.dbf", {{"n", "N", 22, 31}}));
  ASSERT_TRUE(dbf::AppendBlank(1));
  ASSERT_TRUE(dbf::PutField(1, 1, 2.2250738585072014e-308));
  dbf::CloseArea(1);
  EXPECT_EQ(ReadDbf(PathOf("numbers.dbf")).rows[0][0], "f:2.2250738585072014e-308") << "read back as the same double";
}

TEST_F(DbfTable, TextsDatesAndLogicalsKeepTheirValues) {
  ASSERT_TRUE(CreateAndUse("values.dbf", {{"c", "C", 8, 0}, {"d", "D", 8, 0}, {"l", "L", 1, 0}}));
  ASSERT_TRUE(dbf::AppendBlank(1));
  // Two 4-byte characters fill the 8-byte field exactly.
  EXPECT_TRUE(dbf::PutField(1, 1, "\xF0\x9F\x98\x80\xF0\x9F\x98\x80"));  // two 4-byte characters
  EXPECT_TRUE(dbf::PutField(1, 2, Date::FromYmd(2011, 2, 19)));
  EXPECT_TRUE(dbf::PutField(1, 3, true));
  ASSERT_TRUE(dbf::AppendBlank(1));
  EXPECT_TRUE(dbf::PutField(1, 1, "abc     "));  // trailing blanks beyond the width
  // An empty Date is stored blank and reads back as None.
  EXPECT_TRUE(dbf::PutField(1, 2, Date()));
  EXPECT_TRUE(dbf::PutField(1, 3, false));
  ASSERT_TRUE(dbf::AppendBlank(1));
  // These lines are refused in order: 9 bytes into a width of 8, a number into C, text into D, a
  // number into L, and a field 4 that does not exist. Their codes come back in that same order.
  EXPECT_FALSE(dbf::PutField(1, 1, "123456789"));
  EXPECT_FALSE(dbf::PutField(1, 1, 5));
  EXPECT_FALSE(dbf::PutField(1, 2, "20110219"));
  EXPECT_FALSE(dbf::PutField(1, 3, 1));
  EXPECT_FALSE(dbf::PutField(1, 4, "x"));
  EXPECT_EQ(TakeCodes(), (std::vector<int>{dbf::kDbfDataWidth, dbf::kDbfDataType, dbf::kDbfDataType,
                                           dbf::kDbfDataType, dbf::kDbfFieldNumber}));
  dbf::CloseArea(1);
  const DbfRead read = ReadDbf(PathOf("values.dbf"));
  ASSERT_EQ(read.rows.size(), 3u);
  EXPECT_EQ(read.rows[0], (std::vector<std::string>{"s:\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "d:2011-02-19", "b:True"}));
  EXPECT_EQ(read.rows[1], (std::vector<std::string>{"s:abc", "None", "b:False"}));
  // After the refusals, the blank text field reads as an empty str, while the blank date and
  // logical read as None.
  EXPECT_EQ(read.rows[2], (std::vector<std::string>{"s:", "None", "None"})) << "refused values leave the fields blank";
}

TEST_F(DbfTable, MemosComeBackByteForByteOrAreReported) {
  std::string long_text;
  // Builds more than 5000 bytes of non-ASCII lines with CRLF endings.
  for (int i = 0; long_text.size() < 5000; ++i) long_text += "line " + std::to_string(i) + " ünïcödé\r\n";
  // The explicit length of 7 keeps the embedded NUL along with the 0x1A and 0x1F bytes.
  const std::string control("a\x1A" "b\x1F" "c\0d", 7);
  // These four bytes are not valid UTF-8.
  const std::string binary("\xFF\xFE\x00\x01", 4);
  for (const char* driver : {"DBFNTX", "DBFCDX"}) {
    const bool fox = std::string(driver) == "DBFCDX";
    ASSERT_TRUE(CreateAndUse("memo.dbf", {{"m", "M", 10, 0}, {"n", "N", 3, 0}}, driver)) << driver;
    for (const std::string& text : {long_text, control, binary, std::string()}) {
      ASSERT_TRUE(dbf::AppendBlank(1));
      // DBFNTX refuses only the control-character memo; DBFCDX stores all four.
      EXPECT_EQ(dbf::PutField(1, 1, text), fox || text != control) << driver;
      EXPECT_TRUE(dbf::PutField(1, 2, 1));
    }
    // The single refusal under DBFNTX is reported as a width error.
    EXPECT_EQ(TakeCodes(), fox ? std::vector<int>{} : std::vector<int>{dbf::kDbfDataWidth}) << driver;
    dbf::CloseArea(1);
    // Each driver writes its own memo file: .fpt for DBFCDX, .dbt for DBFNTX.
    EXPECT_TRUE(std::ifstream(PathOf(fox ? "memo.fpt" : "memo.dbt")).good()) << driver;
    if (!fox) {
      // dbfread decodes every memo as text; the binary one is not UTF-8, so read raw bytes.
      const CapturedRun run = RunCaptured({"/usr/bin/python3", "-c",
                                           "import sys, dbfread\n"
                                           "for r in dbfread.DBF(sys.argv[1], encoding='latin-1'):\n"
                                           "    print((r['m'] or '').encode('latin-1').hex())\n",
                                           PathOf("memo.dbf")});
      // Latin-1 maps each byte to one character, so encoding back gives the stored bytes, and `or
      // ''` prints a blank memo as an empty line.
      ASSERT_EQ(run.exit_code, 0) << run.err;
      auto hex = [](const std::string& s) {
        std::string out;
        char b[3];
        // The comma operator formats each byte as two lowercase hex digits and appends them.
        for (unsigned char c : s) std::snprintf(b, sizeof b, "%02x", c), out += b;
        return out;
      };
      // Four lines are expected in order: the long text, the refused control memo left blank, the
      // binary bytes, and the empty memo.
      EXPECT_EQ(run.out, hex(long_text) + "\n\n" + hex(binary) + "\n\n") << "the refused memo is blank";
      // The typed dbfread checks below apply only to DBFCDX.
      continue;
    }
    const DbfRead read = ReadDbf(PathOf("memo.dbf"));
    EXPECT_EQ(read.version, 0xF5);
    ASSERT_EQ(read.rows.size(), 4u);
    EXPECT_EQ(read.rows[0][0], "s:" + long_text);
    EXPECT_EQ(read.rows[1][0], "s:" + control);
    // The binary memo comes back tagged x: because it is not valid UTF-8.
    EXPECT_EQ(read.rows[2][0], "x:" + binary) << "a memo that is no UTF-8 is typed binary";
    EXPECT_EQ(read.rows[3][0], "None") << "an empty memo is blank";
  }
}

TEST_F(DbfTable, AliasesAndWorkAreas) {
  ASSERT_TRUE(dbf::CreateTable(PathOf("a.dbf"), {{"x", "N", 3, 0}}));
  ASSERT_TRUE(dbf::CreateTable(PathOf("b.dbf"), {{"x", "N", 3, 0}}));
  // Area 1 is current before any selection is made.
  EXPECT_EQ(dbf::CurrentArea(), 1);
  ASSERT_TRUE(dbf::UseTable(PathOf("a.dbf"), "First"));
  ASSERT_TRUE(dbf::SelectArea(2));
  // Aliases are compared without regard to letter case.
  EXPECT_FALSE(dbf::UseTable(PathOf("b.dbf"), "FIRST")) << "letter case aside";
  EXPECT_FALSE(dbf::UseTable(PathOf("a.dbf"), "second")) << "the table is open in area 1";
  // A blank alias reports the same alias-in-use code as a clash.
  EXPECT_FALSE(dbf::UseTable(PathOf("b.dbf"), " "));
  EXPECT_FALSE(dbf::CreateTable(PathOf("a.dbf"), {{"x", "N", 3, 0}})) << "open in a work area";
  // An area number past kDbfAreas and an empty area both report that there is no table.
  EXPECT_FALSE(dbf::SelectArea(dbf::kDbfAreas + 1));
  EXPECT_FALSE(dbf::AppendBlank(2));
  EXPECT_EQ(TakeCodes(), (std::vector<int>{dbf::kDbfAliasInUse, dbf::kDbfOpen, dbf::kDbfAliasInUse, dbf::kDbfCreate,
                                           dbf::kDbfNoTable, dbf::kDbfNoTable}));
  // Lookup also ignores letter case, and 0 means that no area holds the alias.
  EXPECT_EQ(dbf::AreaOf("first"), 1);
  EXPECT_EQ(dbf::AreaOf("second"), 0);
  ASSERT_TRUE(dbf::UseTable(PathOf("b.dbf"), "second"));
  ASSERT_TRUE(dbf::SelectArea(1));
  // Using a table again in the area that already holds it succeeds.
  ASSERT_TRUE(dbf::UseTable(PathOf("a.dbf"), "first")) << "reopened in its own area";
  EXPECT_TRUE(dbf::CloseArea(2));
  // Closing an empty area returns false but reports no code, as the empty check below confirms.
  EXPECT_FALSE(dbf::CloseArea(2)) << "nothing to close";
  EXPECT_EQ(dbf::AreaOf("second"), 0);
  EXPECT_TRUE(TakeCodes().empty());
  EXPECT_EQ(dbf::DefaultDriver(), "DBFNTX");
  // Driver names are accepted in any case and kept in uppercase.
  EXPECT_TRUE(dbf::SetDefaultDriver("dbfcdx"));
  EXPECT_EQ(dbf::DefaultDriver(), "DBFCDX");
  EXPECT_FALSE(dbf::SetDefaultDriver("SIXCDX"));
  EXPECT_EQ(TakeCodes(), std::vector<int>{dbf::kDbfDriver});
  ASSERT_TRUE(dbf::CreateTable(PathOf("c.dbf"), {{"m", "M", 10, 0}}));
  // A .fpt memo file shows that the DBFCDX default was used.
  EXPECT_TRUE(std::ifstream(PathOf("c.fpt")).good()) << "the default driver creates";
  // The default driver outlasts this test, so it is set back to DBFNTX.
  EXPECT_TRUE(dbf::SetDefaultDriver("DBFNTX"));
}

TEST_F(DbfTable, FileNamesThatNameNoTableAndReadOnlyFilesAreRefused) {
  const std::vector<dbf::FieldSpec> fields = {{"x", "N", 3, 0}};
  // The names refused here are empty, whitespace only, holding an embedded NUL (the explicit
  // length keeps it), a bare extension in the working directory or the scratch one, and a .cpg
  // path.
  for (const std::string& name : {std::string(), std::string(" \t"), std::string("a\0b.dbf", 7), std::string(".dbf"),
                                  PathOf(".DBF"), PathOf("x.cpg")}) {
    EXPECT_FALSE(dbf::CreateTable(name, fields)) << name;
  }
  EXPECT_EQ(TakeCodes(), std::vector<int>(6, dbf::kDbfCreate));
  EXPECT_FALSE(std::ifstream(".dbf").good()) << "nothing written in the working directory";
  const std::string locked = PathOf("locked.dbf");
  // The temporary stream writes "keep" and closes at the end of the statement, before chmod runs.
  std::ofstream(locked) << "keep";
  ::chmod(locked.c_str(), 0444);
  // An existing read-only table file is refused with a create code and left untouched.
  EXPECT_FALSE(dbf::CreateTable(locked, fields));
  EXPECT_EQ(TakeCodes(), std::vector<int>{dbf::kDbfCreate});
  EXPECT_EQ(ReadFile(locked), "keep") << "a read-only file is never erased";
  std::ofstream(PathOf("notes.cpg")) << "keep";
  ::chmod(PathOf("notes.cpg").c_str(), 0444);
  // A read-only .cpg beside the table is enough to refuse creating notes.dbf.
  EXPECT_FALSE(dbf::CreateTable(PathOf("notes.dbf"), fields));
  EXPECT_EQ(TakeCodes(), std::vector<int>{dbf::kDbfCreate});
  EXPECT_FALSE(std::ifstream(PathOf("notes.dbf")).good()) << "checked before anything is written";
  // A missing file and a file that is not a table both report an open code.
  EXPECT_FALSE(dbf::UseTable(PathOf("missing.dbf"), "M"));
  std::ofstream(PathOf("junk.dbf")) << "not a table at all, but long enough to hold a header";
  EXPECT_FALSE(dbf::UseTable(PathOf("junk.dbf"), "J"));
  EXPECT_EQ(TakeCodes(), (std::vector<int>{dbf::kDbfOpen, dbf::kDbfOpen}));
}

TEST_F(DbfTable, ErasingATableTakesTheFilesBesideItAndNeverAnOpenOne) {
  ASSERT_TRUE(CreateAndUse("gone.dbf", {{"x", "N", 3, 0}, {"m", "M", 10, 0}}, "DBFCDX"));
  std::ofstream(PathOf("gone.dbt")) << "a memo file of the other driver";
  std::ofstream(PathOf("gone.txt")) << "no file of the table";
  // Erasing a table that is still open is refused with a write code.
  EXPECT_FALSE(dbf::EraseTable(PathOf("gone.dbf")));
  EXPECT_EQ(TakeCodes(), std::vector<int>{dbf::kDbfWrite});
  EXPECT_TRUE(std::ifstream(PathOf("gone.fpt")).good()) << "an open table keeps every file";
  ASSERT_TRUE(dbf::CloseArea(1));
  EXPECT_TRUE(dbf::EraseTable(PathOf("gone.dbf")));
  // After closing, erasing removes the table, its .cpg, its .fpt, and also a .dbt of the other
  // driver.
  for (const char* file : {"gone.dbf", "gone.cpg", "gone.fpt", "gone.dbt"}) {
    EXPECT_FALSE(std::ifstream(PathOf(file)).good()) << file;
  }
  // A file that merely shares the base name survives the erase.
  EXPECT_EQ(ReadFile(PathOf("gone.txt")), "no file of the table");
  // Erasing a table that no longer exists succeeds and reports nothing.
  EXPECT_TRUE(dbf::EraseTable(PathOf("gone.dbf"))) << "nothing left to erase";
  EXPECT_EQ(TakeCodes(), std::vector<int>{});
}

TEST_F(DbfTable, TheRecordCountIsOnDiskAfterEveryAppend) {
  ASSERT_TRUE(CreateAndUse("count.dbf", {{"x", "N", 5, 0}}));
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(dbf::AppendBlank(1));
    ASSERT_TRUE(dbf::PutField(1, 1, i));
    const DbfRead read = ReadDbf(PathOf("count.dbf"));
    // The header's record count is read while the table is still open.
    EXPECT_EQ(read.records, i) << "read while the table is open";
    EXPECT_EQ(read.rows.size(), static_cast<std::size_t>(i));
    EXPECT_EQ(dbf::RecordCount(1), i);
  }
  const DbfRead open = ReadDbf(PathOf("count.dbf"));
  // Record 2 must already be on disk while record 3 is still the current one.
  EXPECT_EQ(open.rows[1][0], "i:2") << "every record but the current one is written out";
  ASSERT_TRUE(dbf::CloseArea(1));
  // The area just closed is still the current one, so the table reopens in area 1.
  ASSERT_TRUE(dbf::UseTable(PathOf("count.dbf"), "again"));
  ASSERT_TRUE(dbf::AppendBlank(1));
  ASSERT_TRUE(dbf::PutField(1, 1, 4));
  ASSERT_TRUE(dbf::CloseArea(1));
  const DbfRead read = ReadDbf(PathOf("count.dbf"));
  EXPECT_EQ(read.records, 4);
  ASSERT_EQ(read.rows.size(), 4u);
  // The fourth record follows the three already on disk.
  EXPECT_EQ(read.rows[3][0], "i:4") << "a reopened table appends after its records";
}

TEST_F(DbfTable, EverythingIsOnDiskWhenTheProcessEnds) {
  const std::string path = PathOf("exit.dbf");
  // EXPECT_EXIT runs the block in a child process, and an empty pattern accepts any stderr.
  // std::exit runs static destructors and atexit handlers but no destructors of local objects, and
  // no area is closed before it is called.
  EXPECT_EXIT(
      {
        dbf::CreateTable(path, {{"c", "C", 5, 0}, {"m", "M", 10, 0}});
        dbf::UseTable(path, "EXIT");
        dbf::AppendBlank(1);
        dbf::PutField(1, 1, "last");
        dbf::PutField(1, 2, "memo");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  const DbfRead read = ReadDbf(path);
  // The record count, the text field and the memo must all have reached disk by the time the child
  // exited.
  EXPECT_EQ(read.records, 1);
  ASSERT_EQ(read.rows.size(), 1u);
  EXPECT_EQ(read.rows[0], (std::vector<std::string>{"s:last", "s:memo"}));
}

}  // namespace
}  // namespace kestrel::testing
