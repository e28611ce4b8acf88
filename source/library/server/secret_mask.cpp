#include "server/secret_mask.hpp"

#include <algorithm>

#include "kestrel/text.hpp"
#include "sql/sql_literals.hpp"

namespace kestrel::detail {

namespace {

constexpr std::string_view kMask = "'***'";

std::size_t SkipSpaces(std::string_view text, std::size_t at) {
  while (at < text.size() && IsBlankChar(text[at])) ++at;
  return at;
}

// True when `keyword` (upper case) stands at `at`, without regard to case.
bool KeywordAt(std::string_view text, std::size_t at, std::string_view keyword) {
  return at <= text.size() && EqualsNoCase(text.substr(at, keyword.size()), keyword);
}

// The end of the literal that starts at `at`.
std::size_t LiteralEnd(std::string_view text, std::size_t at) {
  if (text[at] == '\'' || text[at] == '"') return QuotedEnd(text, at);
  std::size_t i = at;
  while (i < text.size() && !IsBlankChar(text[i]) && text[i] != ',' && text[i] != ';' && text[i] != '(' &&
         text[i] != ')') {
    ++i;
  }
  return i;
}

// Where the password literal starts when a password keyword stands at `at`; npos otherwise.
std::size_t PasswordLiteralAt(std::string_view text, std::size_t at) {
  if (KeywordAt(text, at, "IDENTIFIED")) {
    std::size_t next = SkipSpaces(text, at + 10);
    if (next == at + 10 || !KeywordAt(text, next, "BY")) return std::string_view::npos;
    next = SkipSpaces(text, next + 2);
    if (KeywordAt(text, next, "PASSWORD")) {
      const std::size_t afterKeyword = SkipSpaces(text, next + 8);
      // PASSWORD( is masked when the scan reaches it.
      if (afterKeyword < text.size() && text[afterKeyword] == '(') return std::string_view::npos;
      return afterKeyword;
    }
    return next;
  }
  if (KeywordAt(text, at, "PASSWORD")) {
    const std::size_t next = SkipSpaces(text, at + 8);
    if (next < text.size() && text[next] == '(') return SkipSpaces(text, next + 1);
  }
  return std::string_view::npos;
}

// The first position from `at` on that holds "ID" or "PA" (either case), the only pairs
// that start a password keyword; the size of `text` when none does. The scan leaps over
// the rest, so a long statement without passwords (a dump's INSERT) costs little.
std::size_t NextKeywordStart(std::string_view text, std::size_t at) {
  for (; at + 1 < text.size(); ++at) {
    const char first = static_cast<char>(text[at] | 0x20);  // ASCII letters in lower case
    const char second = static_cast<char>(text[at + 1] | 0x20);
    if ((first == 'i' && second == 'd') || (first == 'p' && second == 'a')) return at;
  }
  return text.size();
}

// Calls `visit(begin, end)` for each password literal of `text` in order, [begin, end)
// being the literal with its quotes.
template <class Visit>
void ForEachPasswordLiteral(std::string_view text, Visit visit) {
  for (std::size_t i = NextKeywordStart(text, 0); i < text.size(); i = NextKeywordStart(text, i)) {
    const std::size_t literal = PasswordLiteralAt(text, i);
    if (literal == std::string_view::npos || literal >= text.size()) {
      ++i;
      continue;
    }
    const std::size_t end = LiteralEnd(text, literal);
    if (end > literal) visit(literal, end);
    i = end;
  }
}

// The password a literal [begin, end) holds: its text without the quotes.
std::string_view Unquoted(std::string_view text, std::size_t begin, std::size_t end) {
  const std::string_view literal = text.substr(begin, end - begin);
  if (literal.front() != '\'' && literal.front() != '"') return literal;
  const bool closed = literal.size() >= 2 && literal.back() == literal.front();
  return literal.substr(1, literal.size() - (closed ? 2 : 1));
}

// The length of the masked part when `password`, whole or cut short right before "...",
// stands at `at`; 0 otherwise.
std::size_t PasswordAt(std::string_view text, std::size_t at, std::string_view password) {
  std::size_t common = 0;
  while (common < password.size() && at + common < text.size() && text[at + common] == password[common]) ++common;
  if (common == password.size()) return common;
  return common > 0 && text.substr(at + common, 3) == "..." ? common : 0;
}

// The length of the longest password that stands at `at` (see PasswordAt); 0 for none.
std::size_t AnyPasswordAt(std::string_view text, std::size_t at, const std::vector<std::string>& passwords) {
  std::size_t longest = 0;
  for (const std::string& password : passwords) longest = std::max(longest, PasswordAt(text, at, password));
  return longest;
}

// `text` with every occurrence of one of `passwords` replaced by ***.
std::string MaskOccurrences(std::string_view text, const std::vector<std::string>& passwords) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (const std::size_t length = AnyPasswordAt(text, i, passwords); length > 0) {
      out += "***";
      i += length;
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> PasswordsIn(std::string_view sql) {
  std::vector<std::string> passwords;
  ForEachPasswordLiteral(sql, [&](std::size_t begin, std::size_t end) {
    const std::string_view password = Unquoted(sql, begin, end);
    if (!password.empty()) passwords.emplace_back(password);
  });
  return passwords;
}

std::string MaskPasswords(std::string_view text, const std::vector<std::string>& passwords) {
  const std::string masked = passwords.empty() ? std::string(text) : MaskOccurrences(text, passwords);
  std::string out;
  out.reserve(masked.size());
  std::size_t copied = 0;
  ForEachPasswordLiteral(masked, [&](std::size_t begin, std::size_t end) {
    out.append(masked, copied, begin - copied).append(kMask);
    copied = end;
  });
  out.append(masked, copied);
  return out;
}

}  // namespace kestrel::detail
