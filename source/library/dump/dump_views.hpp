// The views among a backup's tables: telling a view from a table, and reading the
// statement that creates it. A view's block holds that statement and no rows (its rows are
// its tables'). Internal to the library.
#pragma once

#include <optional>
#include <string>

#include "kestrel/tkestsrv.hpp"

namespace kestrel::detail {

// True when `name` (a name as K_LOWERCASE gives it, "db.table" allowed; without a database
// part, of the current database) names a view, false when it names a table or nothing;
// nullopt when the lookup failed (reported through `server`'s CheckError).
std::optional<bool> IsView(TKestrelSrv& server, const std::string& name);

// The statement that creates the view `name`, as SHOW CREATE VIEW gives it (one line: the
// server writes a line break inside a literal as \n); "" when the statement failed
// (reported).
std::string ViewDefinition(TKestrelSrv& server, const std::string& name);

}  // namespace kestrel::detail
