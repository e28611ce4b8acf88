#include "kestrel/number_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "decimal_digits.hpp"
#include "kestrel/text.hpp"

namespace kestrel {

namespace {
std::size_t SkipDigits(std::string_view text, std::size_t i) {
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i;
}

// The end of an exponent ("e", optional sign, at least one digit) starting at `i`; `i`
// itself when none starts there.
std::size_t ExponentEnd(std::string_view text, std::size_t i) {
  if (i >= text.size() || (text[i] != 'e' && text[i] != 'E')) return i;
  std::size_t j = i + 1;
  if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
  const std::size_t end = SkipDigits(text, j);
  return end > j ? end : i;
}

// The magnitude of a number text: the power of ten of its first significant digit plus
// one (0.05 gives -1, 5 gives 1, 5e3 gives 4); the exponent saturates far beyond a double's
// range.
long Magnitude(std::string_view number) {
  constexpr long kFar = 100000;
  const std::size_t e = number.find_first_of("eE");
  std::string_view mantissa = number.substr(0, e);
  if (mantissa.front() == '-') mantissa.remove_prefix(1);
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::string_view integerPart = mantissa.substr(0, point);
  const std::size_t integerZeros = std::min(integerPart.find_first_not_of('0'), integerPart.size());
  long magnitude = static_cast<long>(integerPart.size() - integerZeros);
  if (magnitude == 0 && point < mantissa.size()) {
    const std::string_view fraction = mantissa.substr(point + 1);
    magnitude = -static_cast<long>(std::min(fraction.find_first_not_of('0'), fraction.size()));
  }
  if (e == std::string_view::npos) return magnitude;
  std::string_view exponentText = number.substr(e + 1);
  const bool negative = exponentText.front() == '-';
  if (exponentText.front() == '-' || exponentText.front() == '+') exponentText.remove_prefix(1);
  long exponent = 0;
  for (char c : exponentText) exponent = std::min(kFar, exponent * 10 + (c - '0'));
  return magnitude + (negative ? -exponent : exponent);
}

// The value of a number text that a double cannot hold: an infinity when it is too large,
// zero when it is too small.
double BeyondRange(std::string_view number) {
  const double magnitude = Magnitude(number) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return number.front() == '-' ? -magnitude : magnitude;
}

// A plain decimal text ("-1234.50") of at most 15 digits is read by one division: its
// digits and the power of ten are both exact doubles, so the quotient is the correctly
// rounded value, the one from_chars gives, at a fraction of the cost. Returns false for
// every other text.
bool ReadShortDecimal(std::string_view number, double& value) {
  constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const bool negative = !number.empty() && number.front() == '-';
  if (negative) number.remove_prefix(1);
  std::uint64_t digits = 0;
  int count = 0;
  int decimals = -1;
  for (char c : number) {
    if (c == '.') {
      decimals = 0;
      continue;
    }
    if (!IsDigit(c) || ++count > 15) return false;
    digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
    if (decimals >= 0) ++decimals;
  }
  value = static_cast<double>(digits) / kPowersOfTen[std::max(decimals, 0)];
  if (negative) value = -value;
  return true;
}

// Any number text, read by from_chars (a number beyond a double's range saturates).
double ReadAnyDouble(std::string_view number) {
  double value = 0.0;
  auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  return ec == std::errc::result_out_of_range ? BeyondRange(number) : value;
}

// The count of significant digits of a plain decimal text: from its first to its last
// digit that is not zero (0 for zero).
std::size_t SignificantDigits(std::string_view number) {
  const std::size_t first = number.find_first_of("123456789");
  if (first == std::string_view::npos) return 0;
  const std::size_t last = number.find_last_of("123456789");
  const std::size_t point = number.find('.');
  return last - first + 1 - (point > first && point < last ? 1 : 0);
}

// True when `value`, read from the plain decimal text `number` with `decimals` decimals,
// gives back the text's value digit for digit and carries all its decimals: then the text
// need not be kept beside it. Every text of up to 15 significant digits does (a double
// tells all of them apart), none of more than 17 (no double's shortest digits are more).
bool DoubleHoldsText(double value, std::string_view number, std::size_t decimals) {
  constexpr std::size_t kAlwaysHeld = 15;
  constexpr std::size_t kMostShortest = 17;
  if (decimals > static_cast<std::size_t>(Number::kMaxDecimals) || !std::isfinite(value)) return false;
  const std::size_t significant = SignificantDigits(number);
  if (significant <= kAlwaysHeld) return true;
  if (significant > kMostShortest) return false;
  detail::DigitsBuffer buffer;
  return detail::TextHasDigits(number, detail::ShortestDigits(value, buffer));
}

// The width of the plain text of a double with `decimals` decimals.
int PlainWidth(const detail::DecimalDigits& d, int decimals) {
  return (d.negative ? 1 : 0) + static_cast<int>(std::max(d.pointPos, 1L)) + (decimals > 0 ? 1 + decimals : 0);
}

// MariaDB caps a plain numeric literal at 65 digits; 30 decimals is the largest DECIMAL
// scale that every MySQL and MariaDB server reads exactly.
constexpr long kMaxPlainDigits = 65;
constexpr long kMaxPlainDecimals = 30;

// True when `n`, shown with `decimals` decimals, is a double (no exact text) that is shown
// in its shortest round-trip form: its digits reach beyond the 31 decimals asked (a FLOAT
// or DOUBLE value such as 2.2250738585072014e-308, whose 31 decimals mean "as many as it
// needs": fixed, it would show as zeros), or, shown with its own decimals
// (`ownDecimals`), its whole part passes 65 digits (1e300).
bool ShowsShortestForm(const Number& n, const detail::DecimalDigits& d, int decimals, bool ownDecimals) {
  if (n.IsInteger() || !n.ExactText().empty()) return false;
  const long decimalsNeeded = static_cast<long>(d.digits.size()) - d.pointPos;
  return (decimals >= Number::kMaxDecimals && decimalsNeeded > decimals) || (ownDecimals && d.pointPos > kMaxPlainDigits);
}

Number ReadExponentForm(std::string_view number) {
  const double value = ReadAnyDouble(number);
  if (!std::isfinite(value)) return Number::Real(value, 0);
  const Number n = Number::FromDouble(value);
  detail::DigitsBuffer buffer;
  const detail::DecimalDigits d = detail::ShortestDigits(value, buffer);
  if (ShowsShortestForm(n, d, n.Decimals(), true)) {
    return n.WithFormat(n.Decimals(), static_cast<int>(RoundTripText(n).size()));
  }
  return n.WithFormat(n.Decimals(), PlainWidth(d, n.Decimals()));
}

// round(|x| x 10^decimals) as decimal digits, where |x| = 0.digits x 10^pointPos; half away
// from zero. May carry leading zeros.
std::string RoundedDigits(std::string_view digits, long pointPos, int decimals) {
  const long keep = pointPos + decimals;
  if (keep < 0) return "0";
  if (keep == 0) return !digits.empty() && digits.front() >= '5' ? "1" : "0";
  if (static_cast<std::size_t>(keep) >= digits.size()) {
    std::string all(digits);
    all.append(static_cast<std::size_t>(keep) - digits.size(), '0');
    return all;
  }
  std::string kept(digits.substr(0, static_cast<std::size_t>(keep)));
  if (digits[static_cast<std::size_t>(keep)] >= '5') {
    std::size_t i = kept.size();
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    if (i == 0) {
      kept.insert(kept.begin(), '1');
    } else {
      ++kept[i - 1];
    }
  }
  return kept;
}

// The plain text of a number whose digits all lie within `decimals` decimals, so that
// nothing is rounded: sign, integer part, point and `decimals` digits.
std::string UnroundedPlainText(const detail::DecimalDigits& d, int decimals) {
  const long size = static_cast<long>(d.digits.size());
  const auto digitAt = [&](long index) { return index >= 0 && index < size ? d.digits[static_cast<std::size_t>(index)] : '0'; };
  std::string text;
  text.reserve(static_cast<std::size_t>(std::max(d.pointPos, 1L) + decimals + 2));
  if (d.negative && size > 0) text += '-';
  if (d.pointPos <= 0) text += '0';
  for (long i = 0; i < d.pointPos; ++i) text += digitAt(i);
  if (decimals > 0) {
    text += '.';
    for (long i = d.pointPos; i < d.pointPos + decimals; ++i) text += digitAt(i);
  }
  return text;
}

// The plain text of a number given by its digits: sign, integer part, point and
// `decimals` digits, rounded half away from zero; no sign when it rounds to zero.
std::string PlainText(const detail::DecimalDigits& d, int decimals) {
  if (d.pointPos + decimals >= static_cast<long>(d.digits.size())) return UnroundedPlainText(d, decimals);
  const bool negative = d.negative;
  std::string rounded = RoundedDigits(d.digits, d.pointPos, decimals);
  const std::size_t firstNonZero = rounded.find_first_not_of('0');
  const bool zero = firstNonZero == std::string::npos;
  rounded.erase(0, zero ? rounded.size() : firstNonZero);
  const std::size_t needed = static_cast<std::size_t>(decimals) + 1;
  if (rounded.size() < needed) rounded.insert(0, needed - rounded.size(), '0');
  if (decimals > 0) rounded.insert(rounded.size() - static_cast<std::size_t>(decimals), 1, '.');
  if (negative && !zero) rounded.insert(rounded.begin(), '-');
  return rounded;
}

// Appends `text` right-aligned in `width` bytes; `width` asterisks when it does not fit.
void AppendRightAligned(std::string& out, std::string_view text, std::size_t width) {
  const bool fits = text.size() <= width;
  out.append(width, fits ? ' ' : '*');
  if (fits) text.copy(out.data() + out.size() - text.size(), text.size());
}

// Writes the plain text of `value` with `decimals` decimals into `text` when that needs no
// rounding: when a whole number k with |k| below 2^50 gives `value` back as k / 10^decimals.
// Then no other multiple of 10^-decimals reads back as `value` (a double of that size is
// far closer than 10^-decimals to its neighbours), and the shortest round-trip digits,
// which never need more decimals than k (they are no longer), are k's digits: the text is
// the one PlainText writes from them. Returns the text's length, or 0 when it needs
// rounding or `decimals` is beyond 15 (the caller then writes it from the digits).
std::size_t WriteUnroundedDouble(double value, int decimals, char (&text)[24]) {
  constexpr int kMostDecimals = 15;
  constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  constexpr double kLimit = 1125899906842624.0;  // 2^50
  if (decimals < 0 || decimals > kMostDecimals) return 0;
  const double scale = kPowersOfTen[decimals];
  const double scaled = value * scale;
  if (!(scaled > -kLimit && scaled < kLimit)) return 0;
  // A candidate for k; the test below rejects a wrong one.
  const auto whole = static_cast<std::int64_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
  if (static_cast<double>(whole) / scale != value) return 0;
  char digits[20];
  const auto magnitude = static_cast<std::uint64_t>(whole < 0 ? -whole : whole);
  const auto length = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
  const auto places = static_cast<std::size_t>(decimals);
  const std::size_t integerDigits = length > places ? length - places : 0;
  std::size_t at = 0;
  if (whole < 0) text[at++] = '-';
  if (integerDigits == 0) text[at++] = '0';
  for (std::size_t i = 0; i < integerDigits; ++i) text[at++] = digits[i];
  if (places == 0) return at;
  text[at++] = '.';
  for (std::size_t zeros = places - (length - integerDigits); zeros > 0; --zeros) text[at++] = '0';
  for (std::size_t i = integerDigits; i < length; ++i) text[at++] = digits[i];
  return at;
}

}  // namespace

Number Val(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && IsBlankChar(text[start])) ++start;
  std::size_t i = start;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t digitsStart = i;
  i = SkipDigits(text, i);
  const std::size_t integerEnd = i;
  const bool point = i < text.size() && text[i] == '.';
  if (point) i = SkipDigits(text, i + 1);
  const std::size_t digitCount = (i - digitsStart) - (point ? 1 : 0);
  if (digitCount == 0) return Number();

  // from_chars takes a minus sign but no plus sign.
  const std::size_t numberStart = text[start] == '+' ? start + 1 : start;
  const std::size_t exponentEnd = ExponentEnd(text, i);
  if (exponentEnd > i) return ReadExponentForm(text.substr(numberStart, exponentEnd - numberStart));

  const std::string_view number = text.substr(numberStart, i - numberStart);
  const std::size_t decimals = point ? i - integerEnd - 1 : 0;
  const std::size_t width = (text[start] == '-' ? 1 : 0) + std::max<std::size_t>(integerEnd - digitsStart, 1) +
                            (decimals > 0 ? 1 + decimals : 0);
  const int carriedWidth = static_cast<int>(std::min<std::size_t>(width, std::numeric_limits<std::int16_t>::max()));
  if (!point) {
    std::int64_t integer = 0;
    auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), integer);
    if (ec == std::errc()) return Number::Integer(integer, carriedWidth);
  }
  double value = 0.0;
  if (ReadShortDecimal(number, value)) return Number::Real(value, static_cast<int>(decimals), carriedWidth);
  value = ReadAnyDouble(number);
  if (DoubleHoldsText(value, number, decimals)) return Number::Real(value, static_cast<int>(decimals), carriedWidth);
  return Number::WithExactText(value, number, decimals, width);
}

Number ServerNumber(std::string_view text) {
  // Digits an int64 always holds; digits a double tells apart, so a division by an exact
  // power of ten gives the correctly rounded value.
  constexpr std::size_t kIntegerDigits = 18;
  constexpr std::size_t kDecimalDigits = 15;
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  // The digits are gathered as they come; past 19 of them the sum wraps, but such a text
  // goes to Val.
  std::uint64_t digits = 0;
  const char* const integerStart = p;
  for (; p != end && IsDigit(*p); ++p) digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
  const auto integerDigits = static_cast<std::size_t>(p - integerStart);
  if (p == end) {
    if (integerDigits == 0 || integerDigits > kIntegerDigits) return Val(text);
    const auto value = static_cast<std::int64_t>(digits);
    return Number::Integer(negative ? -value : value, static_cast<int>(integerDigits) + (negative ? 1 : 0));
  }
  if (*p != '.') return Val(text);
  const char* const fractionStart = ++p;
  for (; p != end && IsDigit(*p); ++p) digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
  const auto decimals = static_cast<std::size_t>(p - fractionStart);
  const std::size_t count = integerDigits + decimals;
  if (p != end || count == 0 || count > kDecimalDigits) return Val(text);
  const int width = (negative ? 1 : 0) + static_cast<int>(std::max<std::size_t>(integerDigits, 1)) +
                    (decimals > 0 ? 1 + static_cast<int>(decimals) : 0);
  const double value = static_cast<double>(digits) / kPowersOfTen[decimals];
  return Number::Real(negative ? -value : value, static_cast<int>(decimals), width);
}

void AppendStr(std::string& out, const Number& n, int width, int decimals) {
  if (width < 0) width = n.DisplayWidth();
  const bool ownDecimals = decimals < 0;
  if (ownDecimals) decimals = n.Decimals();
  const std::size_t size = static_cast<std::size_t>(width);
  if (n.IsInteger() && decimals == 0) {
    // The digits as they are, without the rounding that decimals need.
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n.AsInt());
    AppendRightAligned(out, std::string_view(digits, static_cast<std::size_t>(end - digits)), size);
    return;
  }
  if (!n.IsInteger() && n.ExactText().empty()) {
    // Most doubles read from a server's DECIMAL text are shown with the decimals they came
    // with: nothing to round, no digits to look for.
    char plain[24];
    if (const std::size_t length = WriteUnroundedDouble(n.AsDouble(), decimals, plain)) {
      AppendRightAligned(out, std::string_view(plain, length), size);
      return;
    }
  }
  if (!detail::HasDigits(n)) {
    out.append(size, '*');
    return;
  }
  detail::DigitsBuffer buffer;
  const detail::DecimalDigits d = detail::DigitsOf(n, buffer);
  const std::string text = ShowsShortestForm(n, d, decimals, ownDecimals) ? RoundTripText(n) : PlainText(d, decimals);
  AppendRightAligned(out, text, size);
}

std::string Str(const Number& n, int width, int decimals) {
  std::string text;
  AppendStr(text, n, width, decimals);
  return text;
}

std::string RoundTripText(const Number& n) {
  if (!detail::HasDigits(n)) return std::string();
  detail::DigitsBuffer buffer;
  const detail::DecimalDigits d = detail::DigitsOf(n, buffer);
  if (n.IsInteger() || !n.ExactText().empty()) return PlainText(d, n.Decimals());
  const long needed = std::max(0L, static_cast<long>(d.digits.size()) - d.pointPos);
  const long decimals = std::max<long>(needed, n.Decimals());
  if (std::max(d.pointPos, 1L) + decimals <= kMaxPlainDigits && decimals <= kMaxPlainDecimals) {
    return PlainText(d, static_cast<int>(decimals));
  }
  char text[40];
  auto [end, ec] = std::to_chars(text, text + sizeof text, n.AsDouble(), std::chars_format::scientific);
  return std::string(text, end);
}

std::string NumberText(const Number& n) { return Str(n); }

}  // namespace kestrel
