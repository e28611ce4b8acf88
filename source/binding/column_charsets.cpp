/*
 * Builds one ColumnCharset per column of a client result, in column order. Columns numbered
 * kBinaryCharset get only the binary flag; every other number goes to CharsetNumbered. In the
 * Connector/C build the client library's table answers each number. In the embedded build the
 * connection's own character set is answered directly, and any other number is looked up once in
 * information_schema and cached in a process-wide map. A zero byte width or a failed lookup gives
 * a default-constructed ColumnCharset.
 */
#include "column_charsets.hpp"

#include <map>
#include <string>
#include <string_view>

#if !KESTREL_EMBEDDED_SERVER
#include <mariadb_ctype.h>
#endif

namespace kestrel::binding {
namespace {

using result_access::ColumnCharset;

constexpr unsigned kBinaryCharset = 63;

bool IsUtf8Name(const char* name) {
  // A null name compares as the empty text, so it never counts as UTF-8.
  const std::string_view set = name ? name : "";
  return set == "utf8" || set == "utf8mb3" || set == "utf8mb4";
}

ColumnCharset CharsetOf(unsigned maxBytes, const char* name) {
  // A width of 0 gives the default charset; otherwise the result holds the width, the UTF-8 flag,
  // binary false and the name ("" for null).
  return maxBytes == 0 ? ColumnCharset() : ColumnCharset{maxBytes, IsUtf8Name(name), false, name ? name : ""};
}

#if KESTREL_EMBEDDED_SERVER

// The character set numbered `number` from the server's information_schema; one byte per
// character when the lookup cannot be made.
ColumnCharset LookUp(MYSQL* mysql, unsigned number) {
  // No query is sent while further results of the connection are pending, so those results stay in
  // place to be read.
  if (mysql_more_results(mysql)) return ColumnCharset();
  const std::string statement =
      "SELECT s.MAXLEN, s.CHARACTER_SET_NAME FROM information_schema.COLLATIONS c"
      " JOIN information_schema.CHARACTER_SETS s ON s.CHARACTER_SET_NAME = c.CHARACTER_SET_NAME"
      " WHERE c.ID = " + std::to_string(number);
  if (mysql_real_query(mysql, statement.data(), statement.size()) != 0) return ColumnCharset();
  MYSQL_RES* result = mysql_store_result(mysql);
  if (!result) return ColumnCharset();
  ColumnCharset charset;
  if (const MYSQL_ROW row = mysql_fetch_row(result); row && row[0]) {
    // MAXLEN comes back as text and is parsed; a null name becomes "" through CharsetOf.
    charset = CharsetOf(static_cast<unsigned>(std::stoul(row[0])), row[1]);
  }
  mysql_free_result(result);
  return charset;
}

ColumnCharset CharsetNumbered(MYSQL* mysql, unsigned number) {
  MY_CHARSET_INFO own{};
  mysql_get_character_set_info(mysql, &own);
  if (own.number == number) return CharsetOf(own.mbmaxlen, own.csname);
  // The cache is keyed by number alone and shared by every connection of the process.
  static std::map<unsigned, ColumnCharset> known;
  auto it = known.find(number);
  // A failed lookup is stored as well, so that number is never queried again.
  if (it == known.end()) it = known.emplace(number, LookUp(mysql, number)).first;
  return it->second;
}

#else

ColumnCharset CharsetNumbered(MYSQL*, unsigned number) {
  const MARIADB_CHARSET_INFO* info = mariadb_get_charset_by_nr(number);
  return info ? CharsetOf(info->char_maxlen, info->csname) : ColumnCharset();
}

#endif

}  // namespace

std::vector<ColumnCharset> ColumnCharsetsOf(MYSQL* mysql, MYSQL_RES* result) {
  const unsigned count = mysql_num_fields(result);
  const MYSQL_FIELD* fields = mysql_fetch_fields(result);
  std::vector<ColumnCharset> charsets(count);
  for (unsigned i = 0; i < count; ++i) {
    // A binary column skips the lookup and keeps every other field at its default.
    if (fields[i].charsetnr == kBinaryCharset) {
      charsets[i].binary = true;
    } else {
      charsets[i] = CharsetNumbered(mysql, fields[i].charsetnr);
    }
  }
  return charsets;
}

}  // namespace kestrel::binding
