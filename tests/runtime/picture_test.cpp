// Picture formatting of numbers, texts, dates and logicals.
#include "kestrel/picture.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kestrel/date_format.hpp"
#include "kestrel/number_text.hpp"

namespace kestrel {
namespace {

using namespace std::string_literals;

struct PictureCase {
  Value value;
  std::string picture;
  std::string expected;
};

// Each case through Transform and through AppendTransform, which adds the same bytes to
// what a text already holds.
void ExpectAll(std::initializer_list<PictureCase> cases) {
  // Each case runs twice: once through Transform alone, and once through AppendTransform onto "x;"
  // to check that it keeps the bytes already there and adds the same result after them.
  for (const PictureCase& c : cases) {
    EXPECT_EQ(Transform(c.value, c.picture), c.expected) << "picture \"" << c.picture << '"';
    std::string appended = "x;";
    AppendTransform(appended, c.value, c.picture);
    EXPECT_EQ(appended, "x;" + c.expected) << "appended, picture \"" << c.picture << '"';
  }
}

TEST(Transform, NumbersFillTheDigitPositions) {
  // Overflow fills the whole picture width with '*': 1234567 needs seven integer digits where
  // "999,999" holds six, and -123 needs four positions where "999" has three. A separator shows
  // only with a digit to its left, and literal text such as "Total: " is copied. The 64-bit
  // integer keeps every digit.
  ExpectAll({
      {1234.5, "9999.99", "1234.50"},
      {1234.5, "999,999.99", "  1,234.50"},
      {12.5, "999,999.99", "     12.50"},
      {-12.5, "999,999.99", "    -12.50"},
      {1234567.0, "999,999.99", "**********"},
      {-123, "999", "***"},
      {-12, "999", "-12"},
      {42, "#####", "   42"},
      {12, "99.", "12."},
      {5, "Total: 999", "Total:   5"},
      {Val("  -7.5"), "999.9", " -7.5"},
      {std::int64_t{9007199254740993}, "9999999999999999", "9007199254740993"},
  });
}

// A sign that would fall on a thousands separator's place moves onto it, next to the
// first digit, whatever the separator's and the fill's shape.
TEST(Transform, TheSignStandsRightBeforeTheFirstDigit) {
  // "@E" swaps the roles of comma and period, so -259.17 ends in ",17". "@B" pushes the result
  // left with blanks after it. "$" and "*" fill stays to the left of the sign.
  ExpectAll({
      {-259.17, "999,999.99", "   -259.17"},
      {-1259.17, "999,999.99", " -1,259.17"},
      {-5.25, "999,999.99", "     -5.25"},
      {-259.17, "9,999,999.99", "     -259.17"},
      {-25, "9,9,99", "   -25"},
      {-259.17, "@E 999,999.99", "   -259,17"},
      {-259.17, "$$$,$$$.99", "$$$-259.17"},
      {-259.17, "***,***.99", "***-259.17"},
      {-259.17, "@B 999,999.99", "-259.17   "},
      {-259, "999,999 DM", "   -259 DM"},
  });
}

TEST(Transform, NumbersRoundHalfAwayFromZero) {
  // 2.675 gives 2.68 even though the nearest double lies just below 2.675. 9.996 rounds to 10.00,
  // which needs two integer digits and overflows. -0.004 rounds to zero and loses its sign.
  ExpectAll({
      {2.675, "9.99", "2.68"},
      {0.125, "9.99", "0.13"},
      {-2.5, "99", "-3"},
      {2.5, "9", "3"},
      {9.996, "9.99", "****"},
      {-0.004, "9.99", "0.00"},
  });
}

TEST(Transform, DollarAndAsteriskFillLeadingBlanks) {
  // A single leading "$" is printed once with blanks after it, but a digit takes its place when
  // the number needs it, as 1234.5 in "$999.99" shows. Repeated "$" fills every leading blank.
  ExpectAll({
      {12.5, "$999.99", "$ 12.50"},
      {12.5, "$$$$.99", "$$12.50"},
      {12.5, "***,***.99", "*****12.50"},
      {1234.5, "$$$,$$9.99", "$$1,234.50"},
      {1234.5, "$999.99", "1234.50"},
  });
}

TEST(Transform, NumberFunctions) {
  // Without a template, "@E" and "@Z" use the default width: 12 for 1234.5, as for 1.5 in the
  // default texts, and 10 for an integer. "@X" shows a negative number without its minus and with
  // " DB", and "@C" adds " CR" to a positive one. Flags combine in any order and case.
  ExpectAll({
      {1234.5, "@E 999,999.99", "  1.234,50"},
      {1234, "@E 9,999", "1.234"},
      {-1234.5, "@E 9,999.99", "********"},
      {1234.5, "@E", "      1234,5"},
      {0, "@Z 999.99", "      "},
      {0.0, "@Z 9,999", "     "},
      {0, "@Z", "          "},
      {5, "@Z 999", "  5"},
      {42, "@B 99999", "42   "},
      {Val("-3.25"), "@B 9999.99", "-3.25  "},
      {-42, "@X 9999", "  42 DB"},
      {42, "@X 9999", "  42"},
      {-1234.5, "@X 9,999.99", "1,234.50 DB"},
      {-42, "@X", "        42 DB"},
      {42, "@C 9999", "  42 CR"},
      {-42, "@C 9999", " -42"},
      {0, "@C 999", "  0"},
      {-42, "@BX 9999", "42 DB  "},
      {-42, "@xb 9999", "42 DB  "},
      {1234.5, "@EZ 9,999.99", "1.234,50"},
      {-5, "@! 99", "-5"},
  });
}

TEST(Transform, TextTemplates) {
  // Without "@R" each template position stands on a text position, and a literal replaces the byte
  // under it: "(999) 999-9999" over "1234567890" drops 1, 5, 6 and 0, giving "(234) 789-" plus
  // four blanks. With "@R", literals are inserted between bytes instead. In "@R  99" the first
  // blank ends the functions and the second is a literal. Template positions count bytes.
  ExpectAll({
      {"1234567890", "@R (999) 999-9999", "(123) 456-7890"},
      {"1234567890", "(999) 999-9999", "(234) 789-    "},
      {"1234", "@R 99-99", "12-34"},
      {"1234", "99-99", "12-4 "},
      {"abcdef", "XX", "ab"},
      {"ab", "XXXX", "ab  "},
      {"ab", "ANX9#LY", "ab     "},
      {"john smith", "!XXXXXXXXX", "John smith"},
      {"john", "@! XX-XX", "JO-N "},
      {"john", "@R! XX-XX", "JO-HN"},
      {"12", "@R  99", " 12"},
      {"ABC", "aXX", "aBC"},
      {"a\0b"s, "XXX", "a\0b"s},
      {"\xc3\xa9t\xc3\xa9", "@! XXXXX", "\xc3\xa9T\xc3\xa9"},
  });
}

TEST(Transform, TextFunctionsWithoutTemplate) {
  // An empty picture returns the text unchanged, and "@!" leaves bytes above 0x7F as they are.
  ExpectAll({
      {"Abc xyz", "", "Abc xyz"},
      {"Abc xyz", "@!", "ABC XYZ"},
      {"abc", "@R", "abc"},
      {"  abc  ", "@B", "  abc  "},
      {"stra\xc3\x9f" "e", "@!", "STRA\xc3\x9f" "E"},
  });
}

// The date format is process-wide. SetDateFormat returns the format it replaces, which the member
// keeps and the destructor puts back.
class TransformDate : public ::testing::Test {
 protected:
  ~TransformDate() override { SetDateFormat(format_); }

 private:
  std::string format_ = SetDateFormat("mm/dd/yy");
};

TEST_F(TransformDate, DatesFollowTheFormatOrBritishOrder) {
  const Date d = Date::FromYmd(2024, 2, 5);
  // For dates, a digit template gives the same as no picture, and "@E" swaps day and month. The
  // empty date keeps its separators, with blanks for the digits.
  ExpectAll({
      {d, "", "02/05/24"},
      {d, "@E", "05/02/24"},
      {d, "99/99/9999", "02/05/24"},
      {Date(), "", "  /  /  "},
      {Date(), "@E", "  /  /  "},
  });
  // With the century on, the year widens to four digits.
  SetCentury(true);
  ExpectAll({
      {d, "", "02/05/2024"},
      {d, "@E", "05/02/2024"},
  });
}

TEST(Transform, Logicals) {
  // "Y" gives Y or N, and both no picture and "L" give T or F. "@!" changes nothing.
  ExpectAll({
      {true, "", "T"},
      {false, "", "F"},
      {true, "L", "T"},
      {false, "L", "F"},
      {true, "Y", "Y"},
      {false, "Y", "N"},
      {false, "@! L", "F"},
  });
}

TEST(Transform, DefaultTextsWithoutPicture) {
  // Without a picture an integer is 10 wide and 1.5 is 12 wide, while text read by Val keeps its
  // own form. Nil, arrays and hashes give the empty text whatever the picture.
  ExpectAll({
      {42, "", "        42"},
      {Val("12.50"), "", "12.50"},
      {1.5, "", "         1.5"},
      {Value(), "", ""},
      {Value(), "999", ""},
      {Array{1, 2}, "", ""},
      {Hash(), "@!", ""},
  });
}

}  // namespace
}  // namespace kestrel
