// Text functions: the empty test, trimming, case and padding.
//
// Texts are byte strings. Case changes touch the letters A to Z only; every other byte,
// including bytes of multi-byte characters, stays as it is.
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

// True for a text of blanks, tabs, CR and LF only.
bool IsBlank(std::string_view text);

// Removes leading blanks, tabs, carriage returns and line feeds.
std::string LTrim(std::string_view text);
// Removes trailing blanks.
std::string RTrim(std::string_view text);
// Both of the above.
std::string AllTrim(std::string_view text);

// Upper- and lower-case the letters A to Z only.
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
