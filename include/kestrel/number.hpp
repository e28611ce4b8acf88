// Number: the numeric kind of a dynamic value.
//
// A number is either an exact signed 64-bit integer or a double. Beside its value it
// carries what display formatting needs: the count of decimals and the display width.
// A number read from a server's text carries that text's decimals and width; a C++
// integer carries 0 decimals; a C++ double carries the decimals of its shortest
// round-trip text (1.5 carries 1). A width of 0 means "the default width": 10 digits for
// integers (20 when 10 do not hold it), and 10 plus the decimals and the point for doubles.
//
// Exact text: a number read from a plain decimal text that neither form holds exactly (an
// integer beyond the 64-bit range such as a BIGINT UNSIGNED 18446744073709551615, a DECIMAL
// with more significant digits than a double keeps, or more decimals than 31) is the
// nearest double and keeps that text beside it (see Val in number_text.hpp). Display, SQL
// literals and comparisons use the exact text; AsDouble and AsInt give the double's
// value. A number made any other way has no exact text, so a computed number (anything
// built from AsDouble or AsInt) is an ordinary double or integer. Only WithFormat keeps the
// text, since the value stays the same.
//
// Numbers are plain values: copy them freely. An ordinary number (no exact text) allocates
// nothing and copies as its few bytes; copies of a number with an exact text share that
// text. Not thread-safe beyond that of a value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace kestrel {

class Number {
 public:
  // The most decimals a number carries without an exact text.
  static constexpr int kMaxDecimals = 31;

  // Zero, an integer with no decimals.
  constexpr Number() = default;

  Number(const Number& other) noexcept
      : isInteger_(other.isInteger_), decimals_(other.decimals_), width_(other.width_), value_(other.value_),
        exact_(other.exact_) {
    if (exact_) Keep(exact_);
  }
  Number(Number&& other) noexcept
      : isInteger_(other.isInteger_), decimals_(other.decimals_), width_(other.width_), value_(other.value_),
        exact_(std::exchange(other.exact_, nullptr)) {}
  Number& operator=(const Number& other) noexcept {
    if (other.exact_) Keep(other.exact_);
    if (exact_) Drop(exact_);
    CopyFields(other);
    exact_ = other.exact_;
    return *this;
  }
  Number& operator=(Number&& other) noexcept {
    if (this == &other) return *this;
    if (exact_) Drop(exact_);
    CopyFields(other);
    exact_ = std::exchange(other.exact_, nullptr);
    return *this;
  }
  ~Number() {
    if (exact_) Drop(exact_);
  }

  // An exact integer; `width` 0 takes the default width (widths are clamped to 0..32767).
  static Number Integer(std::int64_t value, int width = 0) {
    Number n;
    n.value_.integer = value;
    n.width_ = ClampWidth(width);
    return n;
  }

  // A double with the given count of decimals (clamped to 0..31) and display width
  // (clamped to 0..32767).
  static Number Real(double value, int decimals, int width = 0);

  // A double carrying the decimals of its shortest round-trip text, at most 31 (one that
  // needs more, such as 1e-40, is shown in its shortest form: see Str in number_text.hpp).
  static Number FromDouble(double value);

  // True when the value is held as an exact integer.
  constexpr bool IsInteger() const { return isInteger_; }

  // The value cut toward zero (doubles out of range saturate; a number with an exact
  // text gives that of its double).
  std::int64_t AsInt() const { return isInteger_ ? value_.integer : RealAsInt(); }

  // The value as a double (integers beyond 2^53 and numbers with an exact text give the
  // nearest double).
  double AsDouble() const { return isInteger_ ? static_cast<double>(value_.integer) : value_.real; }

  // The exact decimal text this number was read from ("-12345678901234567890.0123456789",
  // no leading "+"); "" for every number that holds its value in its integer or double.
  std::string_view ExactText() const;

  // The count of decimals; that of the exact text however many (up to 32767), else 0..31.
  constexpr int Decimals() const { return decimals_; }

  // The width this number carries; 0 when it takes the default width.
  constexpr int Width() const { return width_; }

  // The width that display formatting uses: the carried width, else the default one.
  int DisplayWidth() const;

  // The same value with another decimals count (clamped to 0..31) and width; an exact
  // text stays.
  Number WithFormat(int decimals, int width) const;

  // Numeric equality and order of the values (decimals and width do not count). Where one
  // has an exact text they compare by decimal digits (a double by its shortest round-trip
  // digits), so 18446744073709551615 and 18446744073709551614 differ although their doubles
  // are the same.
  friend bool operator==(const Number& a, const Number& b);
  friend bool operator<(const Number& a, const Number& b);

 private:
  friend Number Val(std::string_view text);
  struct SharedText;

  // The value: `integer` when isInteger_, else `real`.
  union Value64 {
    std::int64_t integer;
    double real;
  };

  void CopyFields(const Number& other) noexcept {
    isInteger_ = other.isInteger_;
    decimals_ = other.decimals_;
    width_ = other.width_;
    value_ = other.value_;
  }
  // AsInt of a double.
  std::int64_t RealAsInt() const;
  static void Keep(SharedText* exact);
  static void Drop(SharedText* exact);

  static constexpr std::int16_t ClampWidth(int width) {
    return static_cast<std::int16_t>(width < 0 ? 0 : width > INT16_MAX ? INT16_MAX : width);
  }

  // The double `value` keeping `text` as its exact text, with `decimals` and `width`
  // clamped to 0..32767.
  static Number WithExactText(double value, std::string_view text, std::size_t decimals, std::size_t width);

  bool isInteger_ = true;
  std::int16_t decimals_ = 0;
  std::int16_t width_ = 0;
  Value64 value_{0};
  SharedText* exact_ = nullptr;  // shared and counted; null for ordinary numbers
};

}  // namespace kestrel
