#include "kestrel/number.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace kestrel {

namespace {
constexpr int kMaxDecimals = 31;
constexpr std::int64_t kTenDigits = 9'999'999'999;

std::int16_t ClampDecimals(int decimals) {
  return static_cast<std::int16_t>(std::clamp(decimals, 0, kMaxDecimals));
}
}  // namespace

Number Number::Real(double value, int decimals, int width) {
  Number n;
  n.isInteger_ = false;
  n.real_ = value;
  n.decimals_ = ClampDecimals(decimals);
  n.width_ = ClampWidth(width);
  return n;
}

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

std::int64_t Number::AsInt() const {
  if (isInteger_) return integer_;
  if (std::isnan(real_)) return 0;
  constexpr double kLimit = 9223372036854775807.0;
  if (real_ >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (real_ <= -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(real_);
}

int Number::DisplayWidth() const {
  if (width_ > 0) return width_;
  if (isInteger_) return (integer_ > kTenDigits || integer_ < -kTenDigits) ? 20 : 10;
  return decimals_ > 0 ? 10 + 1 + decimals_ : 10;
}

Number Number::WithFormat(int decimals, int width) const {
  Number n = *this;
  n.decimals_ = ClampDecimals(decimals);
  n.width_ = ClampWidth(width);
  return n;
}

bool operator==(const Number& a, const Number& b) {
  if (a.isInteger_ && b.isInteger_) return a.integer_ == b.integer_;
  return a.AsDouble() == b.AsDouble();
}

bool operator<(const Number& a, const Number& b) {
  if (a.isInteger_ && b.isInteger_) return a.integer_ < b.integer_;
  return a.AsDouble() < b.AsDouble();
}

}  // namespace kestrel
