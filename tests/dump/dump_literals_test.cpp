// The literals of dump values: the same text under every SQL mode, no line break inside.
#include "dump/dump_literals.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrel::detail {
namespace {

// Each case pairs a column type with a value and the exact literal expected. A number under a
// numeric type keeps its digits as they stand, and a value under int(11) that is no number becomes
// a quoted text. A text holding a backslash, NUL, CR, LF or 0x1A goes to hex after the introducer.
// Binary, bit and spatial types go to hex without it.
TEST(DumpLiterals, EachFormWritesItsLiteral) {
  struct Case {
    std::string type;
    std::string value;
    std::string literal;
  };
  const std::vector<Case> cases = {
      {"int(11)", "-2147483648", "-2147483648"},
      {"bigint(20) unsigned", "18446744073709551615", "18446744073709551615"},
      {"decimal(30,10)", "-0.0000000001", "-0.0000000001"},
      {"double", "1e-300", "1e-300"},
      {"int(11)", "1); DROP TABLE t; --", "'1); DROP TABLE t; --'"},  // no number: a text
      {"varchar(10)", "", "''"},
      {"varchar(10)", "it's \"q\"", "'it''s \"q\"'"},
      {"text", "a\\b", "_utf8mb4 X'615C62'"},
      {"text", std::string("a\0b", 3), "_utf8mb4 X'610062'"},
      {"text", "\r\n", "_utf8mb4 X'0D0A'"},
      {"text", "\x1a", "_utf8mb4 X'1A'"},
      {"enum('a','b')", "b", "'b'"},
      {"date", "0000-00-00", "'0000-00-00'"},
      {"blob", std::string("\0\xff", 2), "X'00FF'"},
      {"varbinary(4)", "", "X''"},
      {"bit(8)", "\x05", "X'05'"},
      {"point", "\x01", "X'01'"},
  };
  for (const Case& c : cases) {
    std::string out = "(";  // a literal rolled back to hex keeps what stood before it
    // The introducer is passed with its trailing space, which is why the text cases read "_utf8mb4
    // X'...'" while the blob cases have no prefix.
    AppendDumpValue(out, c.value, DumpFormOf(c.type), "_utf8mb4 ");
    EXPECT_EQ(out, "(" + c.literal) << c.type << " " << c.value;
  }
}

// With an empty introducer, a text forced to hex by its LF gets no prefix at all.
TEST(DumpLiterals, TextsArrivingUnconvertedAreHexWithoutIntroducer) {
  std::string out;
  AppendDumpValue(out, "x\ny", DumpForm::Text, "");
  EXPECT_EQ(out, "X'780A79'");
}

// Only a type whose first word is exactly "float" counts: "floaty" does not, and neither does
// "double".
TEST(DumpLiterals, OnlyFloatIsReadAsDouble) {
  EXPECT_TRUE(ReadsAsDouble("float"));
  EXPECT_TRUE(ReadsAsDouble("float(7,4) unsigned"));
  EXPECT_FALSE(ReadsAsDouble("double"));
  EXPECT_FALSE(ReadsAsDouble("floaty"));
}

}  // namespace
}  // namespace kestrel::detail
