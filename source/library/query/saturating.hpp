// Saturating arithmetic on 64-bit integers: a result beyond the range stops at its end
// (moves by counts a caller gives land on the first or last row or page, never wrap).
//
// Internal to the library; pure functions.
#pragma once

#include <cstdint>
#include <limits>

namespace kestrel::detail {

inline constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
inline constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

// `a` + `b`, saturated to the range of a 64-bit integer.
inline std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? kInt64Max : kInt64Min;
  return sum;
}

// `a` - `b`, saturated to the range of a 64-bit integer.
inline std::int64_t SaturatingSub(std::int64_t a, std::int64_t b) {
  std::int64_t difference = 0;
  if (__builtin_sub_overflow(a, b, &difference)) return b < 0 ? kInt64Max : kInt64Min;
  return difference;
}

// `a` × `b`, saturated to the range of a 64-bit integer.
inline std::int64_t SaturatingMul(std::int64_t a, std::int64_t b) {
  std::int64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) return (a < 0) == (b < 0) ? kInt64Max : kInt64Min;
  return product;
}

}  // namespace kestrel::detail
