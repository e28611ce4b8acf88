/*
 * Checks CVALTOCHAR's text for each kind of value. The date format is shared state that CVALTOCHAR
 * reads, so each test sets the format it needs and then restores the one it replaced.
 */
#include "cvaltochar.hpp"

#include <gtest/gtest.h>

#include "kestrel/date_format.hpp"
#include "kestrel/number_text.hpp"

namespace kestrel::gui {
namespace {

struct Case {
  const char* name;
  Value value;
  const char* text;
};

TEST(CValToChar, GivesTheKitsTextOfEachKind) {
  // SetDateFormat returns the format it replaces, which the test puts back at its end.
  const std::string previousFormat = SetDateFormat("dd/mm/yy");
  // Under dd/mm/yy the date of 1732-02-22 drops its century and reads "22/02/32"; the empty date
  // keeps the slashes and blanks out the digits.
  const Case cases[] = {
      {"text as held, blanks kept", Value("  Washington  "), "  Washington  "},
      {"empty text", Value(""), ""},
      {"integer without the display width's blanks", Value(42), "42"},
      {"negative integer", Value(-7), "-7"},
      {"server text keeps its decimals", Value(Val("1234.50")), "1234.50"},
      {"double", Value(1.5), "1.5"},
      {"date in the date format", Value(Date::FromYmd(1732, 2, 22)), "22/02/32"},
      {"empty date", Value(Date()), "  /  /  "},
      {"true", Value(true), ".T."},
      {"false", Value(false), ".F."},
      {"nil", Value(), "NIL"},
  };
  for (const Case& c : cases) EXPECT_EQ(CVALTOCHAR(c.value), c.text) << c.name;
  // A failed EXPECT_EQ doesn't return, so this line runs and the format is restored even when a
  // case fails.
  SetDateFormat(previousFormat);
}

TEST(CValToChar, FollowsTheDateFormatInForce) {
  const std::string previousFormat = SetDateFormat("dd/mm/yyyy");
  EXPECT_EQ(CVALTOCHAR(Date::FromYmd(1809, 2, 12)), "12/02/1809");
  SetDateFormat(previousFormat);
}

}  // namespace
}  // namespace kestrel::gui
