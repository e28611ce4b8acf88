/*
 * Turns names into backtick-quoted SQL identifiers. QuoteName quotes one part, QuoteQualifiedName
 * splits at each dot and quotes each part through QuoteName, and SqlName normalises a caller's
 * value with K_LOWERCASE before that.
 */
#include "sql_names.hpp"

#include "kestrel/library_settings.hpp"

namespace kestrel::detail {

std::string QuoteName(std::string_view name) {
  std::string out;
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
    // On the last part `dot` is npos, which substr reads as "the rest", so "db.t" gives `db`.`t`.
    out += QuoteName(name.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) return out;
    out += '.';
    start = dot + 1;
  }
}

std::string SqlName(const Value& cName) { return QuoteQualifiedName(K_LOWERCASE(cName)); }

}  // namespace kestrel::detail
