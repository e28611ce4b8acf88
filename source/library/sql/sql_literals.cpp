/*
 * Walks SQL text the way the server's lexer splits it. Quoted parts are skipped with QuotedEnd and
 * plain comments with CommentEnd, while an executable comment's opener is stepped over so its
 * contents are still treated as SQL. LowerSqlOutsideQuotes drives this scan and lower-cases only
 * the bytes that fall outside quoted parts and plain comments.
 */
#include "sql/sql_literals.hpp"

#include "kestrel/text.hpp"

namespace kestrel::detail {

namespace {

// The server takes "--" as a comment when white space or a control character follows.
bool EndsDoubleDash(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u <= 0x20 || u == 0x7F;
}

bool StartsLineComment(std::string_view text, std::size_t pos) {
  if (text[pos] == '#') return true;
  // Examples: "--x" is not a comment, while "-- x" and a "--" at the very end are.
  return text.substr(pos, 2) == "--" && (pos + 2 == text.size() || EndsDoubleDash(text[pos + 2]));
}

std::size_t LineEnd(std::string_view text, std::size_t pos) {
  const std::size_t end = text.find('\n', pos);
  return end == std::string_view::npos ? text.size() : end;
}

// The length of the executable comment opener at `pos`; 0 when none stands there.
std::size_t ExecutableOpenerLength(std::string_view text, std::size_t pos) {
  const std::string_view rest = text.substr(pos);
  if (rest.starts_with("/*!")) return 3;
  return rest.starts_with("/*M!") ? 4 : 0;
}

}  // namespace

std::size_t QuotedEnd(std::string_view text, std::size_t open) {
  const char quote = text[open];
  // Backquoted names take no backslash escapes, so `a\` closes at its second backtick.
  const bool backslashEscapes = quote != '`';
  for (std::size_t i = open + 1; i < text.size(); ++i) {
    // The byte after a backslash is skipped, so \' does not close '...'. A backslash as the last
    // byte runs the scan to the text's end.
    if (backslashEscapes && text[i] == '\\') {
      ++i;
    } else if (text[i] == quote) {
      // Example: 'it''s' continues past the doubled quote and ends just after the final one.
      if (i + 1 < text.size() && text[i + 1] == quote) {
        ++i;
      } else {
        return i + 1;
      }
    }
  }
  return text.size();
}

bool IsExecutableCommentAt(std::string_view text, std::size_t pos) { return ExecutableOpenerLength(text, pos) > 0; }

std::size_t CommentEnd(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return pos;
  if (StartsLineComment(text, pos)) return LineEnd(text, pos);
  // For a non-comment or an executable comment this returns pos unchanged, which tells the caller
  // that no comment was skipped.
  if (text.substr(pos, 2) != "/*" || IsExecutableCommentAt(text, pos)) return pos;
  const std::size_t close = text.find("*/", pos + 2);
  return close == std::string_view::npos ? text.size() : close + 2;
}

void LowerSqlOutsideQuotes(std::string& sql) {
  std::size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    if (IsSqlQuote(c)) {
      // An unclosed quote returns the text's size, which ends the loop.
      i = QuotedEnd(sql, i);
    } else if (const std::size_t opener = ExecutableOpenerLength(sql, i); opener > 0) {
      i += opener;  // "/*M!" keeps its letter
    } else if (const std::size_t end = CommentEnd(sql, i); end > i) {
      i = end;
    } else {
      sql[i] = LowerChar(c);
      ++i;
    }
  }
}

}  // namespace kestrel::detail
