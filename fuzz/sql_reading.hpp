// Reading generated SQL back as a MariaDB server in its default SQL mode reads it
// (backslash escapes on, an ASCII-compatible character set). Written here from the
// server's documented rules, apart from the library's own scanner, so that a fuzz target
// can check the library's literals and names against it without a server.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel::fuzz {

// The value of the '...' literal that opens at `pos`, with `pos` moved past its closing
// quote; nothing when no literal opens there or it is not closed. Inside: '' stands for
// one quote; a backslash escapes the next byte: \0 NUL, \b backspace, \n line feed, \r
// carriage return, \t tab, \Z 0x1A, \% and \_ stay as the two bytes, any other byte stands
// for itself.
inline std::optional<std::string> ReadQuotedLiteral(std::string_view sql, std::size_t& pos) {
  if (pos >= sql.size() || sql[pos] != '\'') return std::nullopt;
  std::string value;
  for (std::size_t i = pos + 1; i < sql.size(); ++i) {
    const char c = sql[i];
    if (c == '\'') {
      if (i + 1 < sql.size() && sql[i + 1] == '\'') {
        value += '\'';
        ++i;
        continue;
      }
      pos = i + 1;
      return value;
    }
    if (c != '\\') {
      value += c;
      continue;
    }
    if (++i == sql.size()) return std::nullopt;
    switch (const char e = sql[i]) {
      case '0': value += '\0'; break;
      case 'b': value += '\b'; break;
      case 'n': value += '\n'; break;
      case 'r': value += '\r'; break;
      case 't': value += '\t'; break;
      case 'Z': value += '\x1A'; break;
      case '%': case '_': value += '\\'; value += e; break;
      default: value += e;
    }
  }
  return std::nullopt;
}

// The name of the `...` identifier that opens at `pos` (`` inside stands for one
// backtick), with `pos` moved past it; nothing when none opens there or it is not closed.
inline std::optional<std::string> ReadBackquotedName(std::string_view sql, std::size_t& pos) {
  if (pos >= sql.size() || sql[pos] != '`') return std::nullopt;
  std::string name;
  for (std::size_t i = pos + 1; i < sql.size(); ++i) {
    if (sql[i] != '`') {
      name += sql[i];
    } else if (i + 1 < sql.size() && sql[i + 1] == '`') {
      name += '`';
      ++i;
    } else {
      pos = i + 1;
      return name;
    }
  }
  return std::nullopt;
}

// True when `sql` continues at `pos` with `text`; then `pos` moves past it.
inline bool ReadText(std::string_view sql, std::size_t& pos, std::string_view text) {
  if (sql.substr(pos, text.size()) != text) return false;
  pos += text.size();
  return true;
}

}  // namespace kestrel::fuzz
