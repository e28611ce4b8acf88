// The library's access to stored results: column character sets and origins, and the rows
// a statement matched.
#include "result_access.hpp"

#include <charconv>
#include <cstring>
#include <string_view>

#include "handles.hpp"

namespace kestrel::result_access {

// Copies the character sets the stored result keeps; the empty vector when the argument holds no
// result handle.
std::vector<ColumnCharset> ColumnCharsets(const Value& hResult) {
  const binding::StoredResult* result = binding::resultParam(hResult);
  return result ? result->Charsets() : std::vector<ColumnCharset>();
}

namespace {

// The length bounds the copy, and a null name gives the empty text.
std::string TextOf(const char* text, unsigned length) { return text ? std::string(text, length) : std::string(); }

// The number after "Rows matched: " in an UPDATE's info text; nullopt when it holds none.
std::optional<std::uint64_t> MatchedInInfo(const char* info) {
  static constexpr std::string_view kMatched = "Rows matched: ";
  const char* at = info ? std::strstr(info, kMatched.data()) : nullptr;
  if (!at) return std::nullopt;
  const char* digits = at + kMatched.size();
  std::uint64_t rows = 0;
  // For an info text "Rows matched: 3  Changed: 1  Warnings: 0" the parse stops at the space and
  // gives 3; no digits or an overflowing number gives nullopt.
  const auto [end, error] = std::from_chars(digits, digits + std::strlen(digits), rows);
  if (error != std::errc() || end == digits) return std::nullopt;
  return rows;
}

}  // namespace

std::vector<ColumnOrigin> ColumnOrigins(const Value& hResult) {
  const binding::StoredResult* result = binding::resultParam(hResult);
  if (!result) return {};
  // org_table and org_name hold the underlying names rather than the aliases held by table and
  // name.
  const MYSQL_FIELD* fields = mysql_fetch_fields(result->get());
  std::vector<ColumnOrigin> origins(result->ColumnCount());
  for (std::size_t i = 0; i < origins.size(); ++i) {
    const MYSQL_FIELD& field = fields[i];
    origins[i] = ColumnOrigin{TextOf(field.org_table, field.org_table_length),
                              TextOf(field.org_name, field.org_name_length)};
  }
  return origins;
}

std::optional<std::uint64_t> RowsMatched(const Value& hMysql) {
  MYSQL* mysql = binding::mysqlParam(hMysql);
  // A nonzero error or field count means the last statement failed or returned columns.
  if (!mysql || mysql_errno(mysql) != 0 || mysql_field_count(mysql) != 0) return std::nullopt;
  // Statements without that info text, such as DELETE, fall back to affected rows.
  if (const std::optional<std::uint64_t> matched = MatchedInInfo(mysql_info(mysql))) return matched;
  const my_ulonglong affected = mysql_affected_rows(mysql);
  // The all-ones value is the client library's error mark, not a row count.
  if (affected == static_cast<my_ulonglong>(-1)) return std::nullopt;
  return static_cast<std::uint64_t>(affected);
}

}  // namespace kestrel::result_access
