#include "secret_mask.hpp"

#include "kestrel/text.hpp"
#include "sql_literals.hpp"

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

}  // namespace

std::string MaskPasswords(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t literal = PasswordLiteralAt(text, i);
    if (literal == std::string_view::npos || literal >= text.size()) {
      out += text[i++];
      continue;
    }
    out.append(text.substr(i, literal - i));
    const std::size_t end = LiteralEnd(text, literal);
    if (end > literal) out.append(kMask);
    i = end;
  }
  return out;
}

}  // namespace kestrel::detail
