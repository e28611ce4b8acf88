/*
 * Finds where a quoted SQL part ends by scanning forward once from its opening character.
 */
#include "sql_literals.hpp"

namespace kestrel::detail {

std::size_t QuotedEnd(std::string_view text, std::size_t open) {
  const char quote = text[open];
  const bool backslashEscapes = quote != '`';
  for (std::size_t i = open + 1; i < text.size(); ++i) {
    if (backslashEscapes && text[i] == '\\') {
      ++i;
    } else if (text[i] == quote) {
      // A doubled quote such as the middle pair in 'it''s' is one literal character, so the scan
      // steps over both and ends at index 7.
      if (i + 1 < text.size() && text[i + 1] == quote) {
        ++i;
      } else {
        return i + 1;
      }
    }
  }
  return text.size();
}

}  // namespace kestrel::detail
