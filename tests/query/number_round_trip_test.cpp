// Numbers on the way through: values read by a query and written back through their SQL
// literals are the values the server holds, in every kind of numeric column.
#include "query_fixture.hpp"

#include "kestrel/sql_values.hpp"

namespace kestrel::testing {
namespace {

using NumberRoundTrip = QueryTest;

TEST_F(NumberRoundTrip, ValuesReadAndWrittenBackAreTheValuesTheServerHolds) {
  const std::string columns =
      "(id INT PRIMARY KEY, u BIGINT UNSIGNED NULL, s BIGINT NULL, d DECIMAL(30,10) NULL, "
      "w DECIMAL(65,30) NULL, f DOUBLE NULL, r FLOAT NULL)";
  Sql("CREATE TABLE src " + columns + "; CREATE TABLE dst " + columns);
  Sql("INSERT INTO src VALUES "
      "(1, 18446744073709551615, -9223372036854775808, 12345678901234567890.0123456789, "
      " 12345678901234567890123456789012345.123456789012345678901234567890, 1e300, 3.14159), "
      "(2, 9223372036854775808, 9223372036854775807, -0.0000000001, -0.000000000000000000000000000001, "
      " -1.5e-300, -2.5), "
      "(3, 0, 0, 0, 0, 1.2345678901234567e-20, 0)");

  const auto query = Open("SELECT id, u, s, d, w, f, r FROM src ORDER BY id");
  ASSERT_TRUE(query);
  const std::vector<std::string> names = {"id", "u", "s", "d", "w", "f", "r"};
  while (!query->Eof()) {
    std::string values;
    for (const std::string& name : names) {
      const Value value = query->FieldGet(name);
      values += (values.empty() ? "" : ", ") + CLIPVALUE2SQL(value, "N");
    }
    ASSERT_TRUE(srv->SqlQuery("INSERT INTO dst VALUES (" + values + ")")) << values;
    query->Skip();
  }
  EXPECT_TRUE(TakeCodes().empty());

  // Row for row, column for column, compared on the server.
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM src JOIN dst ON src.id = dst.id AND src.u = dst.u AND src.s = dst.s "
                "AND src.d = dst.d AND src.w = dst.w AND src.f = dst.f AND src.r = dst.r"),
            "3");
  EXPECT_EQ(Sql("SELECT u, d, w, f FROM dst WHERE id = 1"),
            "18446744073709551615\t12345678901234567890.0123456789\t"
            "12345678901234567890123456789012345.123456789012345678901234567890\t1e300");
}

}  // namespace
}  // namespace kestrel::testing
