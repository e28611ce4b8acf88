// SELECT and INSERT builders and comma lists; the INSERTs run on the server with hostile
// texts, which come back byte for byte.
#include "hostile_texts.hpp"
#include "server_test.hpp"

namespace kestrel::testing {
namespace {

// Restores the case-sensitive setting when a test ends.
class CaseSetting : public ::testing::Test {
 protected:
  // Puts back the setting saved in before_, so a test that turns on case-sensitive names cannot
  // change the results of later tests in the same process.
  void TearDown() override { K_SETCASESENSITIVE(before_); }

 private:
  // This runs when the fixture is built, before the test body. It makes each test start
  // case-insensitive and keeps the previous setting, which K_SETCASESENSITIVE returns when it is
  // given a new one.
  bool before_ = K_SETCASESENSITIVE(false);
};

using BuildQuery = CaseSetting;

// One row of the BUILDQUERY table: name labels a failure, args holds up to eight positional
// arguments, and expected is the exact SQL text.
struct QueryCase {
  const char* name;
  Args args;
  std::string expected;
};

// Arg counts from 1, and the 'every clause' row shows what each position holds: columns, tables,
// WHERE, GROUP BY, HAVING, ORDER BY, LIMIT, then the rollup flag.
std::string BuildQueryOf(const Args& a) {
  return BUILDQUERY(Arg(a, 1), Arg(a, 2), Arg(a, 3), Arg(a, 4), Arg(a, 5), Arg(a, 6), Arg(a, 7), Arg(a, 8));
}

// A column list of blanks gives *, and a table list holding one empty name still writes FROM. WITH
// ROLLUP needs a GROUP BY, and a WHERE that is not text is dropped. Column entries are trimmed,
// while a WHERE text keeps the spaces around it.
TEST_F(BuildQuery, ClausesInOrderEachOnlyWhenNotEmpty) {
  // A nil Value leaves a position empty, so later positions can still be filled.
  const Value none;
  const std::vector<QueryCase> cases = {
      {"no arguments", {}, "SELECT *"},
      {"blank columns", {Array{"  "}}, "SELECT *"},
      {"columns and tables", {Array{" Id ", "Name"}, Array{"Person"}}, "SELECT id, name FROM person"},
      {"empty table entry", {Array(), Array{""}}, "SELECT * FROM "},
      {"quoted parts keep case",
       {Array{"CONCAT(First, 'Mr X')", "`Mixed`"}, Array{"T"}},
       "SELECT concat(first, 'Mr X'), `Mixed` FROM t"},
      {"every clause",
       {Array{"a"}, Array{"t1", "T2"}, "A = 1", "A", "COUNT(*) > 1", "A DESC", "10", true},
       "SELECT a FROM t1, t2 WHERE a = 1 GROUP BY a WITH ROLLUP HAVING count(*) > 1 ORDER BY a desc LIMIT "
       "10"},
      {"clauses as passed, names lower-cased", {none, Array{"t"}, "  X = 'Y'  "}, "SELECT * FROM t WHERE   x = 'Y'  "},
      {"aliases lower-cased alike in every clause",
       {Array{"H.id", "`H`.Name"}, Array{"t H"}, "H.id > 3 AND H.n = 'X' /* Ann's */ AND H.M = 1 /*M! AND 1 */",
        "H.g DESC",
        "MAX(H.id) > \"Q\"", "H.id", "1, 3"},
       "SELECT h.id, `H`.name FROM t h WHERE h.id > 3 and h.n = 'X' /* Ann's */ and h.m = 1 /*M! and 1 */ GROUP BY h.g desc "
       "HAVING max(h.id) > \"Q\" ORDER BY h.id LIMIT 1, 3"},
      {"blank where", {none, Array{"t"}, " \t"}, "SELECT * FROM t"},
      {"rollup without group", {none, Array{"t"}, none, "", none, none, none, true}, "SELECT * FROM t"},
      {"group without rollup", {none, Array{"t"}, none, "g"}, "SELECT * FROM t GROUP BY g"},
      {"numeric limit", {none, Array{"t"}, none, none, none, none, 5}, "SELECT * FROM t LIMIT 5"},
      {"text as a list", {"Name", "Person"}, "SELECT name FROM person"},
      {"clause of another kind", {none, Array{"t"}, true}, "SELECT * FROM t"},
  };
  // Every row is checked even after a mismatch, and the row name is printed with it so the failing
  // case can be found.
  for (const QueryCase& c : cases) EXPECT_EQ(BuildQueryOf(c.args), c.expected) << c.name;
}

// With the setting on, names and aliases keep their case in every clause, yet a column entry is
// still trimmed: ' Id' becomes Id. The fixture's TearDown turns the setting off again.
TEST_F(BuildQuery, CaseSensitiveSettingKeepsNames) {
  K_SETCASESENSITIVE(true);
  EXPECT_EQ(BUILDQUERY(Array{" Id"}, Array{"Person"}), "SELECT Id FROM Person");
  EXPECT_EQ(BUILDQUERY(Array{"P.Id"}, Array{"Person P"}, "P.Id > 1", "P.G", "P.G > 0", "P.Id"),
            "SELECT P.Id FROM Person P WHERE P.Id > 1 GROUP BY P.G HAVING P.G > 0 ORDER BY P.Id");
}

// ARRAYFROMSQLSTRING splits at every comma, even inside parentheses, and does not trim. The five
// commas of ' a,b ,,f(x,y),' give six pieces, and the last one is empty. Empty text and nil each
// give one element.
TEST(CommaLists, SplitAndJoin) {
  EXPECT_EQ(ARRAYFROMSQLSTRING("").Len(), 1u);
  EXPECT_EQ(ARRAYFROMSQLSTRING("")[1], Value(""));
  const Array pieces = ARRAYFROMSQLSTRING(" a,b ,,f(x,y),");
  ASSERT_EQ(pieces.Len(), 6u);
  EXPECT_EQ(pieces[1], Value(" a"));
  EXPECT_EQ(pieces[2], Value("b "));
  EXPECT_EQ(pieces[3], Value(""));
  EXPECT_EQ(pieces[4], Value("f(x"));
  EXPECT_EQ(pieces[5], Value("y)"));
  EXPECT_EQ(pieces[6], Value(""));
  EXPECT_EQ(ARRAYFROMSQLSTRING(Value()).Len(), 1u);

  // Joining writes ', ' between entries, trims and lower-cases text, and writes an entry that is
  // not text, such as 2, as nothing. This test has no fixture, so it relies on case-sensitivity
  // being off at start.
  EXPECT_EQ(SQLSTRINGFROMARRAY(Array()), "");
  EXPECT_EQ(SQLSTRINGFROMARRAY(Array{" One ", 2, "Three"}), "one, , three");
}

using BuildInsert = CaseSetting;

// One BUILDINSERT row: values holds one row, or an array of rows when multi is set. noEscape
// leaves text unescaped.
struct InsertCase {
  const char* name;
  Value table;
  Value fields;
  Value values;
  Value noEscape;
  Value multi;
  std::string expected;
};

TEST_F(BuildInsert, OneRowAndSeveralRows) {
  const Date day = Date::FromYmd(2024, 1, 5);
  const Value none;
  // The one-row form writes '( ' and 'VALUES ( ', while the several-row form writes 'VALUES(' with
  // no spaces. Blank text and an empty date become NULL, nil becomes '', text is trimmed, and
  // logicals give 1 or 0. The table name is trimmed, lower-cased and split at the dot. Each part
  // and each field is backquoted with its own backquotes doubled, and field names keep their case.
  const std::vector<InsertCase> cases = {
      {"one row", "Person", Array{"id", "name", "born", "ok", "note"}, Array{7, " Ann ", day, true, none},
       none, none,
       "INSERT INTO `person` ( `id`,`name`,`born`,`ok`,`note`) VALUES ( 7,'Ann','2024-01-05',1,'')"},
      {"blank text is NULL", "t", Array{"a", "b"}, Array{"", Date()}, none, none,
       "INSERT INTO `t` ( `a`,`b`) VALUES ( NULL,NULL)"},
      {"text escaped", "t", Array{"a"}, Array{"O'Brien \\ \"x\""}, none, none,
       "INSERT INTO `t` ( `a`) VALUES ( 'O\\'Brien \\\\ \\\"x\\\"')"},
      {"escape left to the caller", "t", Array{"a"}, Array{"O\\'Brien"}, true, none,
       "INSERT INTO `t` ( `a`) VALUES ( 'O\\'Brien')"},
      {"names quoted", " Db.Ta`ble ", Array{" we`ird ", "Mixed"}, Array{1, 2}, none, none,
       "INSERT INTO `db`.`ta``ble` ( `we``ird`,`Mixed`) VALUES ( 1,2)"},
      {"values beyond the fields are left out", "t", Array{"a"}, Array{1, 2}, none, none,
       "INSERT INTO `t` ( `a`) VALUES ( 1)"},
      {"short row", "t", Array{"a", "b"}, Array{1}, none, none, "INSERT INTO `t` ( `a`,`b`) VALUES ( 1)"},
      {"several rows", "t", Array{"a", "b"}, Array{Array{1, "x'y"}, Array{2, ""}}, none, true,
       "INSERT INTO `t` ( `a`,`b`) VALUES(1,'x\\'y'),(2,NULL)"},
      {"several rows, one value", "t", Array{"a"}, Array{Array{1}}, none, true,
       "INSERT INTO `t` ( `a`) VALUES(1)"},
      {"several rows unescaped", "t", Array{"a"}, Array{Array{"a\\'b"}}, true, true,
       "INSERT INTO `t` ( `a`) VALUES('a\\'b')"},
  };
  for (const InsertCase& c : cases) {
    EXPECT_EQ(BUILDINSERT(c.table, c.fields, c.values, c.noEscape, c.multi), c.expected) << c.name;
  }
}


// Gives upper-case hex, two digits per byte with the high half first, the same form the server's
// HEX() returns: 'a' followed by CR and LF gives 610D0A. Reading each byte as unsigned char keeps
// bytes above 0x7F from indexing below digits.
std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

class BuildInsertOnServer : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    // The column name holds a backquote, doubled here as SQL needs. BLOB stores the bytes without
    // character-set conversion, so the hex read back shows exactly what was sent.
    Sql("CREATE TABLE hostile (id INT PRIMARY KEY, `we``ird` BLOB)");
  }

  // The stored bytes of every row, in hex, in id order.
  std::string StoredHex() const { return Sql("SELECT HEX(`we``ird`) FROM hostile ORDER BY id"); }

  // Joins the hex of each hostile text with line breaks, the layout Sql gives for several rows.
  // Ids equal list positions, so ORDER BY id in StoredHex matches this order.
  std::string ExpectedHex() const {
    std::string expected;
    for (const std::string& text : HostileTexts()) expected += (expected.empty() ? "" : "\n") + Hex(text);
    return expected;
  }
};

TEST_F(BuildInsertOnServer, OneRowAtATimeKeepsEveryByte) {
  const auto server = Connect();
  // BUILDINSERT lower-cases the table name, so Hostile reaches the server as the hostile table
  // made in SetUp.
  const std::string table = dbName() + ".Hostile";
  for (std::size_t i = 0; i < HostileTexts().size(); ++i) {
    // With only three arguments the builder uses the one-row form and does its own escaping; the
    // field we`ird comes out as `we``ird`.
    const std::string sql = BUILDINSERT(table, Array{"id", "we`ird"}, Array{Value(i), HostileTexts()[i]});
    EXPECT_TRUE(server->SqlQuery(sql)) << sql;
  }
  EXPECT_EQ(StoredHex(), ExpectedHex());
}

TEST_F(BuildInsertOnServer, SeveralRowsKeepEveryByte) {
  const auto server = Connect();
  Array rows;
  for (std::size_t i = 0; i < HostileTexts().size(); ++i) rows.Append(Array{Value(i), HostileTexts()[i]});
  // All texts go in one several-row statement, escaped by the builder.
  EXPECT_TRUE(server->SqlQuery(BUILDINSERT("hostile", Array{"id", "we`ird"}, rows, false, true)));
  EXPECT_EQ(StoredHex(), ExpectedHex());
}

TEST_F(BuildInsertOnServer, ConnectionEscapedTextsWithNoEscape) {
  const auto server = Connect();
  Array rows;
  for (std::size_t i = 0; i < HostileTexts().size(); ++i) {
    // Each text is escaped by the connection's own routine. The noEscape flag below keeps the
    // builder from escaping it again, which would store the added backslashes as data.
    rows.Append(Array{Value(i), MYSQLESCAPE(HostileTexts()[i], server->hMysql)});
  }
  EXPECT_TRUE(server->SqlQuery(BUILDINSERT("hostile", Array{"id", "we`ird"}, rows, true, true)));
  EXPECT_EQ(StoredHex(), ExpectedHex());
}

}  // namespace
}  // namespace kestrel::testing
