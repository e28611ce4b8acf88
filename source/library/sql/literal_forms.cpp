/*
 * Writes bytes as an upper-case hex literal into a caller's buffer, and tests whether a text is
 * made only of characters that can form a number.
 */
#include "sql/literal_forms.hpp"

#include <algorithm>

#include "kestrel/text.hpp"

namespace kestrel::detail {

void AppendHexLiteral(std::string& out, std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += "X'";
  std::size_t at = out.size();
  // Space for two digits per byte is made once and then filled by index. For example, a byte of
  // value 167 has high nibble 10 and low nibble 7 and gives "A7".
  out.resize(at + 2 * bytes.size());
  for (const unsigned char c : bytes) {
    out[at++] = kDigits[c >> 4];
    out[at++] = kDigits[c & 15];
  }
  out += '\'';
}

bool IsPlainNumberText(std::string_view text) {
  // Only the set of characters is checked, not their order, so "e-." passes as well.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return IsDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
  });
}

}  // namespace kestrel::detail
