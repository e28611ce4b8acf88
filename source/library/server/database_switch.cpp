/*
 * The constructor settles the table name and whether to switch the database. The destructor
 * selects cDBName again only after a switch that succeeded.
 */
#include "server/database_switch.hpp"

#include "kestrel/binding.hpp"
#include "sql/sql_names.hpp"

namespace kestrel::detail {

ScopedDatabaseSwitch::ScopedDatabaseSwitch(TKestrelSrv& server, std::string_view name)
    : server_(server), table_(name) {
  const QualifiedName parts = SplitQualifiedName(name);
  if (parts.database.empty() || server_.cDBName.empty()) return;
  table_ = parts.table;
  if (parts.database == server_.cDBName) return;
  // A result of 0 counts as success. When the switch fails, switched_ stays false, so the
  // destructor undoes nothing.
  ready_ = MYSQLSELECTDB(server_.hMysql, parts.database) == 0;
  switched_ = ready_;
}

ScopedDatabaseSwitch::~ScopedDatabaseSwitch() {
  if (switched_) MYSQLSELECTDB(server_.hMysql, server_.cDBName);
}

}  // namespace kestrel::detail
