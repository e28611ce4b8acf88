// Library settings and the SQL form of values: settings functions, K_LOWERCASE,
// CLIPVALUE2SQL, SQLDATE2CLIP and CLIP2STR.
#include <gtest/gtest.h>

#include <utility>

#include "kestrel/kestrel.hpp"
#include "server/check_array.hpp"

namespace kestrel {
namespace {

// Restores the three settings when a test ends, so tests also pass in one process.
class SettingsTest : public ::testing::Test {
 protected:
  // Writes back the three values read when the fixture was built.
  void TearDown() override {
    K_SETCASESENSITIVE(caseSensitive_);
    K_SETPADRIGHT(padRight_);
    K_LOGICALVALUE(logical_);
  }

 private:
  // A setter called with no argument returns the current setting and changes nothing, so these
  // three calls only save what is in force.
  bool caseSensitive_ = K_SETCASESENSITIVE();
  bool padRight_ = K_SETPADRIGHT();
  bool logical_ = K_LOGICALVALUE();
};

using Settings = SettingsTest;

// Checks the settings a process starts with. This holds only if every earlier test restored what
// it changed, which the Settings fixture does.
TEST(SettingsAtStart, CaseSensitiveOffPaddingOnLogicalOn) {
  EXPECT_FALSE(K_SETCASESENSITIVE());
  EXPECT_TRUE(K_SETPADRIGHT());
  EXPECT_TRUE(K_LOGICALVALUE());
}

// Each setter returns the value in force before the call and changes it only when given exactly
// one logical argument. For padding: after true, the call with false returns true and turns
// padding off. The calls with nil, 1 and the pair (true, true) then all return false and leave it
// off.
TEST_F(Settings, ChangeOnlyWithExactlyOneLogicalArgument) {
  K_SETPADRIGHT(true);
  EXPECT_TRUE(K_SETPADRIGHT(false));
  EXPECT_FALSE(K_SETPADRIGHT(false));
  EXPECT_FALSE(K_SETPADRIGHT());
  EXPECT_FALSE(K_SETPADRIGHT(Value()));
  EXPECT_FALSE(K_SETPADRIGHT(1));
  EXPECT_FALSE(K_SETPADRIGHT(true, true));
  EXPECT_FALSE(K_SETPADRIGHT());

  K_LOGICALVALUE(true);
  // Two arguments, even when both are logical, leave the setting on, as does the text F.
  EXPECT_TRUE(K_LOGICALVALUE(false, false));
  EXPECT_TRUE(K_LOGICALVALUE("F"));
  EXPECT_TRUE(K_LOGICALVALUE(false));
  EXPECT_FALSE(K_LOGICALVALUE());

  K_SETCASESENSITIVE(false);
  EXPECT_FALSE(K_SETCASESENSITIVE(true));
  // Two arguments again: a nil first argument does not count as no argument, so the setting stays
  // on.
  EXPECT_TRUE(K_SETCASESENSITIVE(Value(), true));
  EXPECT_TRUE(K_SETCASESENSITIVE());
}

// K_LOWERCASE strips leading spaces, tabs, CR and LF, but only trailing spaces. In '  My_Table \t'
// the tab stops the trailing trim, so the space and tab stay. A value that is not text, such as
// nil or 12, gives empty text.
TEST_F(Settings, LowerCaseTrimsAndLowersNamesWhileCaseInsensitive) {
  K_SETCASESENSITIVE(false);
  EXPECT_EQ(K_LOWERCASE("  My_Table \t"), "my_table \t");
  EXPECT_EQ(K_LOWERCASE("\r\n Sales.Amount "), "sales.amount");
  // A name is plain text: quotes in it are ordinary characters.
  EXPECT_EQ(K_LOWERCASE("Customer's Data"), "customer's data");
  EXPECT_EQ(K_LOWERCASE("O'Brien's `Mixed` \"Q\" Table"), "o'brien's `mixed` \"q\" table");
  // SQL entries keep their literals, backquoted names and comments.
  EXPECT_EQ(SQLSTRINGFROMARRAY(Array{"UPPER(Name) = 'ABC' AS `Mixed`"}), "upper(name) = 'ABC' as `Mixed`");
  // A doubled quote and a backslash-escaped double quote stay inside their literals, so the S and
  // the B keep their case.
  EXPECT_EQ(SQLSTRINGFROMARRAY(Array{"X = 'It''S' OR Y = \"A\\\"B\" OR Z"}), "x = 'It''S' or y = \"A\\\"B\" or z");
  EXPECT_EQ(SQLSTRINGFROMARRAY(Array{"A /* Ann's */ + B -- it's\n + C # O'Neil\n + D"}),
            "a /* Ann's */ + b -- it's\n + c # O'Neil\n + d");
  EXPECT_EQ(SQLSTRINGFROMARRAY(Array{"A /*! + 'X' + B */ + C"}), "a /*! + 'X' + b */ + c");
  EXPECT_EQ(K_LOWERCASE(Value()), "");
  EXPECT_EQ(K_LOWERCASE(12), "");
  K_SETCASESENSITIVE(true);
  // With the setting on, the name is only trimmed.
  EXPECT_EQ(K_LOWERCASE("  My_Table "), "My_Table");
}

// One CLIPVALUE2SQL row: the value, the type letter, whether to quote, and whether NULL is
// forbidden.
struct SqlCase {
  const char* name;
  Value value;
  Value type;
  Value quote;
  Value notNull;
  std::string expected;
};

// Without a letter, the value's own type decides. Numbers are never quoted and keep the decimals
// they carry: 3.5 with two decimals gives 3.50, and wide values are written in full without an
// exponent. Blank text and empty dates give NULL unless notNull asks for '' or '0000-00-00'. C
// trims text without escaping, and M escapes without trimming. T gives NULL for blank text even
// with notNull. Unknown or lower-case letters, a type that is not text, and an array value all
// give an empty body, quoted unless quote is false.
TEST(ClipValueToSql, ByLetter) {
  const Date day = Date::FromYmd(2024, 1, 5);
  const std::vector<SqlCase> cases = {
      {"nil, no letter", Value(), Value(), Value(), Value(), "''"},
      {"nil N", Value(), "N", Value(), Value(), "NULL"},
      {"nil I", Value(), "I", Value(), Value(), "NULL"},
      {"nil N not null", Value(), "N", Value(), true, "0"},
      {"zero", 0, Value(), Value(), Value(), "0"},
      {"negative", -12, "N", Value(), Value(), "-12"},
      {"double", 1.5, Value(), Value(), Value(), "1.5"},
      {"decimals carried", Number::Real(3.5, 2), "N", Value(), Value(), "3.50"},
      {"number read from text", Val("  0012.340"), "N", Value(), Value(), "12.340"},
      {"negative fraction", Val("-0.50"), "I", Value(), Value(), "-0.50"},
      {"whole number with decimals", Val("-1234567.00"), Value(), Value(), Value(), "-1234567.00"},
      {"wide integer", Number::Integer(9007199254740993LL), "N", Value(), Value(), "9007199254740993"},
      {"large double", 1e20, "N", Value(), Value(), "100000000000000000000"},
      {"number never quoted", 7, "N", true, Value(), "7"},
      {"text as N", "42.5", "N", Value(), Value(), "42.5"},
      {"blank text as N", "  ", "N", Value(), Value(), "NULL"},
      {"logical as N", true, "N", Value(), Value(), "1"},
      {"date", day, Value(), Value(), Value(), "'2024-01-05'"},
      {"date unquoted", day, "D", false, Value(), "2024-01-05"},
      {"empty date", Date(), "D", Value(), Value(), "NULL"},
      {"empty date not null", Date(), "D", Value(), true, "'0000-00-00'"},
      {"nil date not null", Value(), "D", Value(), true, "'0000-00-00'"},
      {"date text as D", "2023-12-31", "D", Value(), Value(), "'2023-12-31'"},
      {"bad date text as D", "yesterday", "D", Value(), Value(), "NULL"},
      {"empty text", "", Value(), Value(), Value(), "NULL"},
      {"blank text", " \t\r\n", Value(), Value(), Value(), "NULL"},
      {"empty text C not null", "", "C", true, true, "''"},
      {"nil C", Value(), "C", Value(), Value(), "NULL"},
      {"nil C not null", Value(), "C", Value(), true, "''"},
      {"text trimmed, not escaped", "  O'Brien  ", Value(), Value(), Value(), "'O'Brien'"},
      {"text unquoted", " abc ", "C", false, Value(), "abc"},
      {"number as C", 5, "C", Value(), Value(), "5"},
      {"date as C", day, "C", Value(), Value(), "'2024-01-05'"},
      {"memo escaped, not trimmed", "  O'Brien  ", "M", Value(), Value(), "'  O\\'Brien  '"},
      {"memo empty", "", "M", Value(), true, "''"},
      {"memo blank", "   ", "M", Value(), Value(), "''"},
      {"memo nil", Value(), "M", Value(), Value(), "''"},
      {"memo number", 5, "M", Value(), Value(), "''"},
      {"memo NUL and line break", std::string("a\0b\r\n", 5), "M", Value(), Value(), "'a\\0b\\r\\n'"},
      {"true", true, Value(), Value(), Value(), "1"},
      {"false quoted", false, "L", true, Value(), "0"},
      {"nil L", Value(), "L", Value(), Value(), "NULL"},
      {"nil L not null", Value(), "L", Value(), true, "0"},
      {"number as L", 3, "L", Value(), Value(), "1"},
      {"T below zero", -1, "T", Value(), Value(), "NULL"},
      {"T number", 20240105, "T", Value(), Value(), "20240105"},
      {"T zero", 0, "T", false, true, "0"},
      {"T text", " 2024-01-05 10:11:12 ", "T", Value(), Value(), "'2024-01-05 10:11:12'"},
      {"T blank text", "", "T", Value(), true, "NULL"},
      {"T nil", Value(), "T", Value(), true, "NULL"},
      {"T date", day, "T", Value(), Value(), "'2024-01-05'"},
      {"U", "abc", "U", Value(), Value(), "''"},
      {"lower-case letter", 5, "n", Value(), Value(), "''"},
      {"array letter", Value(), "A", Value(), Value(), "''"},
      {"unknown letter unquoted", 5, "X", false, Value(), ""},
      {"type no text", 5, 1, Value(), Value(), "''"},
      {"array value", Array{1, 2}, Value(), Value(), Value(), "''"},
  };
  for (const SqlCase& c : cases) {
    EXPECT_EQ(CLIPVALUE2SQL(c.value, c.type, c.quote, c.notNull), c.expected) << c.name;
  }
}

// The year comes from the first four characters, the month from characters six and seven, and the
// day from the last two. So '2024-02-10 00:00:29' gives 29 February 2024, while a text ending in
// 31 would mean 31 February and gives an empty date. Invalid dates, non-digits and values that are
// not text also give an empty date.
TEST(SqlDateToClip, ReadsYearMonthAndLastTwoCharacters) {
  EXPECT_EQ(SQLDATE2CLIP("2024-01-05"), Date::FromYmd(2024, 1, 5));
  // A longer text takes its day from its last two characters.
  EXPECT_EQ(SQLDATE2CLIP("2024-02-10 00:00:29"), Date::FromYmd(2024, 2, 29));
  EXPECT_TRUE(SQLDATE2CLIP("2024-02-29 10:00:31").IsEmpty());
  EXPECT_TRUE(SQLDATE2CLIP("0000-00-00").IsEmpty());
  EXPECT_TRUE(SQLDATE2CLIP("").IsEmpty());
  EXPECT_TRUE(SQLDATE2CLIP("2023-02-30").IsEmpty());
  EXPECT_TRUE(SQLDATE2CLIP("20x4-01-05").IsEmpty());
  EXPECT_TRUE(SQLDATE2CLIP(Value()).IsEmpty());
  EXPECT_TRUE(SQLDATE2CLIP(20240105).IsEmpty());
}

TEST(ClipToString, LogicalsNumbersDatesAndOthers) {
  // Logicals become .F. or .T. whatever the picture, and numbers keep their decimals. A whole
  // number without a picture is right-aligned in ten characters. @E writes a decimal comma, and @!
  // upper-cases text. Nil and arrays give empty text.
  EXPECT_EQ(CLIP2STR(false, "@!"), ".F.");
  EXPECT_EQ(CLIP2STR(true), ".T.");
  EXPECT_EQ(CLIP2STR(Val("12.50")), "12.50");
  EXPECT_EQ(CLIP2STR(42), "        42");
  EXPECT_EQ(CLIP2STR(1234.5, "9999.99"), "1234.50");
  EXPECT_EQ(CLIP2STR(Val("2.2250738585072014e-308")), "2.2250738585072014e-308") << "a DOUBLE past 31 decimals";
  EXPECT_EQ(CLIP2STR(Val("-1.5e-40"), "@E"), "-1,5e-40");
  EXPECT_EQ(CLIP2STR("abc", "@!"), "ABC");
  EXPECT_EQ(CLIP2STR(" text "), " text ");
  EXPECT_EQ(CLIP2STR(Date::FromYmd(2024, 1, 5)), DateToText(Date::FromYmd(2024, 1, 5)));
  EXPECT_EQ(CLIP2STR(Value()), "");
  EXPECT_EQ(CLIP2STR(Array{1}), "");
}

// AppendCLIP2STR adds CLIP2STR's bytes to what a text holds, with and without a picture.
TEST(ClipToString, AppendsWhatItGives) {
  // Each pair is a value and a picture, where {} means nil. The pairs cover the same kinds as the
  // test above, plus an empty date and a very large integer.
  const std::pair<Value, Value> cases[] = {
      {false, "@!"},      {true, {}},         {Val("12.50"), {}},      {42, {}},       {1234.5, "9999.99"},
      {Val("-1.5e-40"), "@E"}, {"abc", "@!"}, {" text ", "  "},        {Value(), {}},  {Array{1}, {}},
      {Date::FromYmd(2024, 1, 5), {}},        {Date(), "@E"},          {Val("18446744073709551615"), {}},
  };
  for (const auto& [value, picture] : cases) {
    // The x; prefix shows that the result is added after the existing text, not written over it.
    std::string text = "x;";
    AppendCLIP2STR(text, value, picture);
    EXPECT_EQ(text, "x;" + CLIP2STR(value, picture)) << CLIP2STR(value, picture);
  }
}

// CHECKARRAY unwraps an array only when it holds exactly one element and that element is an array.
// Two arrays, one text, an empty array and a plain text all come back unchanged.
TEST(CheckArray, UnwrapsOnlyAnArrayHoldingOneArray) {
  const Array inner{1, 2};
  EXPECT_EQ(detail::CHECKARRAY(Array{inner}), Value(inner));
  const Value two = Array{inner, inner};
  EXPECT_EQ(detail::CHECKARRAY(two), two);
  const Value one = Array{"text"};
  EXPECT_EQ(detail::CHECKARRAY(one), one);
  const Value none = Array();
  EXPECT_EQ(detail::CHECKARRAY(none), none);
  EXPECT_EQ(detail::CHECKARRAY("x"), Value("x"));
}

}  // namespace
}  // namespace kestrel
