/*
 * Turns a Number into a DecimalDigits: a sign, the significant digits with no leading or trailing
 * zero, and pointPos, so that the value is 0.digits × 10^pointPos. Exact text, integers and
 * doubles each have their own reader. Each reader writes into the caller's DigitsBuffer, which the
 * resulting string_view points into, so the buffer must outlive the result. CompareDigits orders
 * two such values, and TextHasDigits checks a text against one without building a second.
 */
#include "decimal_digits.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "kestrel/text.hpp"

namespace kestrel::detail {

namespace {

// `d` with the leading and trailing zeros of its digits taken off.
DecimalDigits Trimmed(DecimalDigits d) {
  const std::size_t first = d.digits.find_first_not_of('0');
  // All zeros, or no digits at all, give zero as empty digits with pointPos 0; the sign is kept.
  if (first == std::string_view::npos) return DecimalDigits{d.negative, {}, 0};
  d.digits.remove_prefix(first);
  // Each dropped leading zero moves the point one place left of the remaining digits: "0012" with
  // pointPos 4 becomes "12" with pointPos 2.
  d.pointPos -= static_cast<long>(first);
  d.digits = d.digits.substr(0, d.digits.find_last_not_of('0') + 1);
  return d;
}

}  // namespace

DecimalDigits ShortestDigits(double value, DigitsBuffer& buffer) {
  char text[40];
  // With no precision given, the scientific format holds the shortest digits that read back to the
  // same double, written as d.ddde±x; the loop copies the digits and skips the point.
  auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
  DecimalDigits d;
  const char* p = text;
  if (*p == '-') {
    d.negative = true;
    ++p;
  }
  std::size_t count = 0;
  for (; p < end && *p != 'e'; ++p) {
    if (IsDigit(*p)) buffer.bytes[count++] = *p;
  }
  // Zero returns only after the digit copy, so the sign of -0.0 is kept and its single "0" digit
  // is discarded.
  if (value == 0) return DecimalDigits{d.negative, {}, 0};
  int exponent = 0;
  // Skips the 'e' and an optional '+'; from_chars reads a leading '-' itself. Example: 1.25e+02
  // gives digits "125" and pointPos 3.
  std::from_chars(p + 1 + (p[1] == '+'), end, exponent);
  // The shortest digits have neither a leading nor a trailing zero.
  d.digits = std::string_view(buffer.bytes, count);
  d.pointPos = exponent + 1;
  return d;
}

DecimalDigits IntegerDigits(std::int64_t value, DigitsBuffer& buffer) {
  const bool negative = value < 0;
  // The magnitude is negated in unsigned arithmetic, so INT64_MIN still converts even though its
  // negation overflows int64.
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  auto [end, ec] = std::to_chars(buffer.bytes, buffer.bytes + sizeof buffer.bytes, magnitude);
  const std::string_view digits(buffer.bytes, static_cast<std::size_t>(end - buffer.bytes));
  // Trimmed drops the trailing zeros of a value such as 1200, while pointPos stays at the full
  // digit count of 4.
  return Trimmed(DecimalDigits{negative, digits, static_cast<long>(digits.size())});
}

DecimalDigits PlainTextDigits(std::string_view text, DigitsBuffer& buffer) {
  DecimalDigits d;
  if (!text.empty() && text.front() == '-') {
    d.negative = true;
    text.remove_prefix(1);
  }
  // With no '.', the point is at the text's length and the fraction is empty.
  const std::size_t point = std::min(text.find('.'), text.size());
  const std::string_view integerPart = text.substr(0, point);
  const std::string_view fraction = point < text.size() ? text.substr(point + 1) : std::string_view();
  char* digits = buffer.bytes;
  // Digits that do not fit the fixed bytes go into the buffer's growable large part instead.
  if (integerPart.size() + fraction.size() > sizeof buffer.bytes) {
    buffer.large.resize(integerPart.size() + fraction.size());
    digits = buffer.large.data();
  }
  integerPart.copy(digits, integerPart.size());
  fraction.copy(digits + integerPart.size(), fraction.size());
  d.digits = std::string_view(digits, integerPart.size() + fraction.size());
  // Example: "-012.50" gives digits "01250" with pointPos 3, which Trimmed turns into "125" with
  // pointPos 2, i.e. 12.5.
  d.pointPos = static_cast<long>(point);
  return Trimmed(d);
}

// Walks the text once, skipping the point and leading zeros. At the first significant digit it
// checks the sign and the point position; every later digit must match d's digits in order or,
// once those run out, be '0'.
bool TextHasDigits(std::string_view text, const DecimalDigits& d) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  const long point = static_cast<long>(std::min(text.find('.'), text.size()));
  std::size_t matched = 0;  // digits of `d` met so far
  long position = 0;        // digits of the text read so far
  bool significant = false;
  for (const char c : text) {
    if (c == '.') continue;
    ++position;
    if (!significant && c == '0') continue;
    if (!significant) {
      significant = true;
      // point - (position - 1) is the count of integer digits from this digit on, which is the
      // pointPos the text would have after trimming.
      if (negative != d.negative || point - (position - 1) != d.pointPos) return false;
    }
    if (matched < d.digits.size() ? c != d.digits[matched] : c != '0') return false;
    ++matched;
  }
  // A text with no significant digit matches only zero; otherwise every digit of d must have been
  // met, so "1.2" does not match the digits "125".
  return significant ? matched >= d.digits.size() : d.digits.empty();
}

bool HasDigits(const Number& n) {
  // Only a double with no exact text and no integer form can lack digits, when it is infinite or
  // NaN.
  return n.IsInteger() || !n.ExactText().empty() || std::isfinite(n.AsDouble());
}

DecimalDigits DigitsOf(const Number& n, DigitsBuffer& buffer) {
  // Exact text is preferred over both the integer and the double form.
  if (!n.ExactText().empty()) return PlainTextDigits(n.ExactText(), buffer);
  if (n.IsInteger()) return IntegerDigits(n.AsInt(), buffer);
  return ShortestDigits(n.AsDouble(), buffer);
}

int CompareDigits(const DecimalDigits& a, const DecimalDigits& b) {
  const int signA = a.digits.empty() ? 0 : a.negative ? -1 : 1;
  const int signB = b.digits.empty() ? 0 : b.negative ? -1 : 1;
  if (signA != signB) return signA < signB ? -1 : 1;
  if (signA == 0) return 0;
  int magnitude = 0;
  // With equal nonzero signs, a larger pointPos means a larger magnitude, because both digit
  // strings begin with a nonzero digit. With equal pointPos a plain string compare decides: "12" <
  // "125", as 0.12 < 0.125.
  if (a.pointPos != b.pointPos) {
    magnitude = a.pointPos < b.pointPos ? -1 : 1;
  } else {
    const int order = a.digits.compare(b.digits);
    magnitude = order < 0 ? -1 : order > 0 ? 1 : 0;
  }
  // Multiplying by the sign reverses the order for negatives, so -150 sorts below -15.
  return signA * magnitude;
}

}  // namespace kestrel::detail
