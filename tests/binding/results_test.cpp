// Stored results: storing, positioning and fetching rows, field lists, row counts and the
// database and table lists.
#include "result_access.hpp"
#include "binding_test.hpp"

namespace kestrel::testing {
namespace {

using Results = BindingTest;

Array Row(std::initializer_list<Value> values) { return Array(values); }

// Element-wise equality of two arrays of texts and nils.
void ExpectRow(const Array& actual, const Array& expected) {
  ASSERT_EQ(actual.Len(), expected.Len());
  // Arrays here are indexed from 1 up to Len().
  for (std::size_t i = 1; i <= expected.Len(); ++i) EXPECT_EQ(actual[i], expected[i]) << "element " << i;
}

TEST_F(Results, SeekAndFetchWithinAndPastTheRows) {
  const Handle result = Store("SELECT 'a', 1 UNION ALL SELECT 'b', 2 UNION ALL SELECT 'c', 3");
  EXPECT_EQ(MYSQLNUMROWS(result), 3);
  ExpectRow(MYSQLFETCHROW(result), Row({"a", "1"}));  // a new result stands at its first row
  ExpectRow(MYSQLFETCHROW(result), Row({"b", "2"}));
  struct Case {
    Value row;
    Array expected;
  };
  // Rows number from 0: 2 gives the third row and 1.9 is cut to 1; 3, -1 and 4294967297 fall past
  // the three rows and give one nil per column, so the large value is not wrapped to 1. Text and
  // nil seek to row 0.
  const std::vector<Case> cases = {
      {2, Row({"c", "3"})},        {0, Row({"a", "1"})},       {1.9, Row({"b", "2"})},
      {3, Row({Value(), Value()})}, {-1, Row({Value(), Value()})}, {4294967296.0 + 1, Row({Value(), Value()})},
      {"2", Row({"a", "1"})},       {Value(), Row({"a", "1"})}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row.IsNumber() ? std::to_string(c.row.AsNumber().AsDouble()) : "not a number");
    MYSQLDATASEEK(result, c.row);
    ExpectRow(MYSQLFETCHROW(result), c.expected);
  }
  // Past the end every further fetch stays past the end.
  MYSQLDATASEEK(result, 3);
  MYSQLFETCHROW(result);
  ExpectRow(MYSQLFETCHROW(result), Row({Value(), Value()}));
}

TEST_F(Results, FetchCountShapesTheRow) {
  const Handle result = Store("SELECT 1, 2, 3, 4, 5");
  struct Case {
    Value count;
    Array expected;
  };
  // A count below the column count cuts the row and one above pads it with nils (7 gives five
  // values and two nils); nil, text, a negative count and zero give an empty array.
  const std::vector<Case> cases = {
      {2, Row({"1", "2"})},
      {7, Row({"1", "2", "3", "4", "5", Value(), Value()})},
      {Value(), Row({})},
      {"3", Row({})},
      {-2, Row({})},
      {0, Row({})}};
  for (const Case& c : cases) {
    // Each fetch moves the position on, so every case starts again from row 0.
    MYSQLDATASEEK(result, 0);
    ExpectRow(MYSQLFETCHROW(result, c.count), c.expected);
  }
}

TEST_F(Results, NullEmptyAndBinaryValues) {
  Sql("CREATE TABLE t (id INT, v VARCHAR(10) NULL, b BLOB NULL);"
      "INSERT INTO t VALUES (1, NULL, ''), (2, '', 0x00FF0041), (3, 'x', NULL)");
  const Handle result = Store("SELECT id, v, b FROM t ORDER BY id");
  // NULL fetches as empty text, the same as an empty string; FetchRowWithNulls below tells the two
  // apart.
  ExpectRow(MYSQLFETCHROW(result), Row({"1", "", ""}));
  // Binary bytes, NUL and 0xFF included, come back at their full length of 4.
  ExpectRow(MYSQLFETCHROW(result), Row({"2", "", std::string("\0\xff\0A", 4)}));
  ExpectRow(MYSQLFETCHROW(result), Row({"3", "x", ""}));
}

TEST_F(Results, FetchWithNullsTellsNullFromEmpty) {
  Sql("CREATE TABLE t (id INT, v VARCHAR(10) NULL, b BLOB NULL);"
      "INSERT INTO t VALUES (1, NULL, ''), (2, '', 0x00FF0041)");
  const Handle result = Store("SELECT id, v, b FROM t ORDER BY id");
  result_access::NullMarkedRow row;
  ASSERT_TRUE(result_access::FetchRowWithNulls(result, row));
  ExpectRow(row.values, Row({"1", "", ""}));
  // Only column 2, the NULL, is marked; the empty BLOB in column 3 is not NULL.
  EXPECT_EQ(row.isNull, (std::vector<bool>{false, true, false}));
  // The clone keeps the first row, which the next fetch into the same row object must leave
  // unchanged.
  const Array first = row.values.Clone();
  ASSERT_TRUE(result_access::FetchRowWithNulls(result, row));
  ExpectRow(row.values, Row({"2", "", std::string("\0\xff\0A", 4)}));
  EXPECT_EQ(row.isNull, (std::vector<bool>{false, false, false}));
  ExpectRow(first, Row({"1", "", ""}));
  // Past the last row the call gives false and leaves the previous row's values in place; an empty
  // handle gives false too.
  EXPECT_FALSE(result_access::FetchRowWithNulls(result, row));
  ExpectRow(row.values, Row({"2", "", std::string("\0\xff\0A", 4)}));
  EXPECT_FALSE(result_access::FetchRowWithNulls(Handle(), row));
}

// A column's character set as widths need it, whichever set the connection's results come
// in (the embedded server's library looks a set other than the connection's own up).
TEST_F(Results, ColumnCharsetsFollowTheResultsCharacterSet) {
  struct Case {
    const char* names;
    unsigned bytesPerCharacter;
    bool utf8;
  };
  // The text column's bytes per character follow SET NAMES: 4 for utf8mb4, 3 for utf8mb3, 2 for
  // gbk, 1 for latin1; only the utf8 sets are marked utf8.
  const Case cases[] = {{"utf8mb4", 4, true}, {"latin1", 1, false}, {"utf8mb3", 3, true}, {"gbk", 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names);
    // The length 100 is above the statement's size, which sends the whole statement.
    ASSERT_EQ(MYSQLQUERY(mysql, std::string("SET NAMES ") + c.names, 100), 0);
    const Handle result = Store("SELECT 'text', CAST('bytes' AS BINARY), 42");
    const std::vector<result_access::ColumnCharset> charsets = result_access::ColumnCharsets(result);
    ASSERT_EQ(charsets.size(), 3u);
    EXPECT_EQ(charsets[0].bytesPerCharacter, c.bytesPerCharacter);
    EXPECT_EQ(charsets[0].utf8, c.utf8);
    // The binary string and the number count 1 byte per character and are not utf8 under any of
    // the sets.
    for (std::size_t binary : {1u, 2u}) {
      EXPECT_EQ(charsets[binary].bytesPerCharacter, 1u);
      EXPECT_FALSE(charsets[binary].utf8);
    }
  }
  EXPECT_TRUE(result_access::ColumnCharsets(Handle()).empty());
}

TEST_F(Results, WithoutResult) {
  const Handle connection = mysql;
  // A connection handle is no result either: no rows, an empty row without a count, a row of nils
  // with one, and no structure.
  for (const Value& none : {Value(), Value(Handle()), Value(connection), Value(7)}) {
    SCOPED_TRACE(none.ValType());
    EXPECT_EQ(MYSQLNUMROWS(none), 0);
    MYSQLDATASEEK(none, 0);
    ExpectRow(MYSQLFETCHROW(none), Row({}));
    ExpectRow(MYSQLFETCHROW(none, 2), Row({Value(), Value()}));
    EXPECT_TRUE(MYSQLRESULTSTRUCTURE(none).Empty());
  }
}

TEST_F(Results, StatementWithoutResultSetGivesTheEmptyHandle) {
  Sql("CREATE TABLE t (a INT)");
  ASSERT_EQ(MYSQLQUERY(mysql, "INSERT INTO t VALUES (1)", 24), 0);
  const Handle result = MYSQLSTORERESULT(mysql);
  EXPECT_FALSE(result.HoldsObject());
  EXPECT_EQ(MYSQLFIELDCOUNT(mysql), 0);
}

TEST_F(Results, ResultWithoutRows) {
  Sql("CREATE TABLE t (a INT)");
  const Handle result = Store("SELECT a FROM t");
  ASSERT_TRUE(result.HoldsObject());
  EXPECT_EQ(MYSQLNUMROWS(result), 0);
  MYSQLDATASEEK(result, 0);
  // A result with no rows still fetches one nil per column, here one.
  ExpectRow(MYSQLFETCHROW(result), Row({Value()}));
}

TEST_F(Results, FieldListCarriesDefaultsAndNoRows) {
  Sql("CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(20) DEFAULT 'nobody',"
      " note VARCHAR(20) NULL)");
  const Handle fields = MYSQLLISTFIELDS(mysql, "t");
  ASSERT_TRUE(fields.HoldsObject()) << MYSQLERROR(mysql);
  EXPECT_EQ(MYSQLNUMROWS(fields), 0);
  MYSQLDATASEEK(fields, 0);
  ExpectRow(MYSQLFETCHROW(fields), Row({Value(), Value(), Value()}));
  const Array columns = MYSQLRESULTSTRUCTURE(fields);
  ASSERT_EQ(columns.Len(), 3u);
  // Element 3 of a column's structure holds its default: 'nobody' for name and empty text for
  // note, which has none.
  EXPECT_EQ(columns[2].AsArray()[3], Value("nobody"));
  EXPECT_EQ(columns[3].AsArray()[3], Value(""));
  // The mask n% keeps name and note, so two columns, name first.
  const Array masked = MYSQLRESULTSTRUCTURE(MYSQLLISTFIELDS(mysql, "t", "n%"));
  ASSERT_EQ(masked.Len(), 2u);
  EXPECT_EQ(masked[1].AsArray()[1], Value("name"));
  EXPECT_FALSE(MYSQLLISTFIELDS(mysql, "no_such_table").HoldsObject());
  EXPECT_EQ(MYSQLGETERRNO(mysql), 1146);
}

TEST_F(Results, ListsOfDatabasesAndTables) {
  Sql("CREATE TABLE customer (a INT); CREATE TABLE custom_x (a INT); CREATE TABLE other (a INT)");
  const Array all = MYSQLLISTTBLS(mysql);
  EXPECT_EQ(all.Len(), 3u);
  const Array cust = MYSQLLISTTBLS(mysql, "cust%");
  ASSERT_EQ(cust.Len(), 2u);
  EXPECT_EQ(cust[1], Value("custom_x"));
  EXPECT_EQ(cust[2], Value("customer"));
  const Array mine = MYSQLLISTDBS(mysql, dbName());
  ASSERT_EQ(mine.Len(), 1u);
  EXPECT_EQ(mine[1], Value(dbName()));
  // Without a pattern every database the account sees is listed, the test database and at least
  // one more.
  EXPECT_GE(MYSQLLISTDBS(mysql).Len(), 2u);
}

// A quote inside a list pattern stays inside the pattern: the server receives one
// statement with the quote escaped, and nothing else.
TEST_F(Results, ListPatternWithQuoteRunsNoExtraSql) {
  Sql("CREATE TABLE t1 (a INT)");
  const std::string id = ConnectionId(mysql);
  // An empty list with error number 0: the pattern ran inside one valid statement that matched
  // nothing.
  EXPECT_TRUE(MYSQLLISTTBLS(mysql, "x' OR '1'='1").Empty());
  EXPECT_EQ(MYSQLGETERRNO(mysql), 0) << MYSQLERROR(mysql);
  EXPECT_TRUE(MYSQLLISTDBS(mysql, "%' OR '1'='1").Empty());
  // The connection's logged queries are the id lookup and the two SHOW statements with their
  // quotes escaped, and nothing else.
  EXPECT_EQ(Sql("SELECT argument FROM mysql.general_log WHERE thread_id = " + id +
                " AND command_type = 'Query' ORDER BY event_time"),
            "SELECT CONNECTION_ID()\n"
            "SHOW TABLES LIKE 'x\\\\' OR \\\\'1\\\\'=\\\\'1'\n"
            "SHOW DATABASES LIKE '%\\\\' OR \\\\'1\\\\'=\\\\'1'");
}

}  // namespace
}  // namespace kestrel::testing
