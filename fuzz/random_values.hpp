// Dynamic values made from a fuzz input: every kind the SQL builders and the pictures take,
// with the numbers that matter most (any double, infinities, NaN, subnormals, 64-bit
// extremes, exact texts a double does not hold) and texts of any bytes.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "kestrel/array.hpp"
#include "kestrel/date.hpp"
#include "kestrel/number_text.hpp"
#include "kestrel/value.hpp"

namespace kestrel::fuzz {

// A double of any bit pattern (NaN and infinities included).
inline double AnyDouble(FuzzedDataProvider& in) {
  const auto bits = in.ConsumeIntegral<std::uint64_t>();
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A number: an integer, a double of any bits, or one read from a text (so with the
// decimals, width and exact text a server value carries).
inline Number AnyNumber(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0: return Number::Integer(in.ConsumeIntegral<std::int64_t>(), in.ConsumeIntegralInRange(0, 40));
    case 1: return Number::FromDouble(AnyDouble(in));
    default: return Val(in.ConsumeRandomLengthString(80));
  }
}

// A value of any kind: arrays only while `depth` is 0, and then of such values.
inline Value AnyValue(FuzzedDataProvider& in, int depth = 0) {
  switch (in.ConsumeIntegralInRange(0, depth == 0 ? 6 : 5)) {
    case 0: return Value();
    case 1: return Value(in.ConsumeBool());
    case 2: return Value(AnyNumber(in));
    // The empty date, or a day of the years 1 to 9999 (the dates a server holds).
    case 3: return Value(in.ConsumeBool() ? Date() : Date::FromDayNumber(in.ConsumeIntegralInRange<std::int32_t>(1721426, 5373484)));
    case 4:
    case 5: return Value(in.ConsumeRandomLengthString(200));
    default: {
      Array array;
      const int count = in.ConsumeIntegralInRange(0, 4);
      for (int i = 0; i < count; ++i) array.Append(AnyValue(in, depth + 1));
      return Value(array);
    }
  }
}

}  // namespace kestrel::fuzz
