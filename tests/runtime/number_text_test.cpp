// Reading numbers out of texts and writing them back: Val, Str, NumberText, and the
// decimals a double carries.
#include "kestrel/number_text.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kestrel/value.hpp"

namespace kestrel {
namespace {

using namespace std::string_literals;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct ValCase {
  std::string text;
  bool integer;
  // Only one of integerValue and realValue is checked, as chosen by `integer`.
  std::int64_t integerValue;  // when integer
  double realValue;           // when not
  int decimals;
  int width;
  std::string display;  // NumberText of the result
};

TEST(Val, ReadsTheLeadingNumber) {
  // Leading space, tab, CR and LF are skipped, but "\v" and NUL end the read with no digits. Width
  // counts the characters read, including a "-" and leading zeros but not a "+". So "+8" has width
  // 1 and "0042" has width 4, displayed as "  42". A point with no digits after it, as in "5.",
  // still gives a real with 0 decimals. An exponent without digits is not read, so "5e" is the
  // integer 5. A read with no digits at all gives zero of width 0, which displays at the default
  // width of 10.
  const ValCase cases[] = {
      {"42", true, 42, 0, 0, 2, "42"},
      {" \t\r\n42", true, 42, 0, 0, 2, "42"},
      {"-17", true, -17, 0, 0, 3, "-17"},
      {"+8", true, 8, 0, 0, 1, "8"},
      {"0042", true, 42, 0, 0, 4, "  42"},
      {"12abc", true, 12, 0, 0, 2, "12"},
      {"1,234", true, 1, 0, 0, 1, "1"},
      {"7 8", true, 7, 0, 0, 1, "7"},
      {"1.50", false, 0, 1.5, 2, 4, "1.50"},
      {"-1.50", false, 0, -1.5, 2, 5, "-1.50"},
      {".5", false, 0, 0.5, 1, 3, "0.5"},
      {"-.25", false, 0, -0.25, 2, 5, "-0.25"},
      {"5.", false, 0, 5.0, 0, 1, "5"},
      {"3.14159xyz", false, 0, 3.14159, 5, 7, "3.14159"},
      {"1.2.3", false, 0, 1.2, 1, 3, "1.2"},
      {"\n\t-0.5 ", false, 0, -0.5, 1, 4, "-0.5"},
      // No digits: zero of the default width.
      {"", true, 0, 0, 0, 0, "         0"},
      {"-", true, 0, 0, 0, 0, "         0"},
      {"+", true, 0, 0, 0, 0, "         0"},
      {".", true, 0, 0, 0, 0, "         0"},
      {"-.", true, 0, 0, 0, 0, "         0"},
      {"abc", true, 0, 0, 0, 0, "         0"},
      {"- 5", true, 0, 0, 0, 0, "         0"},
      {"+-5", true, 0, 0, 0, 0, "         0"},
      {"\0" "5"s, true, 0, 0, 0, 0, "         0"},
      {"\v5", true, 0, 0, 0, 0, "         0"},
      // 64-bit integers stay exact; one beyond is a double that keeps its text.
      {"9223372036854775807", true, kMax, 0, 0, 19, "9223372036854775807"},
      {"-9223372036854775808", true, kMin, 0, 0, 20, "-9223372036854775808"},
      {"9223372036854775808", false, 0, 9223372036854775808.0, 0, 19, "9223372036854775808"},
      {"12345678901234567890.5", false, 0, 12345678901234567890.5, 1, 22, "12345678901234567890.5"},
      // Exponent forms, as servers send DOUBLE values.
      {"1e20", false, 0, 1e20, 0, 21, "100000000000000000000"},
      {"1.5e-7", false, 0, 1.5e-7, 8, 10, "0.00000015"},
      {"-2.5E+3", false, 0, -2500.0, 0, 5, "-2500"},
      {"6.02e23x", false, 0, 6.02e23, 0, 24, "602000000000000000000000"},
      {"5e", true, 5, 0, 0, 1, "5"},
      {"5e+", true, 5, 0, 0, 1, "5"},
      {"5ex", true, 5, 0, 0, 1, "5"},
      {"1e400", false, 0, kInf, 0, 0, "**********"},
      {"-1e400", false, 0, -kInf, 0, 0, "**********"},
      {"1e-400", false, 0, 0.0, 0, 1, "0"},
      // Past 31 decimals the shortest round-trip form, never zeros.
      {"2.2250738585072014e-308", false, 0, 2.2250738585072014e-308, 31, 23, "2.2250738585072014e-308"},
      {"-1e-40", false, 0, -1e-40, 31, 6, "-1e-40"},
      {"1.5e-31", false, 0, 1.5e-31, 31, 7, "1.5e-31"},
      {"1e-31", false, 0, 1e-31, 31, 33, "0.0000000000000000000000000000001"},
      {"-1e300", false, 0, -1e300, 0, 7, "-1e+300"},
      // Beyond a double's range or decimals: the nearest double, written from the text.
      {"0." + std::string(400, '0') + "1", false, 0, 0.0, 401, 403, "0." + std::string(400, '0') + "1"},
      {std::string(400, '9'), false, 0, kInf, 0, 400, std::string(400, '9')},
  };
  for (const ValCase& c : cases) {
    const Number n = Val(c.text);
    // The trace is cut to 30 characters because two cases are over 400 characters long.
    SCOPED_TRACE('"' + c.text.substr(0, 30) + '"');
    EXPECT_EQ(n.IsInteger(), c.integer);
    if (c.integer) {
      EXPECT_EQ(n.AsInt(), c.integerValue);
    } else {
      // Exact equality holds because both sides come from the same literal digits.
      EXPECT_EQ(n.AsDouble(), c.realValue);
    }
    EXPECT_EQ(n.Decimals(), c.decimals);
    EXPECT_EQ(n.Width(), c.width);
    EXPECT_EQ(NumberText(n), c.display);
  }
}

// Texts that neither a 64-bit integer nor a double holds keep their exact text, which
// display and round-trip texts use; the others keep none.
struct ExactCase {
  std::string text;
  std::string exact;  // ExactText(); "" for none
  std::string display;
  std::string roundTrip;
};

TEST(Val, KeepsTheExactTextOfWhatNoIntegerOrDoubleHolds) {
  // A leading "+" is not kept in the exact text, but leading zeros are. For the "-000123..." case
  // the width is 25, the length of the text read. The display drops the three zeros, leaving 22
  // characters, and pads with three spaces. The round-trip text has no padding.
  const ExactCase cases[] = {
      {"18446744073709551615", "18446744073709551615", "18446744073709551615", "18446744073709551615"},
      {"-9223372036854775809", "-9223372036854775809", "-9223372036854775809", "-9223372036854775809"},
      {"12345678901234567890.0123456789", "12345678901234567890.0123456789", "12345678901234567890.0123456789",
       "12345678901234567890.0123456789"},
      {"+0.12345678901234567890123456789012345678", "0.12345678901234567890123456789012345678",
       "0.12345678901234567890123456789012345678", "0.12345678901234567890123456789012345678"},
      {"  -000123456789012345678.90x", "-000123456789012345678.90", "   -123456789012345678.90",
       "-123456789012345678.90"},
      // Long texts whose digits a double gives back need no exact text.
      {"0.1000000000000000000", "", "0.1000000000000000000", "0.1000000000000000000"},
      {"1234567890123456.5", "", "1234567890123456.5", "1234567890123456.5"},
      {"10000000000000000000", "", "10000000000000000000", "10000000000000000000"},
      {"123.45", "", "123.45", "123.45"},
      {"1.5e300", "", "1.5e+300", "1.5e+300"},
      {"1e64", "", "1" + std::string(64, '0'), "1" + std::string(64, '0')},
      {"1e65", "", "1e+65", "1e+65"},
  };
  for (const ExactCase& c : cases) {
    SCOPED_TRACE(c.text);
    const Number n = Val(c.text);
    EXPECT_EQ(n.ExactText(), c.exact);
    EXPECT_EQ(NumberText(n), c.display);
    EXPECT_EQ(RoundTripText(n), c.roundTrip);
    // Reading the round-trip text back must give a Number equal to the original.
    EXPECT_EQ(Val(RoundTripText(n)), n);
  }
}

TEST(Val, ExactTextFollowsCopiesAndFormatsButNoArithmetic) {
  // The exact text travels with copies, including one held in a Value. Reassigning the copy leaves
  // n untouched.
  const Number n = Val("18446744073709551615");
  Number copy = n;
  const Value held = copy;
  EXPECT_EQ(held.AsNumber().ExactText(), "18446744073709551615");
  copy = Number::Integer(1);
  EXPECT_EQ(n.ExactText(), "18446744073709551615");
  // The exact digits are formatted directly: 20 digits plus ".00" fill a width of 23. The next
  // case cuts .0123456789 to .012 in a width of 24.
  EXPECT_EQ(Str(n.WithFormat(2, 0), 23, 2), "18446744073709551615.00");
  EXPECT_EQ(Str(Val("12345678901234567890.0123456789"), 24, 3), "12345678901234567890.012");
  // Rounding .995 up carries through every digit. The result is a 21-digit whole part plus sign
  // and ".00", which fills the width of 25.
  EXPECT_EQ(Str(Val("-99999999999999999999.995"), 25, 2), "-100000000000000000000.00");
  // Twenty digits cannot fit in a width of 10, so the field fills with asterisks.
  EXPECT_EQ(Str(n, 10, 0), "**********");
  // Arithmetic goes through the double, so the result has no exact text. Its round-trip text is
  // the double's shortest digits, not the original ones.
  const Number computed = Number::FromDouble(n.AsDouble() + 0);
  EXPECT_EQ(computed.ExactText(), "");
  EXPECT_EQ(RoundTripText(computed), "18446744073709552000");
  // AsInt of a value above the 64-bit range gives kMax.
  EXPECT_EQ(n.AsInt(), kMax);
}

TEST(Number, ExactTextsCompareDigitByDigit) {
  struct Case {
    const char* name;
    Number a;
    Number b;
    bool equal;
    bool less;
  };
  // Comparison uses the exact digits where a side has them. Leading zeros and trailing fraction
  // zeros do not affect the result, and an exact text orders correctly against integers, doubles
  // and infinity.
  const Case cases[] = {
      {"neighbours beyond 2^64", Val("18446744073709551615"), Val("18446744073709551614"), false, false},
      {"same digits, other zeros", Val("12345678901234567890.50"), Val("0012345678901234567890.5"), true, false},
      {"exact above its double", Number::Real(12345678901234567890.0, 0), Val("12345678901234567890.0123456789"),
       false, true},
      {"integer below an exact text", Number::Integer(kMax), Val("9223372036854775808"), false, true},
      {"negative exact", Val("-18446744073709551615"), Number::Integer(-1), false, true},
      {"exact against infinity", Val("18446744073709551615"), Number::Real(kInf, 0), false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.name;
    EXPECT_EQ(c.a < c.b, c.less) << c.name;
    // The reverse comparison must agree: b < a holds exactly when the pair is neither equal nor a
    // < b.
    EXPECT_EQ(c.b < c.a, !c.equal && !c.less) << c.name;
  }
}

// Doubles written for a reader that must get the same double back: plain while that
// needs at most 65 digits and 30 decimals, with at least the decimals carried; else in
// exponent form.
TEST(RoundTripText, WritesDoublesSoTheyReadBackTheSame) {
  struct Case {
    Number number;
    std::string expected;
  };
  // Real(3.5, 2) is padded to its two carried decimals, while Real(3.14159, 2) keeps all the
  // digits its double needs. 1.5e-29 needs 30 decimals and stays plain, but 1.5e-30 needs 31 and
  // switches to exponent form. Infinities and NaN give the empty text.
  const Case cases[] = {
      {Number::FromDouble(1e300), "1e+300"},
      {Number::FromDouble(-1.5e-300), "-1.5e-300"},
      {Number::FromDouble(1.2345678901234567e-20), "1.2345678901234567e-20"},
      {Number::FromDouble(1e64), "1" + std::string(64, '0')},
      {Number::FromDouble(1e65), "1e+65"},
      {Number::FromDouble(1.5e-29), "0.000000000000000000000000000015"},
      {Number::FromDouble(1.5e-30), "1.5e-30"},
      {Number::Real(3.5, 2), "3.50"},
      {Number::Real(3.14159, 2), "3.14159"},
      {Number::Real(0.0, 31), "0e+00"},
      {Number::FromDouble(-0.0), "0"},
      {Number::FromDouble(1.0 / 3), "0.3333333333333333"},
      {Number::Integer(kMin), "-9223372036854775808"},
      {Number::Integer(5).WithFormat(2, 0), "5.00"},
      {Number::Real(kInf, 0), ""},
      {Number::Real(-kInf, 0), ""},
      {Number::Real(std::numeric_limits<double>::quiet_NaN(), 2), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoundTripText(c.number), c.expected) << c.number.AsDouble();
    // Empty expectations are skipped because no text reads back as infinity or NaN.
    if (!c.expected.empty()) {
      EXPECT_EQ(Val(c.expected).AsDouble(), c.number.AsDouble()) << c.expected;
    }
  }
}

TEST(Val, ReadsOnlyTheGivenBytes) {
  const std::string text = "123456";
  // A string_view slice need not end at a NUL. Val must stop at the view's end, giving 123 rather
  // than 123456.
  EXPECT_EQ(Val(std::string_view(text).substr(0, 3)).AsInt(), 123);
  EXPECT_EQ(Val(std::string_view(text.data() + 4, 2)).AsInt(), 56);
}

struct StrCase {
  const char* name;
  Number number;
  // A width or decimals of -1 means the Number's own defaults or carried format are used.
  int width;
  int decimals;
  std::string expected;
};

TEST(Str, RightAlignsRoundsAndOverflowsToAsterisks) {
  // The default width is 10, or 20 once there are eleven digits. A real with carried decimals adds
  // the point and those decimals, so Real(5.0, 2) takes 13. Halves round away from zero, and
  // doubles round as their shortest text reads, so 1.005 gives 1.01. A negative value that rounds
  // to zero prints no sign. A result that does not fit becomes asterisks across the whole width,
  // and a width of 0 gives "".
  const StrCase cases[] = {
      {"integer default width", Number::Integer(42), -1, -1, "        42"},
      {"integer with decimals", Number::Integer(42), 5, 2, "42.00"},
      {"integer too wide", Number::Integer(42), 4, 2, "****"},
      {"negative integer fits", Number::Integer(-42), 3, 0, "-42"},
      {"the sign needs room", Number::Integer(-42), 2, 0, "**"},
      {"eleven digits take the wide default", Number::Integer(12345678901), -1, -1, "         12345678901"},
      {"largest integer", Number::Integer(kMax), 19, 0, "9223372036854775807"},
      {"smallest integer", Number::Integer(kMin), 20, 0, "-9223372036854775808"},
      {"smallest integer with decimals", Number::Integer(kMin), 24, 2, " -9223372036854775808.00"},
      {"beyond a double's precision", Number::Integer(9007199254740993), 16, 0, "9007199254740993"},
      {"carried width", Number::Integer(5, 3), -1, -1, "  5"},
      {"half rounds up", Number::FromDouble(2.5), 1, 0, "3"},
      {"negative half rounds away", Number::FromDouble(-2.5), 2, 0, "-3"},
      {"one half", Number::FromDouble(0.5), 1, 0, "1"},
      {"one and a half", Number::FromDouble(1.5), 1, 0, "2"},
      {"minus one half", Number::FromDouble(-0.5), 2, 0, "-1"},
      {"1.005 as written", Number::FromDouble(1.005), 4, 2, "1.01"},
      {"2.675 as written", Number::FromDouble(2.675), 4, 2, "2.68"},
      {"0.125", Number::FromDouble(0.125), 4, 2, "0.13"},
      {"round down", Number::FromDouble(2.674), 4, 2, "2.67"},
      {"a third", Number::FromDouble(1.0 / 3), 6, 2, "  0.33"},
      {"carry into a new digit", Number::FromDouble(99.96), 5, 1, "100.0"},
      {"carry overflows", Number::FromDouble(99.96), 4, 1, "****"},
      {"9.995 carries", Number::FromDouble(9.995), 5, 2, "10.00"},
      {"rounds to zero without sign", Number::FromDouble(-0.001), 5, 2, " 0.00"},
      {"negative zero", Number::FromDouble(-0.0), 3, 0, "  0"},
      {"small value", Number::FromDouble(0.0004), 6, 3, " 0.000"},
      {"fraction dropped", Number::FromDouble(123.456), 7, 0, "    123"},
      {"more decimals than digits", Number::FromDouble(0.5), 8, 5, " 0.50000"},
      {"large double", Number::FromDouble(1e20), 21, 0, "100000000000000000000"},
      {"tiny double", Number::FromDouble(1.5e-7), 12, 8, "  0.00000015"},
      {"past 31 decimals", Number::FromDouble(1e-40), -1, -1, std::string(37, ' ') + "1e-40"},
      {"past 65 whole digits", Number::FromDouble(1e300), -1, -1, "    1e+300"},
      {"past 65 digits with decimals asked", Number::FromDouble(1e70), 74, 2, "1" + std::string(70, '0') + ".00"},
      {"31 decimals asked", Number::Real(2.2250738585072014e-308, 2), 25, 31, "  2.2250738585072014e-308"},
      {"fewer decimals asked", Number::FromDouble(1e-40), 6, 2, "  0.00"},
      {"31 decimals that hold it", Number::Real(0.5, 31), 33, -1, "0.5000000000000000000000000000000"},
      {"double default width", Number::Real(5.0, 2), -1, -1, "         5.00"},
      {"double carried width", Number::Real(5.0, 2, 6), -1, -1, "  5.00"},
      {"width zero", Number::Integer(5), 0, 0, ""},
      {"infinity", Number::Real(kInf, 0), 5, 0, "*****"},
      {"not a number", Number::Real(std::numeric_limits<double>::quiet_NaN(), 2), 5, 2, "*****"},
  };
  for (const StrCase& c : cases) EXPECT_EQ(Str(c.number, c.width, c.decimals), c.expected) << c.name;
}

TEST(NumberText, ShowsDigitsAndDecimalsInTheCarriedWidth) {
  // The integer 7 takes the default width of 10. Value(1.5) takes 12, which is 10 plus the point
  // and one decimal. Val results keep the width of the text they read.
  EXPECT_EQ(NumberText(Number::Integer(7)), "         7");
  EXPECT_EQ(NumberText(Value(1.5).AsNumber()), "         1.5");
  EXPECT_EQ(NumberText(Val("12.30")), "12.30");
  EXPECT_EQ(NumberText(Val("  -3")), "-3");
  // A row count beyond 2^53 never passes through a double.
  EXPECT_EQ(NumberText(Value(std::int64_t{9007199254740993}).AsNumber()), "    9007199254740993");
}

struct DoubleCase {
  double value;
  int decimals;
};

// Decimals is the number of fraction digits in the double's shortest text: 1.25e-5 reads as
// 0.0000125, giving 7, and 1/3 gives 16. The count is capped at 31, as 1e-40 shows. FromDouble
// never yields an integer, even for 2.0.
TEST(NumberFromDouble, CarriesTheDecimalsOfItsShortestText) {
  const DoubleCase cases[] = {
      {1.5, 1},     {0.1, 1},      {100.0, 0},     {-2.75, 2},  {123.456, 3},
      {1e20, 0},    {1.25e-5, 7},  {1.0 / 3, 16},  {0.0, 0},    {1e-40, 31},
      {2.0, 0},     {1e15 + 0.5, 1},
  };
  for (const DoubleCase& c : cases) {
    const Number n = Number::FromDouble(c.value);
    EXPECT_FALSE(n.IsInteger()) << c.value;
    EXPECT_EQ(n.Decimals(), c.decimals) << c.value;
    EXPECT_EQ(n.AsDouble(), c.value);
  }
  EXPECT_EQ(Value(2.5).AsNumber().Decimals(), 1);
  EXPECT_TRUE(Value(5).AsNumber().IsInteger());
  EXPECT_EQ(Value(5).AsNumber().Decimals(), 0);
}

TEST(Number, ComparesValuesNotFormats) {
  // Equality compares values only, so the carried decimals and width are ignored.
  EXPECT_EQ(Number::Integer(2), Number::Real(2.0, 3, 9));
  EXPECT_EQ(Val("1.50"), Val("1.5"));
  EXPECT_TRUE(Number::Integer(-1) < Number::FromDouble(-0.5));
  EXPECT_FALSE(Number::Integer(1) < Number::Integer(1));
  // AsInt truncates toward zero, so -7.9 gives -7. Doubles outside the 64-bit range give kMax or
  // kMin.
  EXPECT_EQ(Number::FromDouble(-7.9).AsInt(), -7);
  EXPECT_EQ(Number::Real(1e300, 0).AsInt(), kMax);
  EXPECT_EQ(Number::Real(-1e300, 0).AsInt(), kMin);
}

TEST(Number, ClampsWidthAndDecimals) {
  // Width is clamped to 0..32767 and decimals to at most 31. WithFormat's second argument sets the
  // width.
  EXPECT_EQ(Number::Integer(1, 40000).Width(), 32767);
  EXPECT_EQ(Number::Integer(1, -3).Width(), 0);
  EXPECT_EQ(Number::Real(1.0, 50, 40000).Decimals(), 31);
  EXPECT_EQ(Number::Real(1.0, -2, 40000).Width(), 32767);
  EXPECT_EQ(Number::Integer(1).WithFormat(2, 7).Width(), 7);
}

}  // namespace
}  // namespace kestrel

namespace kestrel {
namespace {

// ServerNumber reads every text exactly as Val does: the same kind, value (bit for bit),
// decimals, width and exact text, for the server's own forms and for any other text.
TEST(ServerNumber, GivesWhatValGives) {
  const char* const texts[] = {
      // integers as INT, BIGINT, ZEROFILL and BIGINT UNSIGNED columns send them
      "0", "-0", "7", "-42", "0042", "2147483647", "-2147483648", "123456789012345678", "-123456789012345678",
      "1234567890123456789", "9223372036854775807", "-9223372036854775808", "9223372036854775808",
      "18446744073709551615",
      // DECIMAL
      "1.50", "-1.50", "0.000", "-0.0", "0.1", "0.125", "99999999.99", "-7.125", "1234567890.12345",
      "12345678901.12345", "123456789012345.6", "0.000000000000001", "0.0000000000000001",
      "12345678901234567890.0123456789", "99999999999999999999999999999999999.999999999999999999999999999999",
      "0.0000000000000000000000000000001234",
      // FLOAT and DOUBLE
      "2.25", "-0.5", "3.4028234663852886e38", "1e300", "1e-300", "1.5e-7", "-2.2250738585072014e-308",
      "1.7976931348623157e308", "5e-324", "1e20", "123456.789",
      // texts no server sends for a number column
      "", "-", ".", "-.", ".5", "5.", "+5", " 12", "12 ", "12abc", "1.2.3", "1e", "1e+", "--1", "abc", "0x1A"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const Number expected = Val(text);
    const Number actual = ServerNumber(text);
    // An ASSERT is used here so that a kind mismatch stops the case before the wrong value field
    // is compared.
    ASSERT_EQ(actual.IsInteger(), expected.IsInteger());
    if (expected.IsInteger()) {
      EXPECT_EQ(actual.AsInt(), expected.AsInt());
    } else {
      // Comparing bit patterns catches a sign difference on zero that == would miss, which matters
      // for "-0" and "-0.0".
      EXPECT_EQ(std::bit_cast<std::uint64_t>(actual.AsDouble()), std::bit_cast<std::uint64_t>(expected.AsDouble()));
    }
    EXPECT_EQ(actual.Decimals(), expected.Decimals());
    EXPECT_EQ(actual.Width(), expected.Width());
    EXPECT_EQ(actual.ExactText(), expected.ExactText());
  }
}

// The same over every plain number of up to 17 digits with every place of the point, so
// that the one-pass reading is checked at each of its limits (15 and 18 digits).
TEST(ServerNumber, GivesWhatValGivesAtEveryLengthAndPoint) {
  const std::string digits = "98765432109876543210";
  // Each length from 1 to 20 is tried with the point placed before every digit, or left out when
  // point equals length. Both signs are tried for every combination.
  for (std::size_t length = 1; length <= 20; ++length) {
    for (std::size_t point = 0; point <= length; ++point) {
      for (const char* sign : {"", "-"}) {
        std::string text = sign + digits.substr(0, length);
        // The point goes after the sign, whose length is 0 or 1. Point 0 gives texts like ".987".
        if (point < length) text.insert(std::string(sign).size() + point, ".");
        SCOPED_TRACE(text);
        const Number expected = Val(text);
        const Number actual = ServerNumber(text);
        ASSERT_EQ(actual.IsInteger(), expected.IsInteger());
        // AsDouble and AsInt are both compared whatever the kind, so the conversions must also
        // agree.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(actual.AsDouble()), std::bit_cast<std::uint64_t>(expected.AsDouble()));
        EXPECT_EQ(actual.AsInt(), expected.AsInt());
        EXPECT_EQ(actual.Decimals(), expected.Decimals());
        EXPECT_EQ(actual.Width(), expected.Width());
        EXPECT_EQ(actual.ExactText(), expected.ExactText());
      }
    }
  }
}

// A double shown with decimals that hold it is written without its digits being looked for.
// Whatever the double, the text is the one its shortest digits give: a number that keeps
// those digits as its exact text (they are written from the digits) is written the same.
TEST(Str, WritesADoubleAsItsShortestDigitsGiveIt) {
  std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 2.5, 1.005, 2.675, 0.125, 99.96, 9.995, 0.1 + 0.2,
                                1e-5, 5e-324, -5e-324, 1125899906842623.0, 1125899906842624.0,
                                112589990684262.4, 11258999068426.25, 4503599627370495.5, 9007199254740993.0,
                                123456789.12345678, 1e15, 1e16, 1e19};
  // Cents and other decimal fractions as a server's DECIMAL texts give them, near the
  // limits of the shortcut too, and arbitrary doubles of every size between.
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  // A fixed seed makes the generated values the same on every run.
  const auto next = [&state] { return state = state * 6364136223846793005ull + 1442695040888963407ull; };
  const double powers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  for (int i = 0; i < 1000; ++i) {
    const int decimals = static_cast<int>(next() % 16);
    // Shifting right by 11 to 60 bits leaves fewer than 54 bits, so `whole` converts to a double
    // exactly. Dividing it by a power of ten from 1 to 1e15 gives decimal fractions such as cents.
    const auto whole = static_cast<std::int64_t>(next() >> (11 + next() % 50));
    values.push_back((i % 2 ? -1 : 1) * static_cast<double>(whole) / powers[decimals]);
    // The modulo keeps the sign bit clear, so the pattern is a positive double. The next line
    // negates two of every three.
    const double arbitrary = std::bit_cast<double>(next() % 0x3F70000000000000ull + 0x03C0000000000000ull);
    values.push_back(i % 3 ? arbitrary : -arbitrary);  // 1e-290 .. 2^53
  }
  // Below 2^53 (and for powers of ten) the shortest text in fixed form has the shortest digits.
  for (const double value : values) {
    char shortest[400];
    // Without a precision, to_chars in fixed form writes the shortest digits that read back as the
    // same double.
    const char* end = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::fixed).ptr;
    const std::string digits(static_cast<const char*>(shortest), end);
    // More than 31 decimals: Val keeps the text, and Str writes the number from it.
    const Number fromDigits = Val(digits + (digits.find('.') == std::string::npos ? "." : "") + std::string(32, '0'));
    ASSERT_FALSE(fromDigits.ExactText().empty()) << digits;
    // Varying the carried decimals checks that the carried format does not change how the digits
    // are written.
    for (int carried : {0, 2, 7}) {
      const Number real = Number::Real(value, carried);
      SCOPED_TRACE(digits + " carrying " + std::to_string(carried) + " decimals");
      for (int decimals = 0; decimals <= 17; ++decimals) {
        for (int width : {8, 40}) {
          ASSERT_EQ(Str(real, width, decimals), Str(fromDigits, width, decimals)) << decimals << " in " << width;
        }
        // With width -1 a real uses its DisplayWidth. Passing that width explicitly to the
        // exact-text number makes the two calls format alike.
        ASSERT_EQ(Str(real, -1, decimals), Str(fromDigits, real.DisplayWidth(), decimals)) << decimals;
      }
      // Str with no width or decimals uses the carried format, which is compared against the same
      // width and decimals given explicitly.
      ASSERT_EQ(Str(real), Str(fromDigits, real.DisplayWidth(), carried));
    }
  }
}

// AppendStr adds to what the text holds the bytes Str gives.
TEST(AppendStr, AppendsWhatStrGives) {
  // The numbers cover integers with and without a carried width, reals, infinity, an exact text, a
  // value past 31 decimals, negative zero and kMin.
  const Number numbers[] = {Number::Integer(42),        Number::Integer(-7, 3),   Number::Real(12.5, 2),
                            Number::Real(1.005, 3),     Number::Real(kInf, 0),   Val("18446744073709551615"),
                            Number::FromDouble(1e-40),  Number::Real(-0.0, 2),   Number::Integer(kMin)};
  for (const Number& n : numbers) {
    for (const auto& [width, decimals] : {std::pair{-1, -1}, {4, 0}, {12, 3}, {30, 2}}) {
      // The "x;" prefix must survive, because AppendStr adds to the text rather than replacing it.
      std::string text = "x;";
      AppendStr(text, n, width, decimals);
      EXPECT_EQ(text, "x;" + Str(n, width, decimals)) << Str(n);
    }
    std::string text;
    AppendStr(text, n);
    // The two-argument form must give the same text as NumberText.
    EXPECT_EQ(text, NumberText(n));
  }
}

}  // namespace
}  // namespace kestrel
