// Numbers written into SQL: the literal of every number reads back on the server as the
// same value, whatever its size, its decimals, or the digits a double cannot hold.
#include <limits>

#include "server_test.hpp"

namespace kestrel::testing {
namespace {

// kInf feeds the cases below that expect no number literal, only NULL.
constexpr double kInf = std::numeric_limits<double>::infinity();

// value, type and notNull are passed to CLIPVALUE2SQL as given, and expected is the exact SQL text
// it must write.
struct LiteralCase {
  const char* name;
  Value value;
  Value type;
  Value notNull;
  std::string expected;
};

TEST(NumberLiterals, KeepEveryDigitAndWriteNoLiteralForInfinities) {
  // Worked limits. 1e64 is written as a 1 and sixty-four zeros, 65 digits, while 1e65 switches to
  // exponent form. Two declared decimals do not cut 3.14159. Values read from text keep digits a
  // double cannot hold.
  const std::vector<LiteralCase> cases = {
      {"huge double", 1e300, "N", Value(), "1e+300"},
      {"tiny negative double", -1.5e-300, "N", Value(), "-1.5e-300"},
      {"small double with 17 digits", 1.2345678901234567e-20, Value(), Value(), "1.2345678901234567e-20"},
      {"double of 65 digits", 1e64, "N", Value(), "1" + std::string(64, '0')},
      {"double of 66 digits", 1e65, "N", Value(), "1e+65"},
      {"decimals below the value's own", Number::Real(3.14159, 2), "N", Value(), "3.14159"},
      {"BIGINT UNSIGNED read from its text", Val("18446744073709551615"), "N", Value(), "18446744073709551615"},
      {"wide DECIMAL read from its text", Val("12345678901234567890.0123456789"), Value(), Value(),
       "12345678901234567890.0123456789"},
      {"38 decimals read from their text", Val("-0.12345678901234567890123456789012345678"), "N", Value(),
       "-0.12345678901234567890123456789012345678"},
      {"text of a BIGINT UNSIGNED as N", "18446744073709551615", "N", Value(), "18446744073709551615"},
      {"infinity", kInf, "N", Value(), "NULL"},
      {"infinity where NULL is refused", kInf, "N", true, "NULL"},
      {"minus infinity", -kInf, Value(), Value(), "NULL"},
      {"NaN", std::numeric_limits<double>::quiet_NaN(), "I", Value(), "NULL"},
      {"infinite timestamp number", kInf, "T", Value(), "NULL"},
      {"text beyond a double", "1e400", "N", Value(), "NULL"},
  };
  for (const LiteralCase& c : cases) {
    EXPECT_EQ(CLIPVALUE2SQL(c.value, c.type, Value(), c.notNull), c.expected) << c.name;
  }
}

// The LIMIT is written as plain digits: 1e15 is not written as an exponent, and the 64-bit
// unsigned maximum keeps all its digits.
TEST(NumberLiterals, NumericClausesOfBuildQueryKeepTheirDigits) {
  EXPECT_EQ(BUILDQUERY(Value(), Array{"t"}, Value(), Value(), Value(), Value(), 1e15),
            "SELECT * FROM t LIMIT 1000000000000000");
  EXPECT_EQ(BUILDQUERY(Value(), Array{"t"}, Value(), Value(), Value(), Value(), Val("18446744073709551615")),
            "SELECT * FROM t LIMIT 18446744073709551615");
}

using NumberLiteralsOnServer = ServerTest;

// Each double goes in through its literal and is compared on the server with the value
// written by hand.
TEST_F(NumberLiteralsOnServer, DoublesArriveUnchanged) {
  // f accepts NULL so that the infinity written at the end can be stored.
  Sql("CREATE TABLE d (id INT PRIMARY KEY, f DOUBLE NULL)");
  struct Case {
    double value;
    const char* onServer;
  };
  const Case cases[] = {
      {1e300, "1e300"},
      {-1.5e-300, "-1.5e-300"},
      {1.2345678901234567e-20, "1.2345678901234567e-20"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {1e65, "1e65"},
      {0.1, "0.1"},
      {-123456.789, "-123456.789"},
  };
  const auto server = Connect();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Each literal goes in through the server object, and a separate connection counts the row
    // against the hand-written value. A count of "1" means the stored double is equal.
    const std::string sql = "INSERT INTO d VALUES (" + std::to_string(i) + ", " + CLIPVALUE2SQL(cases[i].value) + ")";
    ASSERT_TRUE(server->SqlQuery(sql)) << sql;
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM d WHERE id = " + std::to_string(i) + " AND f = " + cases[i].onServer), "1")
        << sql;
  }
  // The infinity reaches the server as NULL.
  EXPECT_TRUE(server->SqlQuery("INSERT INTO d VALUES (99, " + CLIPVALUE2SQL(kInf) + ")"));
  EXPECT_EQ(Sql("SELECT f IS NULL FROM d WHERE id = 99"), "1");
}

}  // namespace
}  // namespace kestrel::testing
