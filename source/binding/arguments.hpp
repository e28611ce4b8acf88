// Argument reading: how every native function of the binding reads its positional,
// dynamically typed arguments. A value is tested for its kind first; nothing is converted
// between kinds. Counts, lengths, row and column numbers and ports are read whole
// (IntegerArg), and a text is a C string for the client library only while it holds no NUL
// byte (HoldsNul): nothing is ever cut to its low bits or at a NUL.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "kestrel/value.hpp"

namespace kestrel::binding {

// The text's bytes (NUL bytes included), or nullptr when the value is no text.
inline const std::string* TextArg(const Value& arg) { return arg.IsText() ? &arg.AsText() : nullptr; }

// The text as a C string for a client call, or nullptr (none) when the value is no text.
inline const char* TextOrNone(const Value& arg) { return arg.IsText() ? arg.AsText().c_str() : nullptr; }

// The text's bytes; the empty text when the value is no text.
inline const std::string& TextOrEmpty(const Value& arg) { return arg.AsText(); }

// The integer part of a number, cut toward zero, as a signed 32-bit integer (the low 32
// bits of a wider value); 0 for any other kind. Only for flag words and bit masks.
inline std::int32_t NumberArg(const Value& arg) {
  if (!arg.IsNumber()) return 0;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(arg.AsNumber().AsInt()));
}

// The integer part of a number, cut toward zero, in the whole signed 64-bit range
// (beyond it saturated); 0 for any other kind. For counts, lengths, row and column numbers
// and ports.
inline std::int64_t IntegerArg(const Value& arg) { return arg.IsNumber() ? arg.AsNumber().AsInt() : 0; }

// True when the value is a text holding a NUL byte: as a C string it would end there, so a
// call that hands it to the client library as one is refused.
inline bool HoldsNul(const Value& arg) { return arg.IsText() && arg.AsText().find('\0') != std::string::npos; }

// True when any of `args` HoldsNul.
inline bool AnyHoldsNul(std::initializer_list<const Value*> args) {
  for (const Value* arg : args) {
    if (HoldsNul(*arg)) return true;
  }
  return false;
}

// `length` as the client library's size type `Size`, or nothing when it does not fit (the
// call is then refused as a failure, never made with the length cut to its low bits).
template <class Size>
  requires std::is_unsigned_v<Size>
std::optional<Size> ClientSize(std::uint64_t length) {
  if (length > std::numeric_limits<Size>::max()) return std::nullopt;
  return static_cast<Size>(length);
}

// True only for the logical true.
inline bool LogicalArg(const Value& arg) { return arg.AsLogical(); }

}  // namespace kestrel::binding
