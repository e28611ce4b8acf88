// SQL names: identifiers written into generated statements so that no name can change the
// statement. Internal to the library.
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

}  // namespace kestrel::detail
