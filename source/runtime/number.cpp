/*
 * Builds Number values, which are either 64-bit integers or doubles carrying decimals and a
 * display width. A double may also carry an exact decimal text, shared between copies through a
 * hand-kept reference count. When either side of a comparison has an exact text, the comparison
 * goes digit by digit, so no rounded double decides it; otherwise two integers compare as integers
 * and any other pair as doubles.
 */
#include "kestrel/number.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <compare>
#include <cstdlib>
#include <limits>
#include <string>

#include "decimal_digits.hpp"

namespace kestrel {

// The exact text of a number, shared by its copies.
struct Number::SharedText {
  // Starts at 1 for the Number that creates the text; Keep adds a reference and Drop deletes the
  // text when the count reaches zero.
  long references = 1;
  std::string text;
};

namespace {
// Integers beyond this in either direction get display width 20 instead of 10.
constexpr std::int64_t kTenDigits = 9'999'999'999;

std::int16_t ClampDecimals(int decimals) {
  // For example, -3 becomes 0, and anything above kMaxDecimals becomes kMaxDecimals.
  return static_cast<std::int16_t>(std::clamp(decimals, 0, Number::kMaxDecimals));
}
}  // namespace

Number Number::Real(double value, int decimals, int width) {
  Number n;
  n.isInteger_ = false;
  n.value_.real = value;
  n.decimals_ = ClampDecimals(decimals);
  n.width_ = ClampWidth(width);
  return n;
}

// Decimals are counted from the shortest text. 1.25 gives 2. A text of 1.5e-07 gives 1 from the
// mantissa minus the exponent -7, which is 8. 1e+20 gives -20, which becomes 0. If to_chars fails,
// the count is 0.
Number Number::FromDouble(double value) {
  char text[64];
  auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  int decimals = 0;
  if (ec == std::errc()) {
    std::string_view shortest(text, static_cast<std::size_t>(end - text));
    auto exponent = shortest.find_first_of("eE");
    auto mantissa = shortest.substr(0, exponent);
    auto point = mantissa.find('.');
    if (point != std::string_view::npos) decimals = static_cast<int>(mantissa.size() - point - 1);
    if (exponent != std::string_view::npos) {
      decimals -= std::atoi(std::string(shortest.substr(exponent + 1)).c_str());
    }
  }
  return Real(value, std::max(decimals, 0));
}

Number Number::WithExactText(double value, std::string_view text, std::size_t decimals, std::size_t width) {
  // Capped at INT16_MAX rather than kMaxDecimals, so an exact text keeps its own count of
  // decimals.
  constexpr std::size_t kLimit = INT16_MAX;
  Number n = Real(value, 0, 0);
  n.decimals_ = static_cast<std::int16_t>(std::min(decimals, kLimit));
  n.width_ = static_cast<std::int16_t>(std::min(width, kLimit));
  n.exact_ = new SharedText{1, std::string(text)};
  return n;
}

void Number::Keep(SharedText* exact) { ++exact->references; }

void Number::Drop(SharedText* exact) {
  if (--exact->references == 0) delete exact;
}

std::string_view Number::ExactText() const { return exact_ ? std::string_view(exact_->text) : std::string_view(); }

std::int64_t Number::RealAsInt() const {
  const double real = value_.real;
  if (std::isnan(real)) return 0;
  // As a double this literal is 2^63, so values at or beyond either bound saturate; all other
  // values truncate toward zero.
  constexpr double kLimit = 9223372036854775807.0;
  if (real >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (real <= -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(real);
}

int Number::DisplayWidth() const {
  if (width_ > 0) return width_;
  // For example, 12345678901 gives 20 and 42 gives 10.
  if (isInteger_) return (value_.integer > kTenDigits || value_.integer < -kTenDigits) ? 20 : 10;
  // For example, a double with 2 decimals gets width 13: ten places, the point and two decimals.
  return decimals_ > 0 ? 10 + 1 + decimals_ : 10;
}

Number Number::WithFormat(int decimals, int width) const {
  Number n = *this;
  n.decimals_ = ClampDecimals(decimals);
  n.width_ = ClampWidth(width);
  return n;
}

namespace {

// The order of two numbers of which one at least has an exact text, digit by digit; as
// doubles when the other one is an infinity or NaN.
std::partial_ordering CompareExactly(const Number& a, const Number& b) {
  // When a NaN is compared this way, the ordering is unordered, so both == and < yield false.
  if (!detail::HasDigits(a) || !detail::HasDigits(b)) return a.AsDouble() <=> b.AsDouble();
  detail::DigitsBuffer bufferA, bufferB;
  return detail::CompareDigits(detail::DigitsOf(a, bufferA), detail::DigitsOf(b, bufferB)) <=> 0;
}

}  // namespace

bool operator==(const Number& a, const Number& b) {
  if (a.exact_ || b.exact_) return CompareExactly(a, b) == 0;
  if (a.isInteger_ && b.isInteger_) return a.value_.integer == b.value_.integer;
  return a.AsDouble() == b.AsDouble();
}

bool operator<(const Number& a, const Number& b) {
  if (a.exact_ || b.exact_) return CompareExactly(a, b) < 0;
  if (a.isInteger_ && b.isInteger_) return a.value_.integer < b.value_.integer;
  return a.AsDouble() < b.AsDouble();
}

}  // namespace kestrel
