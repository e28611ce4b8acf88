// Argument reading: how every native function of the binding reads its positional,
// dynamically typed arguments. A value is tested for its kind first; nothing is converted
// between kinds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kestrel/value.hpp"

namespace kestrel::binding {

// The text's bytes (NUL bytes included), or nullptr when the value is no text.
inline const std::string* TextArg(const Value& arg) { return arg.IsText() ? &arg.AsText() : nullptr; }

// The text as a C string for a client call, or nullptr (none) when the value is no text.
inline const char* TextOrNone(const Value& arg) { return arg.IsText() ? arg.AsText().c_str() : nullptr; }

// The text's bytes; the empty text when the value is no text.
inline const std::string& TextOrEmpty(const Value& arg) { return arg.AsText(); }

// The integer part of a number, cut toward zero, as a signed 32-bit integer (the low 32
// bits of a wider value); 0 for any other kind.
inline std::int32_t NumberArg(const Value& arg) {
  if (!arg.IsNumber()) return 0;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(arg.AsNumber().AsInt()));
}

// True only for the logical true.
inline bool LogicalArg(const Value& arg) { return arg.AsLogical(); }

}  // namespace kestrel::binding
