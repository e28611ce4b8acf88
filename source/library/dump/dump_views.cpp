/*
 * Answers questions about views through information_schema and SHOW CREATE VIEW. Each statement
 * goes through StoreResultOf, so a failure is reported by the server object.
 */
#include "dump/dump_views.hpp"

#include <string_view>

#include "dump/dump_table.hpp"
#include "kestrel/binding.hpp"
#include "sql/sql_names.hpp"

namespace kestrel::detail {
namespace {

// `text` as a quoted literal escaped for `server`'s connection.
std::string TextLiteral(const TKestrelSrv& server, std::string_view text) {
  // The text is escaped for the connection before it is put between the quotes.
  return "'" + MYSQLESCAPE(Value(std::string(text)), server.hMysql) + "'";
}

}  // namespace

std::optional<bool> IsView(TKestrelSrv& server, const std::string& name) {
  const QualifiedName parts = SplitQualifiedName(name);
  // Without a database part, the lookup compares against DATABASE(), the session's current
  // database, written unquoted as an expression.
  const std::string schema = parts.database.empty() ? std::string("DATABASE()") : TextLiteral(server, parts.database);
  const Handle found = StoreResultOf(server, "SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = " + schema +
                                                 " AND TABLE_NAME = " + TextLiteral(server, parts.table) +
                                                 " AND TABLE_TYPE = 'VIEW'");
  if (!found.HoldsObject()) return std::nullopt;
  return MYSQLNUMROWS(found) > 0;
}

std::string ViewDefinition(TKestrelSrv& server, const std::string& name) {
  // Item 2 of the SHOW CREATE VIEW row is the Create View text; item 1 is the view's name.
  return FirstRowValue(server, "SHOW CREATE VIEW " + QuoteQualifiedName(name), 2);
}

}  // namespace kestrel::detail
