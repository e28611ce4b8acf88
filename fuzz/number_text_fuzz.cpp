// Fuzz target: the numeric value of a text (Val) and the texts of numbers.
//
// Input: its first eight bytes as a double, and the whole input as a text. Properties:
//   - Val of the shortest text of a finite double, in general, exponent and plain form, and
//     Val of its RoundTripText give the double back;
//   - the number Val reads from any text comes back from Val of its RoundTripText;
//   - Str and NumberText write any number read, at any width and decimals, without fault,
//     as wide as asked.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "kestrel/number_text.hpp"

namespace {

using namespace kestrel;
using fuzz::Check;

std::string Shortest(double value, std::chars_format format) {
  char text[400];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value, format);
  Check(error == std::errc(), "to_chars has room");
  return std::string(text, end);
}

void CheckDouble(double value) {
  if (!std::isfinite(value)) {
    Check(RoundTripText(Number::FromDouble(value)).empty(), "no text for an infinity or NaN");
    return;
  }
  for (const std::chars_format format :
       {std::chars_format::general, std::chars_format::scientific, std::chars_format::fixed}) {
    const std::string text = Shortest(value, format);
    const double back = Val(text).AsDouble();
    Check(back == value, "Val of the shortest text of a double", Shortest(back, format), text);
  }
  const std::string roundTrip = RoundTripText(Number::FromDouble(value));
  Check(Val(roundTrip).AsDouble() == value, "Val of a double's RoundTripText", roundTrip,
        Shortest(value, std::chars_format::general));
}

void CheckText(std::string_view text, int width, int decimals) {
  const Number n = Val(text);
  if (const std::string roundTrip = RoundTripText(n); !roundTrip.empty()) {
    Check(Val(roundTrip) == n, "Val of RoundTripText of a number read", roundTrip, text);
  }
  NumberText(n);
  const std::string shown = Str(n, width, decimals);
  if (width >= 0) Check(shown.size() == static_cast<std::size_t>(width), "Str as wide as asked", shown);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (size >= sizeof(double)) {
    double value;
    std::memcpy(&value, data, sizeof value);
    CheckDouble(value);
  }
  const int width = size > 0 ? static_cast<int>(data[0] % 80) - 1 : -1;
  const int decimals = size > 1 ? static_cast<int>(data[1] % 40) - 1 : -1;
  CheckText(text, width, decimals);
  return 0;
}
