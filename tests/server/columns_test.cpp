// The columns of a table: descriptions, initial values, the auto-increment attribute, and
// lookups of tables in another database.
#include <gtest/gtest.h>

#include <string>

#include "schema_test.hpp"

namespace kestrel::testing {
namespace {

using Columns = SchemaTest;

// The table behind both tests below, so the described structure and the initial values come from
// one definition: a quote doubled inside a default, a UTF-8 default, a TEXT default, NOT NULL
// columns without defaults, a nullable timestamp, two TINYINT(1) defaults and a mixed-case column
// name.
constexpr const char* kDefaults =
    "CREATE TABLE d (id INT AUTO_INCREMENT PRIMARY KEY,"
    " c VARCHAR(8) DEFAULT 'ab''c', cn CHAR(4) NOT NULL, u VARCHAR(5) DEFAULT 'caf\xc3\xa9',"
    " m TEXT DEFAULT 'memo', n DECIMAL(6,2) DEFAULT 12.50, i INT NOT NULL, f DOUBLE DEFAULT -1.5,"
    " l TINYINT(1) DEFAULT 1, l2 TINYINT(1) DEFAULT 2, dt DATE DEFAULT '2000-01-02', dz DATE NOT NULL,"
    " ts TIMESTAMP NULL DEFAULT NULL, nu INT NULL, Upper_Name INT DEFAULT 4)";

TEST_F(Columns, TableStructureDescribesEveryColumnWithItsDefault) {
  Sql(kDefaults);
  // The result is 1-based: element 1 is the row of the first column, so the loop below reads
  // structure[i + 1].
  const Array structure = server->TableStructure("d");
  ASSERT_EQ(structure.Len(), 15u);
  struct Expected {
    const char* name;
    const char* defaultText;
    const char* letter;
  };
  // Names come back lowercased ("Upper_Name" becomes "upper_name"); a NOT NULL column without a
  // default reads "0" when numeric, "" as text and "0000-00-00" as a date.
  const std::vector<Expected> expected = {
      {"id", "0", "N"},         {"c", "ab'c", "C"},       {"cn", "", "C"},      {"u", "caf\xc3\xa9", "C"},
      {"m", "", "M"},
      {"n", "12.50", "N"},      {"i", "0", "N"},          {"f", "-1.5", "N"},   {"l", "1", "L"},
      {"l2", "2", "L"},         {"dt", "2000-01-02", "D"}, {"dz", "0000-00-00", "D"}, {"ts", "", "T"},
      {"nu", "", "N"},          {"upper_name", "4", "N"},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Within a column row, element 1 holds the name, 2 the table, 3 the default as text and 9 the
    // type letter.
    const Array& column = structure[i + 1].AsArray();
    EXPECT_EQ(column[1], Value(expected[i].name)) << i;
    EXPECT_EQ(column[2], Value("d")) << i;
    EXPECT_EQ(column[3], Value(expected[i].defaultText)) << expected[i].name;
    EXPECT_EQ(column[9], Value(expected[i].letter)) << expected[i].name;
  }
  // Only the auto-increment primary key row is checked for bit 512 of element 7.
  EXPECT_EQ(MYAND(structure[1].AsArray()[7], 512), 512);
  // Widths come in bytes of the connection's character set: 8 characters of utf8mb4.
  EXPECT_EQ(structure[2].AsArray()[5], Value(32));
  // Describing the table reports nothing and leaves no recorded statement behind.
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_TRUE(TakeSent().empty());
}

TEST_F(Columns, TableInitValuesGivesEachColumnItsInitialValue) {
  Sql(kDefaults);
  const Value values = server->TableInitValues("d");
  ASSERT_TRUE(values.IsHash());
  const Hash& hash = values.AsHash();
  EXPECT_EQ(hash.Len(), 15u);
  EXPECT_EQ(hash.Get("id"), Value(0));
  // Text values are padded on the right to the column width: "ab'c" in VARCHAR(8) gets four
  // spaces, and cn (CHAR(4), no default) is four spaces.
  EXPECT_EQ(hash.Get("c"), Value("ab'c    "));
  EXPECT_EQ(hash.Get("cn"), Value("    "));
  EXPECT_EQ(hash.Get("u"), Value("caf\xc3\xa9 "));  // widths count characters
  EXPECT_EQ(hash.Get("m"), Value(""));  // the field list gives no defaults of TEXT columns
  // The DECIMAL(6,2) default keeps its two decimals as well as its value.
  EXPECT_EQ(hash.Get("n"), Value(12.5));
  EXPECT_EQ(hash.Get("n").AsNumber().Decimals(), 2);
  EXPECT_EQ(hash.Get("i"), Value(0));
  EXPECT_EQ(hash.Get("f"), Value(-1.5));
  // Only a TINYINT(1) default of 1 gives true; the default 2 of l2 gives false.
  EXPECT_EQ(hash.Get("l"), Value(true));
  EXPECT_EQ(hash.Get("l2"), Value(false));
  EXPECT_EQ(hash.Get("dt"), Value(Date::FromYmd(2000, 1, 2)));
  EXPECT_EQ(hash.Get("dz"), Value(Date()));
  // A nullable timestamp defaulting to NULL gives nil, while the nullable INT nu gives 0.
  EXPECT_TRUE(hash.Get("ts").IsNil());
  EXPECT_EQ(hash.Get("nu"), Value(0));
  EXPECT_EQ(hash.Get("upper_name"), Value(4));
  // Keys are the lowercased names only, and no key is added beyond the 15 columns.
  EXPECT_FALSE(hash.Has("Upper_Name"));
  EXPECT_FALSE(hash.Has("_id"));

  // With right padding off the same default comes back unpadded.
  K_SETPADRIGHT(false);
  EXPECT_EQ(server->TableInitValues("d").AsHash().Get("c"), Value("ab'c"));
  EXPECT_TRUE(recorder.calls.empty());
}

// Each lookup below reports once: the initial values report the internal kErrNoSuchTable, and the
// structure and auto-increment lookups report the server's own code.
TEST_F(Columns, LookupsOfMissingTablesReport) {
  EXPECT_TRUE(server->TableInitValues("missing").IsNil());
  EXPECT_TRUE(server->TableStructure("missing").Empty());
  // An empty table name also yields an empty structure; only a nonzero code is required of its
  // report.
  EXPECT_TRUE(server->TableStructure("").Empty());
  EXPECT_FALSE(server->IsAutoIncrement("id", "missing"));
  ASSERT_EQ(recorder.calls.size(), 4u);
  EXPECT_EQ(recorder.calls[0].code, kErrNoSuchTable);
  EXPECT_TRUE(recorder.calls[0].internal);
  EXPECT_EQ(recorder.calls[1].code, 1146);
  EXPECT_NE(recorder.calls[2].code, 0);
  EXPECT_EQ(recorder.calls[3].code, 1146);
}

TEST_F(Columns, TheAutoIncrementAttributeAndItsNextValue) {
  Sql("CREATE TABLE a (id INT AUTO_INCREMENT PRIMARY KEY, v INT, vw INT); INSERT INTO a (v) VALUES (1), (2);"
      "CREATE TABLE plain (v INT)");
  EXPECT_TRUE(server->IsAutoIncrement("id", "a"));
  // Table and column names are trimmed and compared regardless of case.
  EXPECT_TRUE(server->IsAutoIncrement(" ID ", " A "));
  EXPECT_FALSE(server->IsAutoIncrement("v", "a"));
  // The column name acts as a LIKE pattern: "v%" matches only v and vw, neither auto-increment,
  // while "%" also matches id.
  EXPECT_FALSE(server->IsAutoIncrement("v%", "a"));
  EXPECT_TRUE(server->IsAutoIncrement("%", "a"));
  EXPECT_FALSE(server->IsAutoIncrement("nope", "a"));
  EXPECT_TRUE(recorder.calls.empty());

  // Two rows were inserted, so the next value is 3.
  EXPECT_EQ(server->GetAutoIncrement("a"), Number::Integer(3));
  EXPECT_EQ(server->GetAutoIncrement(dbName() + ".a"), Number::Integer(3));
  // A table without an auto-increment column, a missing table, a blank name and no name all give
  // an empty Number.
  EXPECT_EQ(server->GetAutoIncrement("plain"), Number());
  EXPECT_EQ(server->GetAutoIncrement("x'y"), Number());
  EXPECT_EQ(server->GetAutoIncrement(" "), Number());
  EXPECT_EQ(server->GetAutoIncrement(), Number());
  EXPECT_TRUE(recorder.calls.empty());
  const std::string lookup = "SELECT auto_increment FROM information_schema.tables WHERE table_schema = '";
  // Only four lookups were sent: the blank name and the call without a name send nothing, and the
  // quote in "x'y" is escaped in the literal.
  EXPECT_EQ(TakeSent(), (Statements{
                            lookup + dbName() + "' AND table_name = 'a'",
                            lookup + dbName() + "' AND table_name = 'a'",
                            lookup + dbName() + "' AND table_name = 'plain'",
                            lookup + dbName() + "' AND table_name = 'x\\'y'",
                        }));
  // The lookups leave the current database as it was and no query open.
  EXPECT_EQ(server->cDBName, dbName());
  EXPECT_EQ(ConnectionDatabase(*server), dbName());
  EXPECT_TRUE(server->aQueries.empty());
}

TEST_F(Columns, WithoutACurrentDatabaseOnlyQualifiedNamesAreFound) {
  Sql("CREATE TABLE a (id INT AUTO_INCREMENT PRIMARY KEY); INSERT INTO a VALUES (41)");
  ReportRecorder noDatabase;
  // A second connection opened without selecting a database, reporting to its own recorder.
  const auto bare = ConnectTo(TestServer(), noDatabase.Callback());
  // An unqualified name cannot be resolved without a current database and reports the internal
  // kErrNoCurrentDatabase.
  EXPECT_EQ(bare->GetAutoIncrement("a"), Number());
  // The qualified name is found: after the row with id 41 the next value is 42.
  EXPECT_EQ(bare->GetAutoIncrement(dbName() + ".a"), Number::Integer(42));
  // The structure of a qualified name still fails on this connection and reports the server's
  // code.
  EXPECT_TRUE(bare->TableStructure(dbName() + ".a").Empty());
  ASSERT_EQ(noDatabase.calls.size(), 2u);
  EXPECT_EQ(noDatabase.calls[0].code, kErrNoCurrentDatabase);
  EXPECT_TRUE(noDatabase.calls[0].internal);
  EXPECT_EQ(noDatabase.calls[1].code, 1046);
  // A qualified lookup does not leave a database selected.
  EXPECT_EQ(ConnectionDatabase(*bare), "");
}

TEST_F(Columns, QualifiedLookupsReturnToTheCurrentDatabase) {
  const std::string side = SideDatabase("side");
  SqlRoot("CREATE DATABASE `" + side + "`; CREATE TABLE `" + side +
          "`.far (id INT AUTO_INCREMENT PRIMARY KEY, v VARCHAR(3) CHARACTER SET latin1 DEFAULT 'x');"
          "INSERT INTO `" + side + "`.far (v) VALUES ('a')");
  const std::string far = side + ".far";
  // Two rows, one per column of far.
  EXPECT_EQ(server->TableStructure(far).Len(), 2u);
  // After the qualified lookup the connection is back in the test's database.
  EXPECT_EQ(ConnectionDatabase(*server), dbName());
  EXPECT_TRUE(server->IsAutoIncrement("id", far));
  EXPECT_TRUE(server->TableExist(far));
  // The latin1 VARCHAR(3) default "x" is padded to three characters.
  EXPECT_EQ(server->TableInitValues(far).AsHash().Get("v"), Value("x  "));
  EXPECT_EQ(server->GetAutoIncrement(far), Number::Integer(2));
  EXPECT_TRUE(server->Update(far, Array{"v"}, Array{"b"}, "id = 1"));
  EXPECT_TRUE(server->Insert(far, Array{"v"}, Array{"c"}));
  EXPECT_EQ(SqlRoot("SELECT v FROM `" + side + "`.far ORDER BY id"), "b\nc");
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_EQ(ConnectionDatabase(*server), dbName());

  EXPECT_TRUE(server->TableStructure(side + ".missing").Empty());
  EXPECT_TRUE(server->TableStructure("no_such_database_here.far").Empty());
  // A missing table in an existing database and a missing database report different server codes,
  // and neither leaves the connection elsewhere.
  EXPECT_EQ(TakeCodes(), (Codes{1146, 1049}));
  EXPECT_EQ(ConnectionDatabase(*server), dbName());
  {
    // With a handler that throws and no per-server handler, each failure leaves the call as an
    // exception; the current database must still be restored afterwards.
    ErrorHandlerScope throwing([](const Error& error) -> Value { throw error; });
    server->bOnError = Value();
    EXPECT_THROW(server->TableStructure(side + ".missing"), Error);
    EXPECT_THROW(server->IsAutoIncrement("id", side + ".missing"), Error);
  }
  EXPECT_EQ(ConnectionDatabase(*server), dbName());
  EXPECT_EQ(server->cDBName, dbName());
  SqlRoot("DROP DATABASE `" + side + "`");
}

}  // namespace
}  // namespace kestrel::testing
