// Text functions: the empty test, trimming, case, comparison without regard to case, and
// padding.
//
// Texts are byte strings. Case changes touch the letters A to Z and a to z only; every other
// byte, including bytes of multi-byte characters, stays as it is.
//
// The one case fold: wherever the library matches or orders texts without regard to case
// (case-insensitive hash keys, message names, column and server names, keywords, the row
// searches), it compares them byte by byte through `LowerChar`, as unsigned values. So "_"
// (0x5F) sorts before every letter, and texts already in lower case sort as they do with
// case.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "kestrel/value.hpp"

namespace kestrel {

// True for a text that holds nothing but blanks, tabs, carriage returns and line feeds
// (the empty text included), nil, the number 0, false, the empty date, and an array or
// hash without elements. Closures, objects and handles are never empty.
bool IsEmpty(const Value& value);

// True for the characters that make a text empty and that trimming removes from its
// start: blank, tab, carriage return and line feed.
inline bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// True for the digits 0 to 9 (no other byte, whatever the locale).
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// True for the letters A to Z and a to z (no other byte, whatever the locale).
constexpr bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The letters A to Z as a to z; every other byte as it is. This is the case fold.
constexpr char LowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// The letters a to z as A to Z; every other byte as it is.
constexpr char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// -1, 0 or +1 as `a` sorts before, with or after `b`: byte by byte as unsigned values, a
// proper beginning of a text before the text. With `ignoreCase` each byte is folded
// through `LowerChar` first. Inline: hash lookups and column names compare through it.
inline int CompareTexts(std::string_view a, std::string_view b, bool ignoreCase) {
  if (!ignoreCase) {
    const int order = a.compare(b);  // bytes as unsigned values, as memcmp compares
    return (order > 0) - (order < 0);
  }
  const std::size_t common = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(LowerChar(a[i]));
    const auto y = static_cast<unsigned char>(LowerChar(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// True when `a` and `b` are the same text once folded through `LowerChar`.
inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerChar(a[i]) != LowerChar(b[i])) return false;
  }
  return true;
}

// True for a text of blanks, tabs, CR and LF only.
bool IsBlank(std::string_view text);

// Removes leading blanks, tabs, carriage returns and line feeds.
std::string LTrim(std::string_view text);
// Removes trailing blanks.
std::string RTrim(std::string_view text);
// Both of the above.
std::string AllTrim(std::string_view text);

// The text with every byte through `UpperChar` / `LowerChar`.
std::string Upper(std::string_view text);
std::string Lower(std::string_view text);

// Pads with `fill` on the right, on the left, or on both sides (the extra one on the
// right) to `length` bytes; a longer text is cut to `length` (PadL and PadC keep its left
// part too).
std::string PadR(std::string_view text, std::size_t length, char fill = ' ');
std::string PadL(std::string_view text, std::size_t length, char fill = ' ');
std::string PadC(std::string_view text, std::size_t length, char fill = ' ');

// `text` followed by blanks up to `length` bytes; a longer text stays as it is.
std::string PadRightTo(std::string_view text, std::size_t length);

}  // namespace kestrel
