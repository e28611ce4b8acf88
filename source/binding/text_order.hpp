// The order of texts in the row searches: bytes compare as unsigned values, each text up to
// its first NUL byte (the "C" collation); a proper beginning of a text is lower than it.
// Case-insensitive comparisons lower the letters A to Z only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace kestrel::binding {

// The text up to its first NUL byte.
inline std::string_view UpToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

// `byte` as compared: A to Z lowered when `noCase`.
inline unsigned char Folded(char byte, bool noCase) {
  const auto value = static_cast<unsigned char>(byte);
  return noCase && value >= 'A' && value <= 'Z' ? static_cast<unsigned char>(value + ('a' - 'A')) : value;
}

// -1, 0 or +1 as `a` is lower than, equal to or higher than `b`.
inline int CompareTexts(std::string_view a, std::string_view b, bool noCase) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const unsigned char x = Folded(a[i], noCase);
    const unsigned char y = Folded(b[i], noCase);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace kestrel::binding
