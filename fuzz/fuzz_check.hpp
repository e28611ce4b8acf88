// The check of a property inside a fuzz target: when it does not hold, the target prints
// what failed with the input's bytes in C escapes and aborts, which libFuzzer reports as a
// crash and saves the input under its artifact prefix.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace kestrel::fuzz {

// `bytes` as a C string literal's contents: printable ASCII as it stands, every other byte
// as \xHH (and \\, \" escaped), so that a failing input can be read in the log.
inline std::string Escaped(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (u >= 0x20 && u < 0x7F) {
      out += c;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    }
  }
  return out;
}

// Prints `what` and the texts `got` and `expected` (escaped), then aborts.
[[noreturn]] inline void Fail(const char* what, std::string_view got, std::string_view expected) {
  std::fprintf(stderr, "property failed: %s\n  got:      \"%s\"\n  expected: \"%s\"\n", what, Escaped(got).c_str(),
               Escaped(expected).c_str());
  std::abort();
}

// Fails unless `holds`.
inline void Check(bool holds, const char* what, std::string_view got = {}, std::string_view expected = {}) {
  if (!holds) Fail(what, got, expected);
}

// Fails unless the texts are equal.
inline void CheckEqual(std::string_view got, std::string_view expected, const char* what) {
  if (got != expected) Fail(what, got, expected);
}

}  // namespace kestrel::fuzz
