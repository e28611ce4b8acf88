/*
 * Reads @@character_set_results and keeps the name only when it is a plain word other than binary.
 */
#include "server/results_charset.hpp"

#include "dump/dump_table.hpp"
#include "kestrel/binding.hpp"
#include "sql/sql_names.hpp"

namespace kestrel::detail {

std::optional<std::string> ResultsCharset(TKestrelSrv& server) {
  const Handle result = StoreResultOf(server, "SELECT @@character_set_results");
  if (!result.HoldsObject()) return std::nullopt;
  // The name comes from field 1 of the first row. With no rows it is "", and "" is what gets
  // returned.
  const std::string name = MYSQLNUMROWS(result) > 0 ? MYSQLFETCHROW(result)[1].AsText() : std::string();
  return IsPlainName(name) && name != "binary" ? name : std::string();
}

}  // namespace kestrel::detail
