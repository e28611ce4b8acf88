// The bytes of a value in a character, numeric, date or logical field.
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "dbf_layout.hpp"
#include "kestrel/number.hpp"

namespace kestrel::dbf::detail {

namespace {

// Room for the shortest plain digits of any double (those of 5e-324 take 326 bytes).
constexpr std::size_t kNumberRoom = 400;
constexpr std::string_view kNegativeZero = "-0.0";

void Blank(char* out, std::size_t width) { std::memset(out, ' ', width); }

void RightAligned(std::string_view text, std::size_t width, char* out) {
  Blank(out, width - text.size());
  std::memcpy(out + width - text.size(), text.data(), text.size());
}

Fit EncodeText(const FieldLayout& field, const std::string& text, char* out) {
  std::size_t length = text.size();
  if (length > field.width) {
    // Trailing blanks are the format's own padding: only other bytes make a text too wide.
    if (text.find_first_not_of(' ', field.width) != std::string::npos) return Fit::TooWide;
    length = field.width;
  }
  std::memcpy(out, text.data(), length);
  Blank(out + length, field.width - length);
  return Fit::Written;
}

// The digits after the point of a plain number text; "" without a point.
std::string_view Fraction(std::string_view plain) {
  const std::size_t point = plain.find('.');
  return point == std::string_view::npos ? std::string_view() : plain.substr(point + 1);
}

// `plain` written with `decimals` decimals (zeros added) into `room`; false when it has more
// decimals than that or the result would pass `width`.
bool WithDecimals(std::string_view plain, std::size_t decimals, std::size_t width, std::string& room) {
  const std::size_t has = Fraction(plain).size();
  if (has > decimals) return false;
  room.assign(plain);
  if (decimals > 0 && plain.find('.') == std::string_view::npos) room.push_back('.');
  room.append(decimals - has, '0');
  return room.size() <= width;
}

Fit EncodeNumber(const FieldLayout& field, const Number& number, char* out) {
  char digits[kNumberRoom];
  std::string_view plain;   // the number's exact plain digits
  std::string_view shortest;  // its shortest exact text (exponent form when shorter)
  char general[32];
  if (!number.ExactText().empty()) {
    plain = shortest = number.ExactText();
  } else if (number.IsInteger()) {
    const auto end = std::to_chars(digits, digits + sizeof digits, number.AsInt()).ptr;
    plain = shortest = std::string_view(digits, static_cast<std::size_t>(end - digits));
  } else {
    const double value = number.AsDouble();
    if (!std::isfinite(value)) return Fit::TooWide;
    const auto fixedEnd = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed).ptr;
    plain = std::string_view(digits, static_cast<std::size_t>(fixedEnd - digits));
    // Readers take digits without a point for a whole number, which has no negative zero.
    if (plain == "-0") plain = kNegativeZero;
    const auto generalEnd = std::to_chars(general, general + sizeof general, value).ptr;
    shortest = std::string_view(general, static_cast<std::size_t>(generalEnd - general));
  }
  std::string room;
  if (WithDecimals(plain, field.decimals, field.width, room)) {
    RightAligned(room, field.width, out);
  } else if (plain.size() <= field.width) {
    RightAligned(plain, field.width, out);
  } else if (shortest.size() <= field.width) {
    RightAligned(shortest, field.width, out);
  } else {
    return Fit::TooWide;
  }
  return Fit::Written;
}

Fit EncodeDate(const Date& date, char* out) {
  if (date.IsEmpty()) {
    Blank(out, 8);
    return Fit::Written;
  }
  const int year = date.Year();
  if (year < 1 || year > 9999) return Fit::TooWide;
  const int parts[] = {year / 1000, year / 100 % 10, year / 10 % 10, year % 10, date.Month() / 10,
                       date.Month() % 10, date.Day() / 10, date.Day() % 10};
  for (int i = 0; i < 8; ++i) out[i] = static_cast<char>('0' + parts[i]);
  return Fit::Written;
}

}  // namespace

Fit EncodeValue(const FieldLayout& field, const Value& value, char* out) {
  if (value.IsNil()) {
    Blank(out, field.width);
    return Fit::Written;
  }
  switch (field.type) {
    case 'C':
      return value.IsText() ? EncodeText(field, value.AsText(), out) : Fit::WrongKind;
    case 'N':
      return value.IsNumber() ? EncodeNumber(field, value.AsNumber(), out) : Fit::WrongKind;
    case 'D':
      return value.IsDate() ? EncodeDate(value.AsDate(), out) : Fit::WrongKind;
    case 'L':
      if (!value.IsLogical()) return Fit::WrongKind;
      *out = value.AsLogical() ? 'T' : 'F';
      return Fit::Written;
    default:
      return Fit::WrongKind;
  }
}

}  // namespace kestrel::dbf::detail
