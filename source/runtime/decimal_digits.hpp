// Decimal digits: a finite number as its sign, its significant digits and the place of its
// decimal point, the form in which the runtime rounds, writes and compares numbers digit by
// digit (so that an exact decimal text never passes through a double).
//
// Internal to the runtime. Pure functions; the views point into the caller's buffers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kestrel/number.hpp"

namespace kestrel::detail {

// |value| = 0.digits x 10^pointPos. `digits` has no leading and no trailing zero; zero has
// no digits (and either sign).
struct DecimalDigits {
  bool negative = false;
  std::string_view digits;
  long pointPos = 0;
};

// Room for the digits of a number: on the stack for a double, an integer or a decimal text
// of up to 72 digits, in `large` only beyond.
struct DigitsBuffer {
  char bytes[72];
  std::string large;
};

// The shortest round-trip digits of `value`. REQUIRES: finite.
DecimalDigits ShortestDigits(double value, DigitsBuffer& buffer);

// The digits of an integer.
DecimalDigits IntegerDigits(std::int64_t value, DigitsBuffer& buffer);

// The digits of a plain decimal text: optional "-", digits, optional "." and digits
// ("-0012.3400", ".5", "7.").
DecimalDigits PlainTextDigits(std::string_view text, DigitsBuffer& buffer);

// True when the plain decimal text `text` (as PlainTextDigits takes it) has the value
// `d`, digit for digit; copies nothing.
bool TextHasDigits(std::string_view text, const DecimalDigits& d);

// True when `n` has decimal digits: it is an integer, has an exact text or is a finite
// double (not an infinity or NaN).
bool HasDigits(const Number& n);

// The digits of `n`: those of its exact text, of its integer, or its double's shortest
// digits. REQUIRES: HasDigits(n).
DecimalDigits DigitsOf(const Number& n, DigitsBuffer& buffer);

// -1, 0 or +1 as `a` is below, equal to or above `b` (zeros of either sign are equal).
int CompareDigits(const DecimalDigits& a, const DecimalDigits& b);

}  // namespace kestrel::detail
