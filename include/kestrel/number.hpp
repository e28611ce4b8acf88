// Number: the numeric kind of a dynamic value.
//
// A number is either an exact signed 64-bit integer or a double. Beside its value it
// carries what display formatting needs: the count of decimals and the display width.
// A number read from a server's text carries that text's decimals and width; a C++
// integer carries 0 decimals; a C++ double carries the decimals of its shortest
// round-trip text (1.5 carries 1). A width of 0 means "the default width": 10 digits for
// integers (20 when 10 do not hold it), and 10 plus the decimals and the point for doubles.
//
// Numbers are plain values: copy them freely. Not thread-safe beyond that of a value.
#pragma once

#include <cstdint>

namespace kestrel {

class Number {
 public:
  // Zero, an integer with no decimals.
  constexpr Number() = default;

  // An exact integer; `width` 0 takes the default width (widths are clamped to 0..32767).
  static constexpr Number Integer(std::int64_t value, int width = 0) {
    Number n;
    n.integer_ = value;
    n.width_ = ClampWidth(width);
    return n;
  }

  // A double with the given count of decimals (clamped to 0..31) and display width
  // (clamped to 0..32767).
  static Number Real(double value, int decimals, int width = 0);

  // A double carrying the decimals of its shortest round-trip text.
  static Number FromDouble(double value);

  // True when the value is held as an exact integer.
  constexpr bool IsInteger() const { return isInteger_; }

  // The value cut toward zero (doubles out of range saturate).
  std::int64_t AsInt() const;

  // The value as a double (integers beyond 2^53 lose digits).
  double AsDouble() const { return isInteger_ ? static_cast<double>(integer_) : real_; }

  constexpr int Decimals() const { return decimals_; }

  // The width this number carries; 0 when it takes the default width.
  constexpr int Width() const { return width_; }

  // The width that display formatting uses: the carried width, else the default one.
  int DisplayWidth() const;

  // The same value with another decimals count and width.
  Number WithFormat(int decimals, int width) const;

  // Numeric equality and order of the values (decimals and width do not count).
  friend bool operator==(const Number& a, const Number& b);
  friend bool operator<(const Number& a, const Number& b);

 private:
  static constexpr std::int16_t ClampWidth(int width) {
    return static_cast<std::int16_t>(width < 0 ? 0 : width > INT16_MAX ? INT16_MAX : width);
  }

  bool isInteger_ = true;
  std::int16_t decimals_ = 0;
  std::int16_t width_ = 0;
  std::int64_t integer_ = 0;
  double real_ = 0.0;
};

}  // namespace kestrel
