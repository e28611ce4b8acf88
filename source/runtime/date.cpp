/*
 * Dates are held as Julian day numbers. These helpers convert between day numbers and year, month
 * and day in the proleptic Gregorian calendar, and each field accessor gives 0 for the empty date.
 */
#include "kestrel/date.hpp"

namespace kestrel {

namespace {
struct Ymd {
  int year, month, day;
};

// Julian day number <-> proleptic Gregorian calendar (Fliegel & Van Flandern).
std::int32_t ToDayNumber(int y, int m, int d) {
  // a is 1 for January and February and 0 otherwise, so the year is counted from March and the
  // leap day falls at its end. Example: 2000-01-01 gives a=1, yy=6799, mm=10, and the sum is
  // 2451545.
  const int a = (14 - m) / 12;
  const long yy = static_cast<long>(y) + 4800 - a;
  const int mm = m + 12 * a - 3;
  return static_cast<std::int32_t>(d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045);
}

Ymd YmdOf(std::int32_t jdn) {
  const long a = static_cast<long>(jdn) + 32044;
  const long b = (4 * a + 3) / 146097;
  const long c = a - 146097 * b / 4;
  const long d = (4 * c + 3) / 1461;
  const long e = c - 1461 * d / 4;
  const long m = (5 * e + 2) / 153;
  return {static_cast<int>(100 * b + d - 4800 + m / 10), static_cast<int>(m + 3 - 12 * (m / 10)),
          static_cast<int>(e - (153 * m + 2) / 5 + 1)};
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}
}  // namespace

Date Date::FromYmd(int year, int month, int day) {
  // Any field out of range, such as 31 April or 29 February of a non-leap year, gives the empty
  // date instead of rolling over into the next month.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
    return Date();
  }
  return FromDayNumber(ToDayNumber(year, month, day));
}

int Date::Year() const { return IsEmpty() ? 0 : YmdOf(day_).year; }
int Date::Month() const { return IsEmpty() ? 0 : YmdOf(day_).month; }
int Date::Day() const { return IsEmpty() ? 0 : YmdOf(day_).day; }

// Sunday is 1 and Saturday is 7. Example: day 2451545 (2000-01-01) gives 2451546 % 7 = 6, plus 1,
// so 7 (Saturday).
int Date::DayOfWeek() const { return IsEmpty() ? 0 : static_cast<int>((day_ + 1) % 7) + 1; }

// The empty date stays empty whatever the offset is.
Date Date::AddDays(std::int32_t days) const { return IsEmpty() ? Date() : FromDayNumber(day_ + days); }

}  // namespace kestrel
