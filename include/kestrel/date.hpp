// Date: the date kind of a dynamic value.
//
// A date is a day number (the Julian day number of the proleptic Gregorian calendar) or
// the empty date, which is no day at all and orders before every other date. Dates are
// plain values. The process-wide date format, century and epoch settings that text
// conversion follows live in date_format.hpp.
#pragma once

#include <compare>
#include <cstdint>

namespace kestrel {

class Date {
 public:
  // The empty date.
  constexpr Date() = default;

  // The date of year/month/day; the empty date when that day does not exist
  // (month 13, February 30, year 0 or below).
  static Date FromYmd(int year, int month, int day);

  // The date of a Julian day number; the empty date for day numbers below 1.
  static constexpr Date FromDayNumber(std::int32_t dayNumber) {
    Date d;
    d.day_ = dayNumber > 0 ? dayNumber : 0;
    return d;
  }

  constexpr bool IsEmpty() const { return day_ == 0; }

  // The Julian day number, 0 for the empty date.
  constexpr std::int32_t DayNumber() const { return day_; }

  // Calendar parts; all 0 for the empty date.
  int Year() const;
  int Month() const;
  int Day() const;

  // Day of the week, 1 for Sunday to 7 for Saturday; 0 for the empty date.
  int DayOfWeek() const;

  // The date `days` later (earlier when negative); the empty date stays empty.
  Date AddDays(std::int32_t days) const;

  friend constexpr auto operator<=>(const Date&, const Date&) = default;

 private:
  std::int32_t day_ = 0;
};

}  // namespace kestrel
