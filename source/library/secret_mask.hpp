// Secret masking: keeps passwords out of texts that leave the library (error objects and
// what is built from them). Internal to the library.
#pragma once

#include <string>
#include <string_view>

namespace kestrel::detail {

// `text` with every password literal replaced by '***': the literal after IDENTIFIED BY
// (also after IDENTIFIED BY PASSWORD, which takes a hash) and the literal after PASSWORD(.
// Keywords match without regard to case and may be separated by any blanks, tabs and line
// breaks. A quoted literal ('...' or "...", backslash and doubled-quote escapes) is replaced
// whole, an unclosed one up to the end of the text; an unquoted one up to the next blank,
// comma, semicolon or parenthesis. Everything else is kept byte for byte.
std::string MaskPasswords(std::string_view text);

}  // namespace kestrel::detail
