// Literal forms that the library's SQL writers share (the editing unit's WHERE texts, the
// SQL script export, dump files): bytes as a hex literal, and the test for a number's text
// as the server sent it, which may stand in SQL without quotes.
//
// Internal to the library; pure functions.
#pragma once

#include <string>
#include <string_view>

namespace kestrel::detail {

// Appends X'...' to `out`: two upper-case hex digits a byte of `bytes` (X'' for none).
// The server reads it as those bytes whatever the SQL mode and character set.
void AppendHexLiteral(std::string& out, std::string_view bytes);

// True for a non-empty text of the digits 0 to 9, signs, points and "e"/"E" only: the form
// in which the server sends the value of a number column.
bool IsPlainNumberText(std::string_view text);

}  // namespace kestrel::detail
