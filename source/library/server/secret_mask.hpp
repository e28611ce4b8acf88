// Secret masking: keeps passwords out of texts that leave the library (error objects and
// what is built from them). Internal to the library.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrel::detail {

// Password literals: the literal after IDENTIFIED BY (also after IDENTIFIED BY PASSWORD,
// which takes a hash) and the literal after PASSWORD(. Keywords match without regard to
// case and may be separated by any blanks, tabs and line breaks. A quoted literal ('...' or
// "...", backslash and doubled-quote escapes) ends at its closing quote, an unclosed one at
// the end of the text; an unquoted one at the next blank, comma, semicolon or parenthesis.

// The passwords that the statement `sql` holds: the text of each password literal as it
// stands there, without its quotes (escapes kept as written); empty ones are left out.
std::vector<std::string> PasswordsIn(std::string_view sql);

// `text` with every password masked: each password literal replaced by '***', and every
// occurrence of one of `passwords` (as PasswordsIn gives them for the statement the text
// speaks of) replaced by ***, wherever it stands, quoted or not; also one that the text
// cuts short right before "...", as the server does when it quotes a long statement back.
// Everything else is kept byte for byte.
std::string MaskPasswords(std::string_view text, const std::vector<std::string>& passwords = {});

}  // namespace kestrel::detail
