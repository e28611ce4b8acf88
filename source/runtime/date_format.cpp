#include "kestrel/date_format.hpp"

#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

#include "kestrel/text.hpp"

namespace kestrel {

namespace {
bool IsFieldLetter(char c) {
  const char f = LowerChar(c);
  return f == 'd' || f == 'm' || f == 'y';
}

// The length of the field run that starts at `i` of `format`; 0 when a separator is there.
std::size_t RunLength(std::string_view format, std::size_t i) {
  if (!IsFieldLetter(format[i])) return 0;
  std::size_t end = i + 1;
  while (end < format.size() && LowerChar(format[end]) == LowerChar(format[i])) ++end;
  return end - i;
}

// The count of digits a field run shows.
int ShownDigits(char letter, std::size_t run) { return LowerChar(letter) == 'y' && run >= 4 ? 4 : 2; }

// Writes the last `count` digits of |value|, zero-padded, at `out`.
void WriteDigits(char* out, int value, int count) {
  auto magnitude = static_cast<unsigned>(std::abs(value));
  for (int i = count; i > 0; magnitude /= 10) out[--i] = static_cast<char>('0' + magnitude % 10);
}

// Appends the last `count` digits of |value|, zero-padded.
void AppendDigits(std::string& out, int value, int count) {
  const std::size_t at = out.size();
  out.append(static_cast<std::size_t>(count), '0');
  WriteDigits(out.data() + at, value, count);
}

// A date format read once, for writing many dates: the text of the empty date (each
// field run replaced by as many blanks as it shows digits) and where each field's digits
// go in it.
struct DateLayout {
  struct Field {
    std::size_t at;  // the first byte of the field's digits in `blank`
    char letter;     // 'd', 'm' or 'y'
    int digits;      // the count of digits it shows
  };
  std::string blank;
  std::vector<Field> fields;
  bool usesYear = false;  // some field shows the year
  bool usesMonthOrDay = false;
};

// The layout of `format`; with `fourDigitYears` every year run shows four digits.
DateLayout LayoutOf(std::string_view format, bool fourDigitYears = false) {
  DateLayout layout;
  for (std::size_t i = 0; i < format.size();) {
    const std::size_t run = RunLength(format, i);
    if (run == 0) {
      layout.blank += format[i++];
      continue;
    }
    const char letter = LowerChar(format[i]);
    const int digits = fourDigitYears && letter == 'y' ? 4 : ShownDigits(letter, run);
    layout.fields.push_back({layout.blank.size(), letter, digits});
    layout.blank.append(static_cast<std::size_t>(digits), ' ');
    (letter == 'y' ? layout.usesYear : layout.usesMonthOrDay) = true;
    i += run;
  }
  return layout;
}

// Appends `d` as text in the format that `layout` was read from.
void AppendRendered(std::string& out, Date d, const DateLayout& layout) {
  const std::size_t start = out.size();
  out.append(layout.blank);
  if (d.IsEmpty()) return;
  // Each part of the date is worked out from the day number at most once.
  const int year = layout.usesYear ? d.Year() : 0;
  const int month = layout.usesMonthOrDay ? d.Month() : 0;
  const int day = layout.usesMonthOrDay ? d.Day() : 0;
  char* const text = out.data() + start;
  for (const DateLayout::Field& field : layout.fields) {
    const int value = field.letter == 'd' ? day : field.letter == 'm' ? month : year;
    WriteDigits(text + field.at, value, field.digits);
  }
}

struct DateSettings {
  std::string format;
  DateLayout layout;      // of `format`
  DateLayout fileLayout;  // of `format` with four-digit years
  int epoch = 1900;

  DateSettings() { SetFormat("mm/dd/yy"); }
  void SetFormat(std::string text) {
    layout = LayoutOf(text);
    fileLayout = LayoutOf(text, true);
    format = std::move(text);
  }
};

DateSettings& Settings() {
  static DateSettings settings;
  return settings;
}

// Reads `count` digits at `at` of `text`; -1 when any of them is no digit.
int FixedDigits(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (!IsDigit(text[i])) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// The year of a two-digit year within the hundred years that start at the epoch.
int WindowYear(int twoDigitYear) {
  const int epoch = Settings().epoch;
  const int year = epoch - epoch % 100 + twoDigitYear;
  return year < epoch ? year + 100 : year;
}

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}
}  // namespace

std::string SetDateFormat(std::string_view format) {
  std::string previous = Settings().format;
  Settings().SetFormat(std::string(format));
  return previous;
}

const std::string& DateFormat() { return Settings().format; }

bool Century() {
  const std::string& format = Settings().format;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const std::size_t run = RunLength(format, i);
    if (run >= 4 && LowerChar(format[i]) == 'y') return true;
    if (run > 0) i += run - 1;
  }
  return false;
}

bool SetCentury(bool on) {
  const bool previous = Century();
  const std::string& format = Settings().format;
  std::string rewritten;
  for (std::size_t i = 0; i < format.size();) {
    const std::size_t run = RunLength(format, i);
    if (run > 0 && LowerChar(format[i]) == 'y') {
      rewritten.append(on ? 4 : 2, format[i]);
      i += run;
    } else {
      const std::size_t copied = run > 0 ? run : 1;
      rewritten.append(format, i, copied);
      i += copied;
    }
  }
  Settings().SetFormat(std::move(rewritten));
  return previous;
}

int SetEpoch(int year) {
  const int previous = Settings().epoch;
  Settings().epoch = year;
  return previous;
}

int Epoch() { return Settings().epoch; }

std::string DateToText(Date d) {
  std::string text;
  AppendDateText(text, d);
  return text;
}

std::string DateToText(Date d, std::string_view format) {
  std::string text;
  AppendRendered(text, d, LayoutOf(format));
  return text;
}

void AppendDateText(std::string& out, Date d) { AppendRendered(out, d, Settings().layout); }

void AppendFileDateText(std::string& out, Date d) { AppendRendered(out, d, Settings().fileLayout); }

Date TextToDate(std::string_view text) {
  const std::string& format = Settings().format;
  int parts[3] = {0, 0, 0};  // day, month, year
  bool shortYear = false;
  std::size_t at = 0;
  for (std::size_t i = 0; i < format.size();) {
    const std::size_t run = RunLength(format, i);
    if (run == 0) {
      ++i;
      continue;
    }
    const char letter = LowerChar(format[i]);
    const bool fieldFollows = i + run < format.size() && IsFieldLetter(format[i + run]);
    const std::size_t maxDigits = letter == 'y' && (run >= 4 || !fieldFollows) ? 4 : 2;
    while (at < text.size() && !IsDigit(text[at])) ++at;
    const std::size_t begin = at;
    while (at < text.size() && at - begin < maxDigits && IsDigit(text[at])) ++at;
    if (at == begin) return Date();
    const int value = FixedDigits(text, begin, at - begin);
    parts[letter == 'd' ? 0 : letter == 'm' ? 1 : 2] = value;
    if (letter == 'y') shortYear = at - begin <= 2;
    i += run;
  }
  const int year = shortYear ? WindowYear(parts[2]) : parts[2];
  return Date::FromYmd(year, parts[1], parts[0]);
}

std::string DateToIso(Date d) {
  if (d.IsEmpty()) return "";
  std::string text;
  text.reserve(10);
  AppendDigits(text, d.Year(), 4);
  text += '-';
  AppendDigits(text, d.Month(), 2);
  text += '-';
  AppendDigits(text, d.Day(), 2);
  return text;
}

Date IsoToDate(std::string_view text) {
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return Date();
  const int year = FixedDigits(text, 0, 4);
  const int month = FixedDigits(text, 5, 2);
  const int day = FixedDigits(text, 8, 2);
  if (year < 0 || month < 0 || day < 0) return Date();
  return Date::FromYmd(year, month, day);
}

std::string DToS(Date d) {
  if (d.IsEmpty()) return std::string(8, ' ');
  std::string text;
  text.reserve(8);
  AppendDigits(text, d.Year(), 4);
  AppendDigits(text, d.Month(), 2);
  AppendDigits(text, d.Day(), 2);
  return text;
}

Date SToD(std::string_view text) {
  if (text.size() < 8) return Date();
  const int year = FixedDigits(text, 0, 4);
  const int month = FixedDigits(text, 4, 2);
  const int day = FixedDigits(text, 6, 2);
  if (year < 0 || month < 0 || day < 0) return Date();
  return Date::FromYmd(year, month, day);
}

Date Today() {
  const std::tm local = LocalNow();
  return Date::FromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::string TimeText() {
  const std::tm local = LocalNow();
  std::string text;
  text.reserve(8);
  AppendDigits(text, local.tm_hour, 2);
  text += ':';
  AppendDigits(text, local.tm_min, 2);
  text += ':';
  AppendDigits(text, local.tm_sec, 2);
  return text;
}

}  // namespace kestrel
