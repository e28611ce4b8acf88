/*
 * Quotes identifiers for generated SQL, splits a qualified name at its first dot, and checks that
 * a word is plain. SqlName chains K_LOWERCASE with QuoteQualifiedName, so every part is trimmed,
 * case-adjusted and backquoted.
 */
#include "sql/sql_names.hpp"

#include "kestrel/library_settings.hpp"
#include "kestrel/text.hpp"

namespace kestrel::detail {

std::string QuoteName(std::string_view name) {
  std::string out;
  // The reserve is only a lower bound; each doubled backtick grows the string beyond it.
  out.reserve(name.size() + 2);
  out += '`';
  for (char c : name) {
    if (c == '`') out += '`';
    out += c;
  }
  out += '`';
  return out;
}

std::string QuoteQualifiedName(std::string_view name) {
  std::string out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = name.find('.', start);
    // Every dot splits, so "a.b.c" becomes `a`.`b`.`c` and "a." ends in the empty name ``. Passing
    // npos as the length takes the rest of the text.
    out += QuoteName(name.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) return out;
    out += '.';
    start = dot + 1;
  }
}

std::string SqlName(const Value& cName) { return QuoteQualifiedName(K_LOWERCASE(cName)); }

bool IsPlainName(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    if (!IsLetter(c) && !IsDigit(c) && c != '_') return false;
  }
  return true;
}

QualifiedName SplitQualifiedName(std::string_view name) {
  const std::size_t dot = name.find('.');
  // Examples: "db.t" gives db and t, while ".t" gives no database and the table ".t".
  if (dot == std::string_view::npos || dot == 0) return {std::string_view(), name};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

}  // namespace kestrel::detail
