/*
 * Turns tab-separated text into typed cells of a sheet. PasteText walks the fields twice: first to
 * check every cell against the sheet's bounds and the text limit, then, only if all passed, to
 * place each field through Paster. Place decides the kind in this order: empty, number, yyyy-mm-dd
 * date, the language's true or false word, then text. DateSerialOf gives the spreadsheet's serial
 * day number and is also used when a date value is assigned to a cell. DoubleKeepsDigits accepts a
 * number only when the double prints back to the same digits.
 */
#include "excel_paste.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <system_error>

#include "kestrel/number.hpp"
#include "kestrel/number_text.hpp"
#include "kestrel/text.hpp"

namespace kestrel::automation::excel {

namespace {

// Rows split only at "\r\n"; a lone "\n" stays inside a field.
constexpr std::string_view kRowEnd = "\r\n";
constexpr std::string_view kDateFormat = "yyyy-mm-dd";

// True for a plain decimal number text, whether or not a double holds it: an optional
// "-", a digit first and no leading zero but the one before a point, an optional point
// and fraction, an optional exponent.
bool IsPlainNumber(std::string_view text) {
  // "0.5" and "-1e5" pass; "05", "+1", ".5" and "1e" fail.
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  if (i >= text.size() || !IsDigit(text[i])) return false;
  if (text[i] == '0' && i + 1 < text.size() && IsDigit(text[i + 1])) return false;
  bool point = false;
  for (; i < text.size(); ++i) {
    // A second point ends the scan, so "1.2.3" stops at index 3 and fails the final end check.
    if (text[i] == '.' && !point) {
      point = true;
    } else if (!IsDigit(text[i])) {
      break;
    }
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t digits = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i == digits) return false;
  }
  return i == text.size();
}

bool ReadNumber(std::string_view text, double& value) {
  if (text.empty() || !(IsDigit(text[0]) || text[0] == '-')) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be read, and the double must keep its digits; a number whose digits do not
  // survive falls through to the later kinds.
  return error == std::errc() && end == text.data() + text.size() && DoubleKeepsDigits(text, value);
}

// A number text without the trailing zeros of its fraction, and without its point when
// no fraction is left ("12.50" is "12.5", "3.00e+20" "3e+20").
std::string WithoutFractionZeros(std::string_view text) {
  // The mantissa is trimmed only when it has a point, and trimming stops at the point at the
  // latest, so it never empties; "1." becomes "1".
  const std::size_t exponent = std::min(text.find_first_of("eE"), text.size());
  std::string_view mantissa = text.substr(0, exponent);
  if (mantissa.find('.') != std::string_view::npos) {
    while (mantissa.back() == '0') mantissa.remove_suffix(1);
    if (mantissa.back() == '.') mantissa.remove_suffix(1);
  }
  return std::string(mantissa).append(text.substr(exponent));
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool TwoDigits(std::string_view text, std::size_t at, int& value) {
  // The caller must make sure `at + 1` is inside the text; DateSerialOf checks the length of 10
  // first.
  if (!IsDigit(text[at]) || !IsDigit(text[at + 1])) return false;
  value = (text[at] - '0') * 10 + (text[at + 1] - '0');
  return true;
}

}  // namespace

bool DateSerialOf(std::string_view text, double& serial) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int century, yearInCentury, month, day;
  if (!TwoDigits(text, 0, century) || !TwoDigits(text, 2, yearInCentury) || !TwoDigits(text, 5, month) ||
      !TwoDigits(text, 8, day)) {
    return false;
  }
  const int year = century * 100 + yearInCentury;
  static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 1900 is not a leap year here, so "1900-02-29" is rejected even though the serial count below
  // makes room for it.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (year < 1900 || month < 1 || month > 12 || day < 1) return false;
  if (day > kMonthDays[month - 1] + (month == 2 && leap ? 1 : 0)) return false;
  // Days from civil (proleptic Gregorian), relative to 1899-12-31.
  const int y = month <= 2 ? year - 1 : year;
  const int era = y / 400;
  const int yearOfEra = y - era * 400;
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  const long days = static_cast<long>(era) * 146097 + dayOfEra - 719468;  // from 1970-01-01
  constexpr long kDays1899_12_31 = -25568;
  // 1900-01-01 is -25567 days from 1970-01-01, so its serial is 1; 1970-01-01 gives 25568 before
  // the step below.
  long result = days - kDays1899_12_31;
  // From 1900-03-01 on, one is added for the format's 1900-02-29: 1900-02-28 stays 59, 1900-03-01
  // becomes 61 and 1970-01-01 becomes 25569. Serial 60 is never produced.
  if (result >= 60) ++result;  // after the format's 1900-02-29
  serial = static_cast<double>(result);
  return true;
}

namespace {

std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  // Counts UTF-8 code points by skipping continuation bytes, those of the form 10xxxxxx.
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

class Paster {
 public:
  Paster(Sheet& sheet, const LanguageWords& words) : sheet_(sheet), words_(words) {}

  void Place(std::int64_t row, std::int64_t column, std::string_view field) {
    Cell& cell = sheet_.CellAt(row, column);
    const std::string_view trimmed = TrimBlanks(field);
    double value = 0;
    cell.text.clear();
    // Emptiness is tested on the untrimmed field, while the kind is chosen from the trimmed one.
    if (field.empty()) {
      cell.kind = CellKind::Empty;
    } else if (ReadNumber(trimmed, value)) {
      cell.kind = CellKind::Number;
      // Turns -0 into +0, so "-0" reads as 0.
      cell.number = value == 0 ? 0.0 : value;
    } else if (DateSerialOf(trimmed, value)) {
      cell.kind = CellKind::Date;
      cell.number = value;
      // The date format is added only when neither the column nor the cell already has a number
      // format, so an existing format wins.
      if (!sheet_.FormatAt(sheet_.ColumnFormat(column)).numberFormat && !sheet_.FormatAt(cell.format).numberFormat) {
        cell.format = DateFormatOver(cell.format);
      }
    } else if (EqualsNoCase(trimmed, words_.trueWord) || EqualsNoCase(trimmed, words_.falseWord)) {
      cell.kind = CellKind::Logical;
      cell.logical = EqualsNoCase(trimmed, words_.trueWord);
    } else {
      cell.kind = CellKind::Text;
      // Number-like text that failed ReadNumber is stored trimmed; any other text keeps its
      // blanks.
      cell.text.assign(IsPlainNumber(trimmed) ? trimmed : field);
    }
  }

 private:
  // Copies the cell's format and changes only its number format, so the other attributes are kept,
  // then returns the index Intern gives for it.
  std::uint32_t DateFormatOver(std::uint32_t index) {
    Format format = sheet_.FormatAt(index);
    format.numberFormat = std::string(kDateFormat);
    return sheet_.Intern(format);
  }

  Sheet& sheet_;
  const LanguageWords& words_;
};

// Calls `each(rowOffset, columnOffset, field)` for every cell of `text`.
template <class Each>
void ForEachField(std::string_view text, Each&& each) {
  // "a\t\tb\r\nc" gives (0,0,"a"), (0,1,""), (0,2,"b") and (1,0,"c"). A trailing tab or a trailing
  // "\r\n" adds no field, and an empty line adds no field but still moves to the next row.
  std::int64_t rowOffset = 0;
  while (!text.empty()) {
    const std::size_t end = text.find(kRowEnd);
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + kRowEnd.size());
    std::int64_t columnOffset = 0;
    while (!line.empty()) {
      const std::size_t tab = line.find('\t');
      each(rowOffset, columnOffset++, line.substr(0, tab));
      line = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
    }
    ++rowOffset;
  }
}

}  // namespace

bool DoubleKeepsDigits(std::string_view text, double value) {
  if (!IsPlainNumber(text)) return false;
  return WithoutFractionZeros(text) == WithoutFractionZeros(RoundTripText(Number::Real(value, 0)));
}

std::string PasteText(Sheet& sheet, std::int64_t row, std::int64_t column, std::string_view text,
                      const LanguageWords& words) {
  std::string failure;
  ForEachField(text, [&](std::int64_t r, std::int64_t c, std::string_view field) {
    if (!failure.empty()) return;
    if (row + r > kMaxRows || column + c > kMaxColumns) {
      failure = "the pasted cells pass the sheet's last row or column";
    } else if (field.size() > kMaxCellCharacters && CharacterCount(field) > kMaxCellCharacters) {
      failure = "a cell's text is longer than 32767 characters";
    }
  });
  if (!failure.empty()) return failure;
  Paster paster(sheet, words);
  // Runs only after the first pass found no failure, so a failed paste leaves the sheet unchanged.
  ForEachField(text, [&](std::int64_t r, std::int64_t c, std::string_view field) { paster.Place(row + r, column + c, field); });
  return std::string();
}

}  // namespace kestrel::automation::excel
