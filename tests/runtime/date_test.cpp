// The calendar of Date: day numbers, leap years, days of the week and the empty date.
#include "kestrel/date.hpp"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Each case names a date and whether it exists. Years 1 and 9999 are accepted, while 0, negative
// years and 10000 are not. Months 0 and 13 and days 0 and 32 test the edges of the month and day
// ranges.
TEST(Date, KnowsWhichDaysExist) {
  struct Case {
    int y, m, d;
    bool exists;
  };
  const Case cases[] = {
      {2024, 2, 29, true},  {2023, 2, 29, false}, {2000, 2, 29, true},  {1900, 2, 29, false},
      {2100, 2, 29, false}, {2400, 2, 29, true},  {2024, 4, 30, true},  {2024, 4, 31, false},
      {2024, 12, 31, true}, {2024, 13, 1, false}, {2024, 0, 1, false},  {2024, 1, 0, false},
      {2024, 1, 32, false}, {1, 1, 1, true},      {0, 12, 31, false},   {-5, 1, 1, false},
      {9999, 12, 31, true}, {10000, 1, 1, false},
  };
  for (const Case& c : cases) {
    const Date d = Date::FromYmd(c.y, c.m, c.d);
    // A date that does not exist comes back as the empty date, so IsEmpty() serves as the
    // existence check. The streamed y-m-d names the failing case in the test output.
    EXPECT_EQ(!d.IsEmpty(), c.exists) << c.y << '-' << c.m << '-' << c.d;
    if (c.exists) {
      EXPECT_EQ(d.Year(), c.y);
      EXPECT_EQ(d.Month(), c.m);
      EXPECT_EQ(d.Day(), c.d);
    }
  }
}

TEST(Date, UsesJulianDayNumbers) {
  // The two day numbers differ by 2451545 - 2440588 = 10957 days, which is the span from
  // 1970-01-01 to 2000-01-01.
  EXPECT_EQ(Date::FromYmd(2000, 1, 1).DayNumber(), 2451545);
  EXPECT_EQ(Date::FromYmd(1970, 1, 1).DayNumber(), 2440588);
  EXPECT_EQ(Date::FromDayNumber(2451545), Date::FromYmd(2000, 1, 1));
}

TEST(Date, YearsHaveTheirLeapDays) {
  // The range 1599..2401 covers the ordinary century years 1700, 1800, 1900, 2100, 2200 and 2300
  // as well as 1600, 2000 and 2400. Every branch of IsLeapYear is therefore checked against the
  // year length that Date's day numbers give.
  for (int y = 1599; y <= 2401; ++y) {
    const int length = Date::FromYmd(y + 1, 1, 1).DayNumber() - Date::FromYmd(y, 1, 1).DayNumber();
    ASSERT_EQ(length, IsLeapYear(y) ? 366 : 365) << y;
  }
}

TEST(Date, EveryDayFollowsTheCalendar) {
  // Day by day from 1899-12-01 to 2101-01-31: each next day is the next day of the month,
  // or the first of the next month after the month's last day.
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  Date d = Date::FromYmd(1899, 12, 1);
  const Date last = Date::FromYmd(2101, 1, 31);
  // The loop stops at the day before `last`, so `next` never goes past 2101-01-31.
  while (d < last) {
    const int y = d.Year(), m = d.Month(), day = d.Day();
    // kDays is indexed from zero, hence m - 1. February is the only month whose length depends on
    // the year.
    const int monthLength = m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
    const Date next = d.AddDays(1);
    if (day < monthLength) {
      ASSERT_EQ(next, Date::FromYmd(y, m, day + 1));
    } else {
      ASSERT_EQ(next, m == 12 ? Date::FromYmd(y + 1, 1, 1) : Date::FromYmd(y, m + 1, 1));
    }
    // Stepping back one day must undo the step forward, so AddDays(-1) is checked as the inverse
    // of AddDays(1).
    ASSERT_EQ(next.AddDays(-1), d);
    // Weekdays run 1..7, so % 7 + 1 wraps 7 to 1. Saturday (7) is followed by Sunday (1), as the
    // named days in the next test show.
    ASSERT_EQ(next.DayOfWeek(), d.DayOfWeek() % 7 + 1);
    d = next;
  }
}

TEST(Date, NamesTheDayOfTheWeek) {
  EXPECT_EQ(Date::FromYmd(2000, 1, 1).DayOfWeek(), 7);   // Saturday
  EXPECT_EQ(Date::FromYmd(1970, 1, 1).DayOfWeek(), 5);   // Thursday
  EXPECT_EQ(Date::FromYmd(2024, 2, 29).DayOfWeek(), 5);  // Thursday
  EXPECT_EQ(Date::FromYmd(2023, 1, 1).DayOfWeek(), 1);   // Sunday
}

TEST(Date, AddsDaysAcrossLeapDays) {
  EXPECT_EQ(Date::FromYmd(2024, 2, 28).AddDays(1), Date::FromYmd(2024, 2, 29));
  EXPECT_EQ(Date::FromYmd(2024, 2, 28).AddDays(2), Date::FromYmd(2024, 3, 1));
  EXPECT_EQ(Date::FromYmd(2023, 2, 28).AddDays(1), Date::FromYmd(2023, 3, 1));
  EXPECT_EQ(Date::FromYmd(2024, 3, 1).AddDays(-1), Date::FromYmd(2024, 2, 29));
  EXPECT_EQ(Date::FromYmd(2000, 12, 31).AddDays(1), Date::FromYmd(2001, 1, 1));
  EXPECT_EQ(Date::FromYmd(2024, 1, 1).AddDays(366), Date::FromYmd(2025, 1, 1));
}

TEST(Date, EmptyDateIsNoDay) {
  const Date empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.DayNumber(), 0);
  EXPECT_EQ(empty.Year(), 0);
  EXPECT_EQ(empty.Month(), 0);
  EXPECT_EQ(empty.Day(), 0);
  EXPECT_EQ(empty.DayOfWeek(), 0);
  // The empty date stays empty under arithmetic and sorts before the first real day. Day numbers
  // of 0 or below, and impossible dates, also give the empty date.
  EXPECT_TRUE(empty.AddDays(10).IsEmpty());
  EXPECT_TRUE(empty < Date::FromYmd(1, 1, 1));
  EXPECT_EQ(Date::FromDayNumber(0), empty);
  EXPECT_EQ(Date::FromDayNumber(-5), empty);
  EXPECT_EQ(Date::FromYmd(2023, 2, 29), empty);
}

}  // namespace
}  // namespace kestrel
