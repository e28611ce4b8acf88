// Scanning SQL text for quoted parts: '...' and "..." literals and `...` names.
//
// Internal to the library.
#pragma once

#include <cstddef>
#include <string_view>

namespace kestrel::detail {

// True for the characters that open a quoted part: ' " and `.
inline bool IsSqlQuote(char c) { return c == '\'' || c == '"' || c == '`'; }

// The index just past the quoted part whose opening character stands at `open`, or the
// text's end when it is not closed. Backslash escapes count inside '...' and "..." only
// (as in SQL itself); a doubled closing character stays inside the quoted part.
std::size_t QuotedEnd(std::string_view text, std::size_t open);

}  // namespace kestrel::detail
