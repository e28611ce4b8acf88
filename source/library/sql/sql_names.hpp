// SQL names: identifiers written into generated statements so that no name can change the
// statement on a connection with an ASCII-compatible character set (utf8mb4, latin1, ...).
// The quoting knows no connection: under GBK, Big5 or SJIS a byte such as 0xBF before a
// backtick joins it into one character, so a doubled backtick no longer keeps the name
// inside its quotes. Internal to the library.
#pragma once

#include <string>
#include <string_view>

#include "kestrel/value.hpp"

namespace kestrel::detail {

// `name` between backticks, each backtick inside doubled: `a``b`. The bytes are otherwise
// kept as they are (no trimming, no case change).
std::string QuoteName(std::string_view name);

// A possibly qualified name ("db.table") quoted part by part at each ".": `db`.`table`.
std::string QuoteQualifiedName(std::string_view name);

// A database, table or index name as a caller passes it, written into SQL: through
// K_LOWERCASE (trimmed; lower-cased unless the case-sensitive setting is on), then quoted
// part by part. A value that is no text gives the empty name ``.
std::string SqlName(const Value& cName);

// True for a word of one or more of the characters A-Z, a-z, 0-9 and "_": the only form in
// which an engine, character set or collation name is written into SQL.
bool IsPlainName(std::string_view name);

// A name cut at its first ".": the database part and the table part. A name without "."
// before its end, or one that starts with ".", has no database part ("") and is the table
// part whole. Views into `name`.
struct QualifiedName {
  std::string_view database;
  std::string_view table;
};
QualifiedName SplitQualifiedName(std::string_view name);

}  // namespace kestrel::detail
