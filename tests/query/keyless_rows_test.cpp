// A table without a key: Save and Delete find the loaded row by every column, whatever type
// the column has and whatever value it holds, under every session setting that changes
// how statements travel.
#include <string>
#include <vector>

#include "kestrel/library_settings.hpp"
#include "query_fixture.hpp"
#include "server/statement_observer.hpp"

namespace kestrel::testing {
namespace {

const std::vector<std::string> kSessions = {
    "DO 1", "SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')", "SET NAMES gbk"};

// A column of every type the server has, with the values each row holds (the last row
// holds NULL everywhere but in `n`).
struct TypedColumn {
  const char* definition;
  std::vector<std::string> values;  // SQL literals, one per row
};

const std::vector<TypedColumn> kTypes = {
    {"ti TINYINT", {"-128", "127", "42"}},
    {"tu TINYINT UNSIGNED", {"200", "255", "0"}},
    {"t1 TINYINT(1)", {"1", "0", "5"}},
    {"si SMALLINT", {"-32768", "32767", "0"}},
    {"mi MEDIUMINT UNSIGNED", {"16777215", "0", "1"}},
    {"i INT", {"-2147483648", "2147483647", "7"}},
    {"bi BIGINT", {"-9223372036854775808", "9223372036854775807", "0"}},
    {"bu BIGINT UNSIGNED", {"18446744073709551615", "9223372036854775808", "0"}},
    {"de DECIMAL(65,30)", {"-12345678901234567890123456789012345.123456789012345678901234567890", "0.000000000000000000000000000001", "0"}},
    {"fl FLOAT", {"3.14159", "-1e-30", "0.1"}},
    {"db DOUBLE", {"0.1e0 + 0.2e0", "1e300", "-2.2250738585072014e-308"}},
    {"b1 BIT(1)", {"b'1'", "b'0'", "b'1'"}},
    {"b8 BIT(8)", {"5", "255", "1"}},
    {"b64 BIT(64)", {"18446744073709551615", "9223372036854775808", "1"}},
    {"y YEAR", {"2024", "1901", "0"}},
    {"da DATE", {"'2024-02-29'", "'1000-01-01'", "'9999-12-31'"}},
    {"tm TIME(6)", {"'-838:59:59'", "'12:34:56.789012'", "'00:00:00'"}},
    {"dt DATETIME(6)", {"'2024-02-29 23:59:59.999999'", "'1000-01-01 00:00:00'", "'2000-01-01 12:00:00'"}},
    {"ts TIMESTAMP NULL", {"'2024-02-29 10:11:12'", "'1970-01-02 00:00:00'", "'2038-01-19 03:14:07'"}},
    {"ch CHAR(5)", {"'a b'", "''", "'\\\\'''"}},
    {"vc VARCHAR(20) CHARACTER SET latin1", {"'Zoë'", "'it''s'", "' x '"}},
    {"vu VARCHAR(20) CHARACTER SET utf8mb4", {"'😀 ü'", "'\\\\'", "'中文'"}},
    {"bn BINARY(4)", {"X'00FF27'", "X'5C5C5C5C'", "''"}},
    {"vb VARBINARY(8)", {"X'BF27'", "X'00'", "''"}},
    {"tb TINYBLOB", {"X'000102'", "''", "X'FF'"}},
    {"bl BLOB", {"X'5C27220D0A1A'", "'plain'", "X'00'"}},
    {"mb MEDIUMBLOB", {"X'00'", "'x'", "''"}},
    {"lb LONGBLOB", {"X'FFFE'", "''", "'y'"}},
    {"tt TINYTEXT", {"'tiny'", "''", "'a''b'"}},
    {"tx TEXT", {"'line\\nnext'", "'  blanks  '", "''"}},
    {"mt MEDIUMTEXT", {"'medium'", "'ü'", "''"}},
    {"lt LONGTEXT", {"'long'", "''", "'x'"}},
    {"en ENUM('a','b c','')", {"'a'", "'b c'", "''"}},
    {"st SET('x','y','z')", {"'x,z'", "''", "'y'"}},
    {"js JSON", {"'{\"a\": [1, 2.5, \"\\\\u00fc\"]}'", "'[]'", "'null'"}},
    {"ge GEOMETRY", {"ST_GeomFromText('POLYGON((0 0, 1 0, 1 1, 0 0))')", "POINT(1, 2)",
                     "ST_GeomFromText('LINESTRING(0 0, 1.5 2.5)')"}},
    {"pt POINT", {"POINT(-1.5, 1e10)", "POINT(0, 0)", "POINT(1, 1)"}},
    {"i6 INET6", {"'::1'", "'2001:db8::ff00:42:8329'", "'::'"}},
    {"uu UUID", {"'123e4567-e89b-12d3-a456-426614174000'", "'00000000-0000-0000-0000-000000000000'",
                 "'ffffffff-ffff-ffff-ffff-ffffffffffff'"}},
};

class KeylessRows : public QueryTest {
 protected:
  // Creates `every` (n INT, then kTypes) holding a row per value and a row of NULLs, each
  // twice, so that a statement that matched too much would show.
  void CreateTable() {
    std::string create = "DROP TABLE IF EXISTS every; CREATE TABLE every (n INT";
    for (const TypedColumn& column : kTypes) create += std::string(", ") + column.definition;
    create += ")";
    Sql(create);
    for (std::size_t row = 0; row <= kTypes.front().values.size(); ++row) {
      std::string values;
      for (const TypedColumn& column : kTypes) values += ", " + (row < column.values.size() ? column.values[row] : "NULL");
      for (int copy = 0; copy < 2; ++copy) Sql("INSERT INTO every VALUES (" + std::to_string(row + 1) + values + ")");
    }
  }
};

TEST_F(KeylessRows, EveryRowIsFoundBySaveAndDeleteWhateverItHolds) {
  const std::size_t rows = kTypes.front().values.size() + 1;
  for (const bool logical : {true, false}) {
    for (const std::string& session : kSessions) {
      SCOPED_TRACE(std::string(logical ? "logical on, " : "logical off, ") + session);
      CreateTable();
      K_LOGICALVALUE(logical);
      ASSERT_TRUE(srv->SqlQuery(session));
      const auto q = Open("SELECT * FROM every ORDER BY n");
      // One of each pair of equal rows changes; its twin stays. A saved row moves to the
      // end, so the next pair starts one place further on.
      for (std::size_t row = 0; row < rows; ++row) {
        const auto at = static_cast<std::int64_t>(row + 1);
        ASSERT_EQ(q->GoTo(at), at);
        ASSERT_EQ(q->FieldGet("n"), Value(at));
        q->FieldPut("n", static_cast<std::int64_t>(10 + row));
        EXPECT_EQ(q->Save(), Value(true)) << "row " << row + 1;
      }
      EXPECT_EQ(Sql("SELECT n FROM every ORDER BY n"), "1\n2\n3\n4\n10\n11\n12\n13");
      // Then each changed row goes, once.
      for (std::size_t row = 0; row < rows; ++row) {
        const auto at = static_cast<std::int64_t>(rows + 1);
        ASSERT_EQ(q->GoTo(at), at);
        ASSERT_EQ(q->FieldGet("n"), Value(static_cast<std::int64_t>(10 + row)));
        EXPECT_TRUE(q->Delete()) << "row " << row + 1;
      }
      EXPECT_EQ(Sql("SELECT n FROM every ORDER BY n"), "1\n2\n3\n4");
      EXPECT_EQ(TakeCodes(), std::vector<int>());
      q->End();
      ASSERT_TRUE(srv->SqlQuery("SET NAMES utf8mb4"));
      ASSERT_TRUE(srv->SqlQuery("SET SESSION sql_mode = DEFAULT"));
    }
  }
}

// A BIT value is compared by the number it holds, which the server finds equal.
TEST_F(KeylessRows, ABitColumnIsMatchedByItsNumber) {
  Sql("CREATE TABLE nb (id INT, b BIT(8), w BIT(64), t VARCHAR(10));"
      "INSERT INTO nb VALUES (1, 0, 0, ''), (2, 1, 1, ''), (3, 5, 9223372036854775808, ''),"
      " (4, 255, 18446744073709551615, '')");
  K_LOGICALVALUE(false);
  const auto q = Open("SELECT * FROM nb ORDER BY id");
  const std::vector<std::string> expected = {"`b` = 0 AND `w` = 0", "`b` = 1 AND `w` = 1",
                                             "`b` = 5 AND `w` = 9223372036854775808",
                                             "`b` = 255 AND `w` = 18446744073709551615"};
  for (std::int64_t row = 1; row <= 4; ++row) {
    SCOPED_TRACE(row);
    ASSERT_EQ(q->GoTo(row), row);
    std::vector<std::string> lookups;
    {
      const detail::ScopedStatementObserver observer([&](std::string_view sql) {
        if (sql.rfind("SELECT CAST", 0) == 0) lookups.emplace_back(sql);
      });
      q->FieldPut("t", "x");
      EXPECT_EQ(q->Save(), Value(true));
    }
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_NE(lookups[0].find(expected[static_cast<std::size_t>(row - 1)]), std::string::npos) << lookups[0];
  }
  EXPECT_EQ(Sql("SELECT t FROM nb ORDER BY id"), "x\nx\nx\nx");
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace kestrel::testing
